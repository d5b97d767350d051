// The way through the game: the start screen, the hub and the levels 2 to 7, which are made when
// first opened, only hidden when left through their back button, and destroyed when won.

#include "level_01.h"
#include "level_02.h"
#include "level_03.h"
#include "level_04.h"
#include "level_05.h"
#include "level_06.h"
#include "level_07.h"
#include "mainwindow.h"
#include "picobject.h"
#include "levelkit.h"
#include "testkit.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>

class TestRouting : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startTwiceShowsTheSameHub();
    void startOpensTheCurrentLevelWhileTheHubStaysHidden();
    void hiddenLevelKeepsItsStateAndTimers();
    void wonLevelIsDestroyedAndNextOpensTheFollowingOne_data();
    void wonLevelIsDestroyedAndNextOpensTheFollowingOne();
    void winKeepsTheProgramRunning();
    void hubReadsAheadTheBackgroundOfTheLevelItOpens();
    void lastWinLeavesTheHubOnScreenAtLevelEight();
    void startAtLevelEightChangesNoVisibility();
    void endButtonRestartsWithAFreshHub();
    void pathWonByMouseEndsTheTale();

private:
    void press(QPushButton* button);
    void win_hub_task();
    void start_win(int number);
    void win_level(int number);
    void open_until(int number);
    QMainWindow* level(int number) const;
    QList<QWidget*> visible_windows() const;
    static bool shows_picture(const QWidget* window, const QString& picture);

    MainWindow* window = nullptr;
};

void TestRouting::init()
{
    window = new MainWindow(nullptr);
    window->showFullScreen();
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

void TestRouting::cleanup()
{
    testkit::finish_happy_end(window->lev_01);
    delete window;
    window = nullptr;
}

// A click on a button as the child makes it, through the button's window.
void TestRouting::press(QPushButton* button)
{
    QVERIFY(button);
    QVERIFY(button->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(button->window()));
    testkit::click(button->window(), button);
}

// What the hub does when its task is won: it shows the giant vegetable and names level 2.
void TestRouting::win_hub_task()
{
    testkit::stand_in_for_hub_win(window->lev_01);
}

// A level's win as the levels make it: from a timer of their own, the level closes itself and
// reports the following level as the last thing it does.
void TestRouting::start_win(int number)
{
    const auto win = [number](auto* level) {
        auto* timer = new QTimer(level);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, level, [level, number] {
            level->close();
            emit level->next_level(number + 1);
        });
        timer->start(0);
    };
    switch (number) {
    case 2: win(window->lev_02); break;
    case 3: win(window->lev_03); break;
    case 4: win(window->lev_04); break;
    case 5: win(window->lev_05); break;
    case 6: win(window->lev_06); break;
    case 7: win(window->lev_07); break;
    default: QFAIL("only levels 2 to 7 are won this way");
    }
}

void TestRouting::win_level(int number)
{
    start_win(number);
    QTRY_VERIFY(!level(number));
}

// Plays from the start screen until level `number` is open: every level before it is won.
void TestRouting::open_until(int number)
{
    press(window->button_start);
    QVERIFY(window->lev_01);
    win_hub_task();
    press(window->lev_01->button_next);
    for (int won = 2; won < number; ++won) {
        QVERIFY(level(won));
        win_level(won);
        press(window->lev_01->button_next);
    }
    QVERIFY(level(number));
    QVERIFY(level(number)->isVisible());
}

QMainWindow* TestRouting::level(int number) const
{
    const QList<QMainWindow*> levels = {window->lev_01, window->lev_02, window->lev_03,
                                        window->lev_04, window->lev_05, window->lev_06,
                                        window->lev_07};
    return levels.value(number - 1);
}

QList<QWidget*> TestRouting::visible_windows() const
{
    return testkit::visible_windows();
}

// Whether a visible sprite of `window` shows `picture`, a resource path.
bool TestRouting::shows_picture(const QWidget* window, const QString& picture)
{
    const QImage wanted = QPixmap(picture).toImage();
    const QList<PicObject*> sprites = window->findChildren<PicObject*>();
    return std::any_of(sprites.begin(), sprites.end(), [&wanted](const PicObject* sprite) {
        return sprite->isVisible() && sprite->pixmap.toImage() == wanted;
    });
}

