// Every screen of the game on the screens it meets, from a small netbook to a 4K television: all
// that a child can see lies inside the screen and has a size, the credits keep within their labels,
// and the levels whose places are worked out from the screen's size the most (the hub's drops, the
// portrait's colouring places, the puzzle's cells) are won there by mouse, through the shell. The
// suite runs once on every screen size that tests/CMakeLists.txt gives it.
//
// With PT_SCREENSHOTS set to a folder, every screen is also saved there as a PNG picture, named
// after the screen size and the screen, for a person to look at.

#include "chainheave.h"
#include "level_01.h"
#include "level_02.h"
#include "level_04.h"
#include "level_05.h"
#include "level_06.h"
#include "mainwindow.h"
#include "picobject.h"
#include "testkit.h"

#include <QDir>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QMediaPlayer>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

QRect screen_rect()
{
    return QGuiApplication::primaryScreen()->geometry();
}

QRect rect_in_window(const QWidget* widget)
{
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

// How a widget is known in a failure message: its class, its name and its style, and where it lies.
QString describe(const QWidget* widget)
{
    const QRect at = rect_in_window(widget);
    QString text = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        text += QLatin1Char(' ') + widget->objectName();
    if (!widget->styleSheet().isEmpty())
        text += QLatin1Char(' ') + widget->styleSheet();
    return text
           + QStringLiteral(" at %1,%2 %3x%4")
                 .arg(at.x())
                 .arg(at.y())
                 .arg(at.width())
                 .arg(at.height());
}

// The pictures that the game sets partly or wholly beyond the screen's edges on purpose, on every
// screen.
struct Exceptions
{
    QSet<const QWidget*> in_the_ground;        // standing on the ground, reaching below the bottom
    QHash<const QWidget*, Qt::Edges> crossing; // passing in or out across these edges
    QSet<const QWidget*> gone;                 // sent away beyond the edges
};

// True if `at` crosses none of the screen's edges but those in `free`.
bool within_edges(const QRect& at, const QRect& screen, Qt::Edges free)
{
    return (free & Qt::LeftEdge || at.left() >= screen.left())
           && (free & Qt::RightEdge || at.right() <= screen.right())
           && (free & Qt::TopEdge || at.top() >= screen.top())
           && (free & Qt::BottomEdge || at.bottom() <= screen.bottom());
}

// A picture in the ground still shows at least its upper half.
bool placed_as_designed(const QWidget* widget, const Exceptions& exceptions)
{
    const QRect at = rect_in_window(widget);
    const QRect screen = widget->window()->rect();
    if (exceptions.gone.contains(widget))
        return !at.intersects(screen);
    if (exceptions.crossing.contains(widget))
        return within_edges(at, screen, exceptions.crossing.value(widget));
    if (exceptions.in_the_ground.contains(widget))
        return within_edges(at, screen, Qt::BottomEdge)
               && (screen.bottom() - at.top() + 1) * 2 >= at.height();
    return within_edges(at, screen, {});
}

// Every widget of `window` that a child could see and that has no size or lies where the game
// does not mean it to.
QStringList misplaced(const QWidget* window, const Exceptions& exceptions)
{
    QStringList found;
    const QList<QWidget*> widgets = window->findChildren<QWidget*>();
    for (const QWidget* widget : widgets) {
        if (!widget->isVisibleTo(window))
            continue;
        if (widget->size().isEmpty() || !placed_as_designed(widget, exceptions))
            found.append(describe(widget));
    }
    return found;
}

void save_screenshot(QWidget* window, const QString& name)
{
    const QString folder = qEnvironmentVariable("PT_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    const QSize size = screen_rect().size();
    const QString file = QDir(folder).filePath(
        QStringLiteral("%1x%2-%3.png").arg(size.width()).arg(size.height()).arg(name));
    QVERIFY2(window->grab().save(file), qPrintable(file));
}

// True if level `number` (2, 5 or 6) is on screen.
bool shown_level(int number)
{
    QWidget* level = nullptr;
    switch (number) {
    case 2: level = testkit::find_top_level<Level_02>(); break;
    case 5: level = testkit::find_top_level<Level_05>(); break;
    case 6: level = testkit::find_top_level<Level_06>(); break;
    default: break;
    }
    return level && level->isVisible();
}

} // namespace

class TestScreens : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void everyScreenKeepsItsPicturesOnScreen_data();
    void everyScreenKeepsItsPicturesOnScreen();
    void creditsKeepWithinTheirLabels();
    void levelIsWonOnThisScreen_data();
    void levelIsWonOnThisScreen();

private:
    QWidget* open_screen(const QString& screen);
    Level_01* open_end_screen();
    static void win_hub(Level_01* hub);
    static void win_portrait(Level_04* portrait);
    static void win_puzzle(Level_05* puzzle);
    static Exceptions exceptions_of(const QWidget* window);

    std::unique_ptr<MainWindow> shell;
};

