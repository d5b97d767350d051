// A screen that changes size mid-game, as when a projector or a television is plugged in: whatever
// is on screen is laid out for the new size at once and can still be played to its end, and so is
// whatever comes back on screen later. The offscreen platform's one screen is given a new size the
// way a window system reports one, through the platform, which then tells every part of Qt.

#include "level_01.h"
#include "level_02.h"
#include "level_03.h"
#include "level_04.h"
#include "levelkit.h"
#include "mainwindow.h"
#include "picobject.h"
#include "testkit.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <qpa/qplatformnativeinterface.h>

#include <memory>

namespace {

const QSize usual_size(1920, 1080);

// Gives the offscreen platform's primary screen a new size, and returns once Qt has heard of it.
bool resize_primary_screen(QSize size)
{
    QPlatformNativeInterface* platform = QGuiApplication::platformNativeInterface();
    // The offscreen platform's own calls, each given the interface it came from.
    using Configuration = QJsonObject (*)(QPlatformNativeInterface*);
    using SetConfiguration = void (*)(const QJsonObject&, QPlatformNativeInterface*);
    const auto configuration =
        reinterpret_cast<Configuration>(platform->nativeResourceForIntegration("configuration"));
    const auto set_configuration = reinterpret_cast<SetConfiguration>(
        platform->nativeResourceForIntegration("setConfiguration"));
    if (!configuration || !set_configuration)
        return false;
    QJsonObject config = configuration(platform);
    QJsonArray screens = config.value(QStringLiteral("screens")).toArray();
    QJsonObject primary = screens.first().toObject();
    primary[QStringLiteral("width")] = size.width();
    primary[QStringLiteral("height")] = size.height();
    screens[0] = primary;
    config[QStringLiteral("screens")] = screens;
    set_configuration(config, platform);
    QScreen* screen = QGuiApplication::primaryScreen();
    return QTest::qWaitFor([screen, size] { return screen->geometry().size() == size; });
}

QRect screen_rect()
{
    return QGuiApplication::primaryScreen()->geometry();
}

// Where the first three figures of the tale stand on a screen of `size`: the giant vegetable, the
// grandfather over its right third and the grandmother over his right fifth.
QList<QRect> first_figures(QSize size)
{
    const int W = size.width();
    const int H = size.height();
    const QRect kelvo(0, H / 2 + H / 8, (W / 10) * 2, (H / 4) * 2);
    const QRect dedka(kelvo.x() + kelvo.width() - kelvo.width() / 3, H / 2, W / 5, H / 2);
    const QRect babka(dedka.x() + dedka.width() - dedka.width() / 5, H / 2, W / 5, H / 2);
    return {kelvo, dedka, babka};
}

} // namespace

class TestScreenChange : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startScreenFollowsTheScreen_data();
    void startScreenFollowsTheScreen();
    void hubOnShowKeepsItsTaskAndCanBeWon_data();
    void hubOnShowKeepsItsTaskAndCanBeWon();
    void levelOnShowStartsAfreshAndTheHubComesBackLaidOut_data();
    void levelOnShowStartsAfreshAndTheHubComesBackLaidOut();
    void hiddenLevelOpensAfreshAtTheNewSize();
    void levelCelebratingItsWinKeepsIt();
    void endScreenFollowsTheScreenAndEndsTheGame();

private:
    void add_sizes();
    std::unique_ptr<MainWindow> shell;
};

void TestScreenChange::init()
{
    shell = std::make_unique<MainWindow>(nullptr);
}

void TestScreenChange::cleanup()
{
    testkit::let_every_sound_load();
    shell.reset();
    QVERIFY(resize_primary_screen(usual_size));
}

// Smaller (a projector that mirrors the screen at its own size), larger, and turned on its side.
void TestScreenChange::add_sizes()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1280x720") << QSize(1280, 720);
    QTest::newRow("3840x2160") << QSize(3840, 2160);
    QTest::newRow("1080x1920") << QSize(1080, 1920);
}

void TestScreenChange::startScreenFollowsTheScreen_data()
{
    add_sizes();
}