void TestRouting::startTwiceShowsTheSameHub()
{
    press(window->button_start);
    QPointer<Level_01> hub = window->lev_01;
    QVERIFY(hub);
    QVERIFY(hub->isFullScreen());
    QVERIFY(!window->isVisible());
    hub->setProperty("progress", 3); // stands for whatever the child has done on the hub

    press(hub->button_back);
    QVERIFY(window->isVisible());
    QVERIFY(window->isFullScreen());
    QVERIFY(!hub->isVisible());

    press(window->button_start);
    QCOMPARE(window->lev_01, hub.data());
    QVERIFY(hub->isVisible());
    QCOMPARE(hub->property("progress").toInt(), 3);
    QVERIFY(!window->isVisible());
}

void TestRouting::startOpensTheCurrentLevelWhileTheHubStaysHidden()
{
    press(window->button_start);
    win_hub_task();
    QCOMPARE(window->CURRENT_LEVEL, 2);
    QVERIFY(window->lev_01->isVisible()); // the hub's own win leaves it on screen
    QVERIFY(!window->lev_02);

    press(window->lev_01->button_back);
    press(window->button_start);
    QVERIFY(window->lev_02);
    QVERIFY(window->lev_02->isFullScreen());
    QVERIFY(!window->lev_01->isVisible());
    QVERIFY(!window->isVisible());

    press(window->lev_02->button_back);
    QVERIFY(window->lev_01->isVisible());
    QVERIFY(window->lev_01->isFullScreen());
    QVERIFY(window->lev_02); // only hidden
    QVERIFY(!window->lev_02->isVisible());
}

void TestRouting::hiddenLevelKeepsItsStateAndTimers()
{
    open_until(4);
    if (QTest::currentTestFailed())
        return;
    QPointer<Level_04> level = window->lev_04;
    level->setProperty("progress", 5);
    int ticks = 0;
    auto* timer = new QTimer(level); // stands for the level's own clocks
    connect(timer, &QTimer::timeout, level, [&ticks] { ++ticks; });
    timer->start(10);

    press(level->button_back);
    QVERIFY(!level->isVisible());
    QVERIFY(window->lev_01->isVisible());
    const int ticks_when_left = ticks;
    QTRY_VERIFY(ticks > ticks_when_left + 3);
    QVERIFY(!level->isVisible());

    press(window->lev_01->button_next);
    QVERIFY(level);
    QCOMPARE(window->lev_04, level.data());
    QVERIFY(level->isFullScreen());
    QVERIFY(!window->lev_01->isVisible());
    QCOMPARE(level->property("progress").toInt(), 5);
    QVERIFY(timer->isActive());
}

void TestRouting::wonLevelIsDestroyedAndNextOpensTheFollowingOne_data()
{
    QTest::addColumn<int>("number");
    for (int number = 2; number <= 6; ++number)
        QTest::addRow("level %d", number) << number;
}

void TestRouting::wonLevelIsDestroyedAndNextOpensTheFollowingOne()
{
    QFETCH(int, number);
    open_until(number);
    if (QTest::currentTestFailed())
        return;
    QPointer<QMainWindow> won = level(number);

    win_level(number);
    QTRY_VERIFY(won.isNull());
    QVERIFY(!level(number));
    QCOMPARE(window->CURRENT_LEVEL, number + 1);
    QVERIFY(window->lev_01->isVisible());
    QVERIFY(window->lev_01->isFullScreen());
    QVERIFY(!window->isVisible());

    press(window->lev_01->button_next);
    QVERIFY(!level(number)); // there is no way back into a won level
    QVERIFY(level(number + 1));
    QVERIFY(level(number + 1)->isFullScreen());
    QVERIFY(!window->lev_01->isVisible());
}

// The picture read ahead on the hub is the one the level its next button opens shows; none is read
// ahead on the start screen or on a level.
void TestRouting::hubReadsAheadTheBackgroundOfTheLevelItOpens()
{
    QVERIFY(window->picture_to_read_ahead().isEmpty());
    press(window->button_start);
    win_hub_task();
    for (int number = 2; number <= 7; ++number) {
        QCOMPARE(window->CURRENT_LEVEL, number);
        const QString ahead = window->picture_to_read_ahead();
        press(window->lev_01->button_next);
        QVERIFY(level(number));
        const auto* background = qobject_cast<QLabel*>(level(number)->centralWidget());
        QVERIFY(background);
        QCOMPARE(background->styleSheet(), levelkit::border_image(ahead));
        QVERIFY(window->picture_to_read_ahead().isEmpty());
        win_level(number);
        QVERIFY(window->lev_01->isVisible());
    }
    QVERIFY(window->picture_to_read_ahead().isEmpty()); // the tale is at its end
}