void TestScreens::initTestCase()
{
    QVERIFY(screen_rect().width() >= 1024 && screen_rect().height() >= 600);
}

void TestScreens::cleanup()
{
    testkit::finish_happy_end(testkit::find_top_level<Level_01>());
    testkit::let_every_sound_load();
    shell.reset();
}

// Each due picture dragged from the pile onto its silhouette, as a child does.
void TestScreens::win_hub(Level_01* hub)
{
    QSignalSpy next(hub, &Level_01::next_level);
    const QList<int> order = hub->value_i;
    for (int k = 0; k < 9; ++k) {
        PicObject* picture = hub->vegetable[order[k]];
        testkit::forget_sound(hub->sound); // before the grip: the hand glides on meanwhile
        const QPoint from = testkit::grip(picture);
        QVERIFY2(from.x() >= 0, "the due picture is covered");
        testkit::drag(hub, from, hub->vegetable_gray[order[k]]->geometry().center());
        QCOMPARE(hub->CURRENT_OBJECT, std::min(k + 1, 8));
    }
    QCOMPARE(next.count(), 1);
    QVERIFY(hub->button_next->isVisible());
    for (PicObject* picture : hub->vegetable)
        QVERIFY(testkit::finish_glide(picture)); // flown away beyond the corners
}

// Each wished pencil let go on the middle of its region as the picture paints it: the level's drop
// places are worked out from the screen alone, so on every screen they must still fall on the
// painted regions.
void TestScreens::win_portrait(Level_04* portrait)
{
    for (int step = 0; step < 7; ++step) {
        const int region = portrait->value_m[step];
        testkit::forget_sound(portrait->sound); // before the grip: the hand glides on meanwhile
        const QPoint from = testkit::grip(portrait->pens[region]);
        QVERIFY2(from.x() >= 0, "the wished pencil is covered");
        testkit::drag(portrait, from,
                      testkit::painted_region_middle(portrait->vnuchka_holst[region], region));
        QVERIFY2(portrait->STEP == step + 1, qPrintable(QStringLiteral("region %1").arg(region)));
    }
    QVERIFY(portrait->victory_timer);
    portrait->victory_timer->stop(); // from here only the test's tick moves the win on
    testkit::let_sound_load(portrait->sound);
    testkit::tick(portrait->victory_timer);
}

// Each piece dragged so that its middle lies on the middle of its own cell. The hand that shows the
// first move glides over piece 0 and takes a press that lands on it, so a child whose first press
// went to the hand presses again.
void TestScreens::win_puzzle(Level_05* puzzle)
{
    for (int i = 0; i < 9; ++i) {
        for (int attempt = 0; attempt < 3 && puzzle->pazl[i]->pos() != puzzle->panel[i]->pos();
             ++attempt) {
            testkit::forget_sound(puzzle->sound); // before the grip: the hand glides on meanwhile
            const QPoint from = testkit::grip(puzzle->pazl[i]);
            QVERIFY2(from.x() >= 0, qPrintable(QStringLiteral("piece %1 is covered").arg(i)));
            testkit::drag(puzzle, from, puzzle->panel[i]->geometry().center());
            QVERIFY(testkit::finish_glide(puzzle->pazl[i])); // sent back when the hand took it
        }
        QCOMPARE(puzzle->pazl[i]->pos(), puzzle->panel[i]->pos());
    }
    QVERIFY(puzzle->timer_victory);
    puzzle->timer_victory->stop(); // from here only the test's ticks move the win on
    testkit::let_sound_load(puzzle->sound);
    const QPointer<Level_05> alive = puzzle;
    for (int repeat = 0; repeat < 3 && alive; ++repeat)
        testkit::tick(puzzle->timer_victory);
}

Exceptions TestScreens::exceptions_of(const QWidget* window)
{
    Exceptions exceptions;
    if (const auto* hub = qobject_cast<const Level_01*>(window)) {
        exceptions.crossing.insert(hub->bird, Qt::LeftEdge | Qt::RightEdge); // across the sky
        exceptions.in_the_ground.insert(hub->kelvo); // the giant vegetable's root
        for (int i = 0; i < 9; ++i) {
            // The bottom row of the bed is cut by the screen's edge; the won pictures fly away.
            exceptions.in_the_ground.insert(hub->vegetable_gray[i]);
            (hub->LEVEL_END ? exceptions.gone : exceptions.in_the_ground).insert(hub->vegetable[i]);
        }
    }
    if (const auto* shed = qobject_cast<const Level_02*>(window))
        exceptions.crossing.insert(shed->hand, Qt::BottomEdge); // rises to a tool from below it
    if (const auto* portrait = qobject_cast<const Level_04*>(window))
        exceptions.in_the_ground.insert(portrait->holst); // the canvas stands on its easel
    return exceptions;
}