void TestScreenChange::startScreenFollowsTheScreen()
{
    QFETCH(QSize, size);
    shell->showFullScreen();
    QVERIFY(QTest::qWaitForWindowExposed(shell.get()));
    QVERIFY(resize_primary_screen(size));

    const int W = size.width();
    const int H = size.height();
    QCOMPARE(shell->geometry(), screen_rect());
    const QWidget* start =
        testkit::find_picture_button(shell.get(), QStringLiteral(":/resource/logo/start.png"));
    const QWidget* exit =
        testkit::find_picture_button(shell.get(), QStringLiteral(":/resource/logo/exit2.png"));
    QVERIFY(start && exit);
    QCOMPARE(start->geometry(), QRect(W / 30, H / 20, W / 7, H / 7));
    QCOMPARE(exit->geometry(), QRect(W - W / 8, H - H / 5, W / 10, H / 7));
    QVERIFY(shell->centralWidget()->geometry() == QRect(QPoint(0, 0), size));
}

void TestScreenChange::hubOnShowKeepsItsTaskAndCanBeWon_data()
{
    add_sizes();
}

// Three pictures placed, a fourth dropped wrong and gliding home when the screen changes.
void TestScreenChange::hubOnShowKeepsItsTaskAndCanBeWon()
{
    QFETCH(QSize, size);
    Level_01* hub = testkit::open_hub(shell.get());
    QVERIFY(hub);
    for (int placed = 0; placed < 3; ++placed) {
        PicObject* due = hub->vegetable[hub->value_i[placed]];
        testkit::drag(hub, due, hub->vegetable_gray[hub->value_i[placed]]->geometry().center());
        testkit::let_every_sound_load();
    }
    QCOMPARE(hub->CURRENT_OBJECT, 3);
    const QList<int> order = hub->value_i;
    PicObject* fourth = hub->vegetable[hub->value_i[3]];
    testkit::drag(hub, fourth, QPoint(hub->width() / 2, hub->height() / 3));

    QVERIFY(resize_primary_screen(size));
    const int W = size.width();
    const int H = size.height();
    QCOMPARE(hub->geometry(), screen_rect());
    QCOMPARE(hub->value_i, order);
    QCOMPARE(hub->CURRENT_OBJECT, 3);
    QCOMPARE(hub->warehouse->geometry(), QRect(W - W / 4, H / 20, W / 5, H / 3));
    QCOMPARE(hub->button_back->geometry(), levelkit::back_button_place(W, H));
    for (int p = 0; p < 9; ++p) {
        const PicObject* picture = hub->vegetable[hub->value_i[p]];
        const PicObject* silhouette = hub->vegetable_gray[hub->value_i[p]];
        // Some slots reach past the bottom edge on any screen; the child drops on the rest.
        QVERIFY(screen_rect().contains(silhouette->geometry().center()));
        QCOMPARE(picture->size(), silhouette->size());
        if (p < 3)
            QCOMPARE(picture->pos(), silhouette->pos());
        else
            QVERIFY(hub->warehouse->geometry().contains(picture->geometry().center()));
    }
    QVERIFY(!fourth->timer_move->isActive()); // home at once, not on its way to the old bubble

    QVERIFY(PlayByInput::win(hub));
    QVERIFY(hub->kelvo);
    QCOMPARE(hub->kelvo->geometry(), first_figures(size)[0]);
    QVERIFY(screen_rect().contains(hub->button_next->geometry()));
}

void TestScreenChange::levelOnShowStartsAfreshAndTheHubComesBackLaidOut_data()
{
    add_sizes();
}

// The kitchen on show with the basin on the table; the hub hidden behind it shows two figures.
void TestScreenChange::levelOnShowStartsAfreshAndTheHubComesBackLaidOut()
{
    QFETCH(QSize, size);
    QPointer<QMainWindow> before = testkit::open_level_through_shell(shell.get(), 3);
    QVERIFY(before);
    auto* hub = testkit::find_top_level<Level_01>();
    QVERIFY(hub && hub->kelvo && hub->dedka);

    QVERIFY(resize_primary_screen(size));
    const int W = size.width();
    const int H = size.height();
    QVERIFY(!before); // gone, with the places of the old size
    const QList<QWidget*> shown = testkit::visible_windows();
    QCOMPARE(shown.size(), 1);
    auto* kitchen = qobject_cast<Level_03*>(shown.first());
    QVERIFY(kitchen);
    QCOMPARE(kitchen->geometry(), screen_rect());
    QCOMPARE(kitchen->button_back->geometry(), levelkit::back_button_place(W, H));
    QVERIFY(QTest::qWaitForWindowExposed(kitchen));

    QVERIFY(PlayByInput::win(kitchen));
    QVERIFY(PlayByInput::celebrate(kitchen));
    QVERIFY(hub->isVisible());
    QCOMPARE(hub->geometry(), screen_rect());
    QCOMPARE(hub->kelvo->geometry(), first_figures(size)[0]);
    QCOMPARE(hub->dedka->geometry(), first_figures(size)[1]);
    QVERIFY(hub->babka);
    QCOMPARE(hub->babka->geometry(), first_figures(size)[2]);
    QCOMPARE(hub->button_next->geometry(), QRect(W - W / 12, H / 20, W / 20, H / 10));
}