// For a moment inside a win no window of the game is visible; that must not end the program.
void TestRouting::winKeepsTheProgramRunning()
{
    open_until(2);
    if (QTest::currentTestFailed())
        return;
    QPointer<Level_02> won = window->lev_02;
    start_win(2);
    QTimer::singleShot(1000, qApp, [] { QCoreApplication::exit(42); });
    QCOMPARE(QCoreApplication::exec(), 42);
    QVERIFY(won.isNull());
    QVERIFY(window->lev_01->isVisible());
}

void TestRouting::lastWinLeavesTheHubOnScreenAtLevelEight()
{
    open_until(7);
    if (QTest::currentTestFailed())
        return;
    win_level(7);
    QCOMPARE(window->CURRENT_LEVEL, 8);
    QVERIFY(!window->lev_07);
    QVERIFY(window->lev_01->isVisible());
    QVERIFY(window->lev_01->isFullScreen());
    QCOMPARE(visible_windows(), QList<QWidget*>{window->lev_01});
    // The happy end has begun: nothing on the hub can interrupt it.
    QVERIFY(!window->lev_01->button_back);
    QVERIFY(!window->lev_01->button_next);
    QVERIFY(!window->lev_01->button_end->isVisible());
}

void TestRouting::startAtLevelEightChangesNoVisibility()
{
    open_until(7);
    if (QTest::currentTestFailed())
        return;
    win_level(7);
    const QList<QWidget*> before = visible_windows();
    window->start_level();
    QCOMPARE(visible_windows(), before);
}

void TestRouting::endButtonRestartsWithAFreshHub()
{
    open_until(7);
    if (QTest::currentTestFailed())
        return;
    win_level(7);
    QPointer<Level_01> old_hub = window->lev_01;
    QVERIFY(PlayByInput::celebrate(old_hub.data())); // the end screen, its clock ticked

    // Clicked, not pressed through the window: the stand-in for the hub's win leaves the task's
    // silhouettes in place, where the real win takes them away, and one of them may lie over it.
    old_hub->button_end->click();
    QTRY_VERIFY(old_hub.isNull());
    QVERIFY(!window->lev_01);
    QCOMPARE(window->CURRENT_LEVEL, 1);
    QVERIFY(window->isVisible());
    QVERIFY(window->isFullScreen());

    press(window->button_start);
    QVERIFY(window->lev_01);
    QVERIFY(window->lev_01->isVisible());
    QVERIFY(!window->lev_01->button_next->isVisible()); // its task begins anew
    QVERIFY(!window->lev_02);
}

// The last level as the child wins it: every tile of the path pressed until it is upright. Nine
// seconds later (the celebration's clock, ticked by hand) the tale is complete: the level is gone,
// the mouse has joined the chain and the happy end has begun.
void TestRouting::pathWonByMouseEndsTheTale()
{
    open_until(7);
    if (QTest::currentTestFailed())
        return;
    QPointer<Level_07> path = window->lev_07;
    for (int tile = 1; tile <= 16; ++tile) {
        for (int press = 0; press < 3 && path->position_pusle[tile] != 0; ++press)
            testkit::click(path, path->puzle[tile]);
        QCOMPARE(path->position_pusle[tile], 0);
    }
    QVERIFY(path->timer_animation);
    path->timer_animation->stop(); // ticked by hand from here
    testkit::tick(path->timer_animation);
    testkit::tick(path->timer_animation);
    QVERIFY(path);
    QCOMPARE(window->CURRENT_LEVEL, 7);
    testkit::tick(path->timer_animation);

    QVERIFY(path.isNull());
    QVERIFY(!window->lev_07);
    QCOMPARE(window->CURRENT_LEVEL, 8);
    QCOMPARE(visible_windows(), QList<QWidget*>{window->lev_01});
    QVERIFY(window->lev_01->isFullScreen());
    for (const char* figure :
         {"kelvo", "dedka", "babka", "vnuchka", "zuchka", "koshka", "myshka"}) {
        const QString picture = QStringLiteral(":/resource/lev_01/%1.png").arg(figure);
        QVERIFY2(shows_picture(window->lev_01, picture), figure);
    }
    QVERIFY(!window->lev_01->button_back);
    QVERIFY(!window->lev_01->button_next);
    QVERIFY(!window->lev_01->button_end->isVisible());
}

QTEST_MAIN(TestRouting)
#include "tst_routing.moc"
