// The whole game in one run, played only as a child plays it: presses, moves and releases at the
// places of the sprites, from the start screen through all seven levels, the happy end and the end
// button, and on into a second game's hub and its first level. The celebrations run on their own
// clocks, ticked by the test. At every step the shell shows exactly the screen of the tale and
// keeps exactly the levels that are still to be played. Played through a sound server
// (tst_wholegame_null_sink), the sounds really play, and a watchdog finds any moment at which the
// game stands still.

#include "level_01.h"
#include "level_02.h"
#include "level_03.h"
#include "level_04.h"
#include "level_05.h"
#include "level_06.h"
#include "level_07.h"
#include "mainwindow.h"
#include "picobject.h"
#include "testkit.h"
#include "watchdog.h"

#include <QApplication>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QSet>
#include <QTest>

#include <array>
#include <memory>

namespace {

// The places of the chain's figures at 1920x1080, in the order they join: the giant vegetable,
// the grandfather, the grandmother, the granddaughter, the dog, the cat and the mouse.
const std::array<QRect, 7> chain = {{
    {0, 675, 384, 540},
    {256, 540, 384, 540},
    {564, 540, 384, 540},
    {872, 540, 384, 540},
    {1180, 720, 320, 360},
    {1436, 720, 320, 360},
    {1692, 864, 192, 180},
}};

// Every window there is, shown or not.
QSet<QWidget*> windows_of_the_game()
{
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    return QSet<QWidget*>(windows.begin(), windows.end());
}

// The buttons a child can see on `window`.
QList<QPushButton*> buttons_on_screen(const QWidget* window)
{
    QList<QPushButton*> shown;
    const QList<QPushButton*> buttons = window->findChildren<QPushButton*>();
    for (QPushButton* button : buttons) {
        if (button->isVisible())
            shown.append(button);
    }
    return shown;
}

// How many figures of the chain, counted from the first, stand in their places on `hub`.
int figures_shown(const QWidget* hub)
{
    int shown = 0;
    while (shown < int(chain.size()) && testkit::shows_figure(hub, chain[shown]))
        ++shown;
    return shown;
}

// How many objects `window` holds that are not about to go: a layout that sets a widget's geometry
// again, as after a style sheet is given back to a screen shown again, leaves a finished animation
// for the event loop to delete.
int lasting_parts(const QWidget* window)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return int(window->findChildren<QObject*>().size());
}

using testkit::visible_windows;

} // namespace

class TestWholeGame : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void gamePlayedThroughAndTheNextOneBegun();

private:
    QList<QMainWindow*> levels() const;
    void check_level_open(int number, QMainWindow* level);
    void check_hub_after_win(int won);
    void check_end_screen();
    void check_start_screen_alone();

    std::unique_ptr<MainWindow> shell;
};

void TestWholeGame::init()
{
    shell = std::make_unique<MainWindow>(nullptr);
}

void TestWholeGame::cleanup()
{
    testkit::finish_happy_end(shell->lev_01);
    testkit::let_every_sound_load();
    shell.reset();
}

QList<QMainWindow*> TestWholeGame::levels() const
{
    return {shell->lev_01, shell->lev_02, shell->lev_03, shell->lev_04,
            shell->lev_05, shell->lev_06, shell->lev_07};
}

// Level `number` has just opened from the hub's next button: it alone is on screen, it is the
// shell's current level, and of the levels only the hub and this one exist.
void TestWholeGame::check_level_open(int number, QMainWindow* level)
{
    QCOMPARE(shell->CURRENT_LEVEL, number);
    QCOMPARE(visible_windows(), QList<QWidget*>{level});
    QVERIFY(level->isFullScreen());
    QCOMPARE(level->geometry(), QRect(0, 0, 1920, 1080));
    const QList<QMainWindow*> made = levels();
    for (int n = 1; n <= 7; ++n)
        QCOMPARE(made[n - 1] != nullptr, n == 1 || n == number);
    QCOMPARE(made[number - 1], level);
    QCOMPARE(windows_of_the_game(), (QSet<QWidget*>{shell.get(), shell->lev_01, level}));
    QVERIFY(shell->lev_01->isHidden());
    QCOMPARE(figures_shown(shell->lev_01), number - 1);
}