// Left through its back button, the portrait is made again, at the new size, when it next opens.
void TestScreenChange::hiddenLevelOpensAfreshAtTheNewSize()
{
    QPointer<Level_04> before =
        qobject_cast<Level_04*>(testkit::open_level_through_shell(shell.get(), 4));
    QVERIFY(before);
    auto* hub = testkit::find_top_level<Level_01>();
    QVERIFY(hub);
    testkit::click(before, before->button_back);
    QVERIFY(hub->isVisible());
    QVERIFY(before && before->isHidden());

    const QSize size(1280, 720);
    QVERIFY(resize_primary_screen(size));
    QVERIFY(!before);
    QCOMPARE(testkit::visible_windows(), QList<QWidget*>{hub});
    QCOMPARE(hub->geometry(), screen_rect());
    testkit::click(hub, hub->button_next);
    const QList<QWidget*> shown = testkit::visible_windows();
    QCOMPARE(shown.size(), 1);
    auto* portrait = qobject_cast<Level_04*>(shown.first());
    QVERIFY(portrait);
    QCOMPARE(portrait->geometry(), screen_rect());
    QCOMPARE(portrait->button_back->geometry(),
             levelkit::back_button_place(size.width(), size.height()));
}

// The shed won, its firework playing: the win is not taken away, and the hub comes back laid out.
void TestScreenChange::levelCelebratingItsWinKeepsIt()
{
    QPointer<Level_02> shed =
        qobject_cast<Level_02*>(testkit::open_level_through_shell(shell.get(), 2));
    QVERIFY(shed);
    auto* hub = testkit::find_top_level<Level_01>();
    QVERIFY(hub);
    QVERIFY(PlayByInput::win(shed));

    const QSize size(1280, 720);
    QVERIFY(resize_primary_screen(size));
    QVERIFY(shed && shed->isVisible());
    QVERIFY(PlayByInput::celebrate(shed));
    QVERIFY(!shed);
    QVERIFY(hub->isVisible());
    QCOMPARE(hub->geometry(), screen_rect());
    QCOMPARE(hub->kelvo->geometry(), first_figures(size)[0]);
    QVERIFY(hub->dedka);
    QCOMPARE(hub->dedka->geometry(), first_figures(size)[1]);
}

void TestScreenChange::endScreenFollowsTheScreenAndEndsTheGame()
{
    Level_01* hub = testkit::open_hub(shell.get());
    QVERIFY(hub);
    testkit::stand_in_for_hub_win(hub);
    for (int won = 2; won <= 7; ++won)
        hub->view_rdbvgkm(won);
    hub->happy_end();
    QVERIFY(PlayByInput::celebrate(hub));

    const QSize size(1280, 720);
    QVERIFY(resize_primary_screen(size));
    const int W = size.width();
    const int H = size.height();
    QCOMPARE(hub->geometry(), screen_rect());
    const QRect end_game(W / 4, H / 4, W / 2, H / 2);
    QCOMPARE(hub->end_game->geometry(), end_game);
    QCOMPARE(hub->the_end->geometry(),
             QRect(end_game.x() + end_game.width() / 2 - (W / 4) / 2,
                   end_game.y() - end_game.height() / 2, W / 4, H / 5));
    QCOMPARE(hub->button_end->geometry(),
             QRect(end_game.x() + end_game.width() / 2 - (W / 20) / 2,
                   end_game.y() + end_game.height() + (H / 10) / 2, W / 20, H / 10));
    QCOMPARE(hub->about->geometry(), QRect(W - W / 3, H - H / 4, W / 3, H / 4));
    QCOMPARE(hub->about_1->geometry(), QRect((W / 3) / 2, H - H / 4, W / 3, H / 4));

    QPointer<Level_01> ended = hub;
    testkit::click(hub, hub->button_end);
    QVERIFY(!ended);
    QVERIFY(shell->isVisible());
}

QTEST_MAIN(TestScreenChange)

#include "tst_screenchange.moc"