// The end screen as a child reaches it: the hub won by mouse, the figures of the later levels
// joined (their wins stood in for) and the happy end played to its end.
Level_01* TestScreens::open_end_screen()
{
    Level_01* hub = testkit::open_hub(shell.get());
    if (!hub)
        return nullptr;
    win_hub(hub);
    if (QTest::currentTestFailed())
        return nullptr;
    for (int number = 2; number <= 7; ++number)
        hub->view_rdbvgkm(number);
    hub->happy_end(); // as the shell calls it after the last level
    testkit::finish_happy_end(hub);
    return hub;
}

// Opens `screen` the way a child gets there, the wins that are not played stood in for, and
// returns the window that shows it.
QWidget* TestScreens::open_screen(const QString& screen)
{
    shell = std::make_unique<MainWindow>(nullptr);
    if (screen == QLatin1String("start")) {
        shell->showFullScreen();
        return QTest::qWaitForWindowExposed(shell.get()) ? shell.get() : nullptr;
    }
    if (screen == QLatin1String("end"))
        return open_end_screen();
    if (screen.startsWith(QLatin1String("level")))
        return testkit::open_level_through_shell(shell.get(), screen.mid(5).toInt());
    Level_01* hub = testkit::open_hub(shell.get());
    if (!hub || screen == QLatin1String("hub-empty"))
        return hub;
    win_hub(hub);
    if (QTest::currentTestFailed())
        return nullptr;
    for (int number = 2; number <= 7; ++number)
        hub->view_rdbvgkm(number);
    if (screen == QLatin1String("hub-pulled-out")) {
        // The happy end up to its last pull, as its clock calls it, and that pull to its end.
        for (int call = 1; call <= 4; ++call)
            hub->happy_end();
        QTimer* pull = hub->heave->clock();
        pull->stop();
        for (int step = 0; step < ChainHeave::pull_out_steps; ++step)
            testkit::tick(pull);
    }
    return hub;
}

void TestScreens::everyScreenKeepsItsPicturesOnScreen_data()
{
    QTest::addColumn<QString>("screen");
    const char* const screens[] = {"start",  "hub-empty", "hub-full", "hub-pulled-out",
                                   "end",    "level2",    "level3",   "level4",
                                   "level5", "level6",    "level7"};
    for (const char* screen : screens)
        QTest::newRow(screen) << QString::fromLatin1(screen);
}

void TestScreens::everyScreenKeepsItsPicturesOnScreen()
{
    QFETCH(QString, screen);
    QWidget* window = open_screen(screen);
    QVERIFY(window);
    QCOMPARE(window->geometry(), screen_rect());
    save_screenshot(window, screen);
    const QStringList outside = misplaced(window, exceptions_of(window));
    QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QLatin1Char('\n'))));
}

// Every line of the credits shows whole, however small or large the screen.
void TestScreens::creditsKeepWithinTheirLabels()
{
    shell = std::make_unique<MainWindow>(nullptr);
    Level_01* hub = open_end_screen();
    QVERIFY(hub);
    for (const QLabel* credits : {hub->about, hub->about_1}) {
        QVERIFY(credits->isVisible());
        const QRect text =
            QFontMetrics(credits->font())
                .boundingRect(credits->rect(), int(credits->alignment()), credits->text());
        QVERIFY2(credits->rect().contains(text), qPrintable(credits->text()));
        // On a large screen the letters are large too: the lines fill a third of the label.
        QVERIFY(text.height() * 3 >= credits->height());
    }
}

void TestScreens::levelIsWonOnThisScreen_data()
{
    QTest::addColumn<int>("number");
    QTest::newRow("hub") << 1;
    QTest::newRow("portrait") << 4;
    QTest::newRow("puzzle") << 5;
}

void TestScreens::levelIsWonOnThisScreen()
{
    QFETCH(int, number);
    shell = std::make_unique<MainWindow>(nullptr);
    if (number == 1) {
        Level_01* hub = testkit::open_hub(shell.get());
        QVERIFY(hub);
        win_hub(hub);
    } else {
        QPointer<QMainWindow> level = testkit::open_level_through_shell(shell.get(), number);
        QVERIFY(level);
        if (auto* portrait = qobject_cast<Level_04*>(level.data()))
            win_portrait(portrait);
        else if (auto* puzzle = qobject_cast<Level_05*>(level.data()))
            win_puzzle(puzzle);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(level.isNull()); // the shell has taken the won level away
    }
    if (QTest::currentTestFailed())
        return;
    // Back on the hub, whose next button opens the level after the won one.
    Level_01* hub = testkit::find_top_level<Level_01>();
    QVERIFY(hub && hub->isVisible());
    testkit::click(hub, hub->button_next);
    QVERIFY(!hub->isVisible());
    QVERIFY(shown_level(number + 1));
}

QTEST_MAIN(TestScreens)
#include "tst_screens.moc"