// The hub is back after the win of level `won`: it alone is on screen, the won level is gone, the
// chain has grown by one figure, and the next button (or, after the last level, no button at all)
// is offered.
void TestWholeGame::check_hub_after_win(int won)
{
    Level_01* hub = shell->lev_01;
    QVERIFY(hub);
    QCOMPARE(visible_windows(), QList<QWidget*>{hub});
    QVERIFY(hub->isFullScreen());
    QCOMPARE(shell->CURRENT_LEVEL, won + 1);
    const QList<QMainWindow*> made = levels();
    for (int n = 2; n <= 7; ++n)
        QVERIFY(!made[n - 1]);
    QCOMPARE(windows_of_the_game(), (QSet<QWidget*>{shell.get(), hub}));
    QCOMPARE(figures_shown(hub), won);
    if (won < 7) {
        QCOMPARE(buttons_on_screen(hub), (QList<QPushButton*>{hub->button_back, hub->button_next}));
    } else {
        QVERIFY(buttons_on_screen(hub).isEmpty()); // the ending cannot be interrupted
    }
}

// The happy end has run its four seconds: the figures are gone and only the end button is offered.
void TestWholeGame::check_end_screen()
{
    Level_01* hub = shell->lev_01;
    QCOMPARE(visible_windows(), QList<QWidget*>{hub});
    QCOMPARE(shell->CURRENT_LEVEL, 8);
    QCOMPARE(figures_shown(hub), 0);
    QCOMPARE(buttons_on_screen(hub), QList<QPushButton*>{hub->button_end});
}

// The start screen alone, with no level left of the game before.
void TestWholeGame::check_start_screen_alone()
{
    QCOMPARE(visible_windows(), QList<QWidget*>{shell.get()});
    QVERIFY(shell->isFullScreen());
    QCOMPARE(shell->CURRENT_LEVEL, 1);
    for (const QMainWindow* level : levels())
        QVERIFY(!level);
    QCOMPARE(windows_of_the_game(), QSet<QWidget*>{shell.get()});
}

// One game from the start button to the end button, checked at every screen; then the start
// button begins a second game with a fresh hub whose task is won again and whose next button
// opens the shed.
void TestWholeGame::gamePlayedThroughAndTheNextOneBegun()
{
    const Watchdog watchdog;
    shell->showFullScreen();
    QVERIFY(QTest::qWaitForWindowExposed(shell.get()));
    const int shell_parts = lasting_parts(shell.get());
    PlayByInput::Watch watch;
    QList<int> opened;
    QList<int> won;
    watch.level_open = [&](int number, QMainWindow* level) {
        opened.append(number);
        check_level_open(number, level);
    };
    watch.hub_after_win = [&](int number) {
        won.append(number);
        check_hub_after_win(number);
    };
    bool ended = false;
    watch.end_screen = [&] {
        ended = true;
        check_end_screen();
    };

    QCOMPARE(PlayByInput::play_game(shell.get(), watch), QString());
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(opened, (QList<int>{2, 3, 4, 5, 6, 7}));
    QCOMPARE(won, (QList<int>{1, 2, 3, 4, 5, 6, 7}));
    QVERIFY(ended);
    check_start_screen_alone();
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(lasting_parts(shell.get()), shell_parts);

    // The second game.
    Level_01* hub = testkit::open_hub(shell.get());
    QVERIFY(hub);
    QCOMPARE(shell->lev_01, hub);
    QCOMPARE(visible_windows(), QList<QWidget*>{hub});
    QCOMPARE(figures_shown(hub), 0);
    QCOMPARE(buttons_on_screen(hub), QList<QPushButton*>{hub->button_back});
    QVERIFY(PlayByInput::win(hub));
    check_hub_after_win(1);
    if (QTest::currentTestFailed())
        return;
    testkit::click(hub, hub->button_next);
    auto* shed = testkit::find_top_level<Level_02>();
    QVERIFY(shed);
    QVERIFY(QTest::qWaitForWindowExposed(shed));
    check_level_open(2, shed);
    qInfo("the longest hold of the GUI thread on each screen:\n%s",
          qPrintable(watchdog.longest_per_screen()));
    QVERIFY2(watchdog.fault().isEmpty(), qPrintable(watchdog.fault()));
}

QTEST_MAIN(TestWholeGame)
#include "tst_wholegame.moc"
