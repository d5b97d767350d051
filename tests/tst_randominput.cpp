// A child hammering on everything: seeded random presses of every mouse button, moves, releases,
// double clicks, drags off the window's edges and presses on the game's buttons, on every screen
// in turn, with the game's own timers running in between. Through all of it the game must not
// crash, and once the event loop has settled exactly one of its windows is on screen.
//
// PT_RANDOM_SEED varies a run (the seed of every screen is printed); PT_RANDOM_EVENTS sends that
// many events on each screen, with no limit of time. The game's timers run on the wall clock, so a
// seed replays a run closely, not always exactly.

#include "level_01.h"
#include "mainwindow.h"
#include "testkit.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <random>

namespace {

// The events on each screen, unless PT_RANDOM_EVENTS says otherwise, and the time they may take
// at most: the whole suite stays within two minutes even in the sanitizer build, where every event
// costs several times as much.
constexpr int default_events_per_screen = 4000;
#ifdef __SANITIZE_ADDRESS__
constexpr qint64 time_per_screen_ms = 9000;
#else
constexpr qint64 time_per_screen_ms = 3000;
#endif
constexpr unsigned default_seed = 20261218;
constexpr qint64 stall_ms = 500;

int asked_events()
{
    bool ok = false;
    const int wanted = qEnvironmentVariableIntValue("PT_RANDOM_EVENTS", &ok);
    return ok && wanted > 0 ? wanted : 0;
}

int events_per_screen()
{
    return asked_events() > 0 ? asked_events() : default_events_per_screen;
}

// Events asked for by number are all sent, however long they take.
QDeadlineTimer time_for_one_screen()
{
    if (asked_events() > 0)
        return QDeadlineTimer(QDeadlineTimer::Forever);
    return QDeadlineTimer(time_per_screen_ms);
}

unsigned base_seed()
{
    bool ok = false;
    const unsigned wanted = qEnvironmentVariable("PT_RANDOM_SEED").toUInt(&ok);
    return ok ? wanted : default_seed;
}

// The windows of the game on screen now: the start screen and the level screens.
QList<QMainWindow*> shown_game_windows()
{
    QList<QMainWindow*> shown;
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (QWidget* widget : windows) {
        auto* window = qobject_cast<QMainWindow*>(widget);
        if (window && window->isVisible())
            shown.append(window);
    }
    return shown;
}

// Outside the win handlers (which close one window before they show the next) one window of the
// game is on screen; once the event loop has settled never none, which would end the program.
bool shows_one_window_once_settled()
{
    const int shown = shown_game_windows().size();
    if (shown == 1)
        return true;
    if (shown > 1)
        return false;
    QTest::qWait(50);
    return shown_game_windows().size() == 1;
}

// A child's hand on the mouse. Each act() is one thing a child does (a wander, a press, a tap on
// something, a double click, a drag, a pause) and sends its events, as a real mouse does, to the
// window of the game that is on screen at that moment; the event loop runs after every event, so
// the game's timers, glides and sounds go on in between, and the windows on screen are checked.
class ChildHand
{
public:
    ChildHand(MainWindow* shell, unsigned seed);

    void act();
    void let_go(); // releases every button still held
    int events() const { return sent; }
    qint64 longest_wait() const { return longest_answer; } // ms the game took over one event
    int stalled() const { return stalls; } // events the game took half a second or more over
    QString last_acts() const { return recent.join(QStringLiteral("; ")); }
    QString screens_seen() const;                 // the events each kind of window got
    int windows_gone() const { return gone; }     // levels won, hubs ended
    QString first_fault() const { return fault; } // empty while one window is on screen

private:
    int draw(int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); }
    bool chance(int percent) { return draw(1, 100) <= percent; }
    Qt::MouseButton any_button();
    QPoint anywhere(bool off_edges);
    QPoint inside(const QWidget* widget);
    const QWidget* any_thing(QWidget* window);
    const QWidget* any_button_of(QWidget* window);
    const QWidget* something_on_screen(bool a_button);
    QPoint point_on(const QWidget* thing);

    void wander();
    void press_or_release();
    void tap();
    void double_click();
    void drag();
    void pause();

    void move_to(QPoint to, int steps);
    bool on_exit_button() const;
    void press(Qt::MouseButton button);
    void release(Qt::MouseButton button);
    void send(QEvent::Type type, Qt::MouseButton button);
    void note(const QString& act);
    void reseed_new_levels();

    QPointer<MainWindow> shell;
    std::mt19937 random;
    QPoint pointer{960, 540};
    Qt::MouseButtons held;
    int sent = 0;
    qint64 longest_answer = 0;
    int stalls = 0;
    QStringList recent;
    QList<QPointer<QWidget>> known_windows;
    QMap<QString, int> visits;
    int gone = 0;
    QString fault;
};

ChildHand::ChildHand(MainWindow* shell, unsigned seed)
    : shell(shell)
    , random(seed)
{
}

void ChildHand::act()
{
    const int roll = draw(1, 100);
    if (roll <= 20)
        wander();
    else if (roll <= 35)
        press_or_release();
    else if (roll <= 65)
        tap();
    else if (roll <= 72)
        double_click();
    else if (roll <= 92)
        drag();
    else
        pause();
    reseed_new_levels();
}

void ChildHand::let_go()
{
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        if (held & button)
            release(button);
    }
}

Qt::MouseButton ChildHand::any_button()
{
    const int roll = draw(1, 10);
    return roll <= 6 ? Qt::LeftButton : roll <= 8 ? Qt::RightButton : Qt::MiddleButton;
}

// A point of the screen, or now and then one beyond its edges, where a drag leaves the window.
QPoint ChildHand::anywhere(bool off_edges)
{
    const int w = 1920;
    const int h = 1080;
    if (off_edges)
        return QPoint(draw(-w / 4, w + w / 4), draw(-h / 4, h + h / 4));
    return QPoint(draw(1, w - 1), draw(1, h - 1));
}

QPoint ChildHand::inside(const QWidget* widget)
{
    const QRect area = QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size())
                           .intersected(widget->window()->rect());
    if (area.isEmpty())
        return anywhere(false);
    return QPoint(draw(area.left(), area.right()), draw(area.top(), area.bottom()));
}

// Something the child can see in `window`: a sprite, a label or a button.
const QWidget* ChildHand::any_thing(QWidget* window)
{
    QList<QWidget*> things = window->findChildren<QWidget*>();
    things.removeIf([window](const QWidget* thing) {
        return !thing->isVisibleTo(window) || thing->size().isEmpty();
    });
    return things.isEmpty() ? nullptr : things.at(draw(0, things.size() - 1));
}

const QWidget* ChildHand::any_button_of(QWidget* window)
{
    QList<QPushButton*> buttons = window->findChildren<QPushButton*>();
    buttons.removeIf([window](const QPushButton* button) { return !button->isVisibleTo(window); });
    return buttons.isEmpty() ? nullptr : buttons.at(draw(0, buttons.size() - 1));
}

void ChildHand::wander()
{
    note(QStringLiteral("wander"));
    move_to(anywhere(chance(10)), draw(1, 6));
}

// Presses a button that is up, or lets go of one that is held, where the pointer is.
void ChildHand::press_or_release()
{
    const Qt::MouseButton button = any_button();
    note((held & button ? QStringLiteral("release %1") : QStringLiteral("press %1"))
             .arg(int(button)));
    if (held & button)
        release(button);
    else
        press(button);
}

// Something the child sees in the window on screen, or with `a_button` one of the game's buttons
// there; null if there is none.
const QWidget* ChildHand::something_on_screen(bool a_button)
{
    const QList<QMainWindow*> shown = shown_game_windows();
    if (shown.isEmpty())
        return nullptr;
    return a_button ? any_button_of(shown.first()) : any_thing(shown.first());
}

QPoint ChildHand::point_on(const QWidget* thing)
{
    return thing ? inside(thing) : anywhere(false);
}

// A press and release on something on screen, now and then on one of the game's buttons.
void ChildHand::tap()
{
    const QWidget* target = something_on_screen(chance(15));
    const QPoint at = point_on(target);
    const Qt::MouseButton button = chance(70) ? Qt::LeftButton : any_button();
    note(QStringLiteral("tap %1 on %2 at %3,%4")
             .arg(int(button))
             .arg(target ? target->metaObject()->className() : "window")
             .arg(at.x())
             .arg(at.y()));
    move_to(at, draw(1, 3));
    press(button);
    release(button);
}

void ChildHand::double_click()
{
    const QPoint at = point_on(something_on_screen(false));
    const Qt::MouseButton button = any_button();
    note(QStringLiteral("double click %1 at %2,%3").arg(int(button)).arg(at.x()).arg(at.y()));
    move_to(at, 1);
    for (int i = 0; i < 2; ++i) {
        press(button);
        release(button);
    }
}

// Takes something and drags it onto something else or anywhere, often off the window's edges,
// and lets go there.
void ChildHand::drag()
{
    const QPoint from = point_on(something_on_screen(false));
    const QWidget* onto = chance(40) ? something_on_screen(false) : nullptr;
    const QPoint to = onto ? inside(onto) : anywhere(chance(30));
    const Qt::MouseButton button = chance(80) ? Qt::LeftButton : any_button();
    note(QStringLiteral("drag %1 from %2,%3 to %4,%5")
             .arg(int(button))
             .arg(from.x())
             .arg(from.y())
             .arg(to.x())
             .arg(to.y()));
    move_to(from, 1);
    press(button);
    move_to(to, draw(2, 15));
    if (chance(20))
        move_to(anywhere(false), draw(1, 5)); // back onto the screen before letting go
    release(button);
}

// The child looks at the screen for a moment: the game's timers run on their own.
void ChildHand::pause()
{
    const int ms = draw(1, 60);
    note(QStringLiteral("pause %1 ms").arg(ms));
    QTest::qWait(ms);
}

void ChildHand::move_to(QPoint to, int steps)
{
    const QPoint from = pointer;
    for (int i = 1; i <= steps; ++i) {
        pointer = from + (to - from) * i / steps;
        send(QEvent::MouseMove, Qt::NoButton);
    }
}

// The exit button is never pressed, since it ends the whole program at once, as it must.
void ChildHand::press(Qt::MouseButton button)
{
    if (on_exit_button())
        return;
    held |= button;
    send(QEvent::MouseButtonPress, button);
}

void ChildHand::release(Qt::MouseButton button)
{
    held &= ~button;
    send(QEvent::MouseButtonRelease, button);
}

bool ChildHand::on_exit_button() const
{
    if (!shell || !shell->isVisible())
        return false;
    const QPushButton* exit =
        testkit::find_picture_button(shell, QStringLiteral(":/resource/logo/exit2.png"));
    return exit && exit->geometry().contains(pointer);
}

// One event of the mouse, to the window on screen: what the window system does with a real one.
void ChildHand::send(QEvent::Type type, Qt::MouseButton button)
{
    const QList<QMainWindow*> shown = shown_game_windows();
    if (shown.isEmpty())
        return;
    QMainWindow* window = shown.first();
    ++visits[QString::fromLatin1(window->metaObject()->className())];
    QWindow* handle = window->windowHandle();
    if (!handle)
        return;
    QTest::lastMouseTimestamp += draw(1, 120);
    qt_handleMouseEvent(handle, pointer, handle->mapToGlobal(pointer), held, button, type,
                        Qt::NoModifier, QTest::lastMouseTimestamp);
    ++sent;
    QElapsedTimer answered;
    answered.start();
    QCoreApplication::processEvents();
    longest_answer = std::max(longest_answer, answered.elapsed());
    if (answered.elapsed() >= stall_ms)
        ++stalls;
    // A sound still loading when the next one replaces it holds the whole game for a second on
    // this platform; the child's next event waits for it, so that the time goes into events.
    testkit::let_every_sound_load();
    if (fault.isEmpty() && !shows_one_window_once_settled()) {
        fault = QStringLiteral("after %1 events %2 windows on screen; the last acts: %3")
                    .arg(sent)
                    .arg(shown_game_windows().size())
                    .arg(last_acts());
    }
}

QString ChildHand::screens_seen() const
{
    QStringList seen;
    for (auto kind = visits.cbegin(); kind != visits.cend(); ++kind)
        seen.append(QStringLiteral("%1 %2").arg(kind.key()).arg(kind.value()));
    return seen.join(QStringLiteral(", "));
}

void ChildHand::note(const QString& act)
{
    recent.append(act);
    if (recent.size() > 12)
        recent.removeFirst();
}

// A level made by a press draws its numbers from the clock; a seed after its construction makes
// the run the same each time with the same seed.
void ChildHand::reseed_new_levels()
{
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (known_windows.contains(window))
            continue;
        known_windows.append(window);
        std::srand(random());
    }
    gone += known_windows.removeAll(nullptr);
}

} // namespace

class TestRandomInput : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cleanupTestCase();

    void childHammersOnEveryScreen_data();
    void childHammersOnEveryScreen();

private:
    bool open(const QString& screen);

    MainWindow* shell = nullptr;
    int survived = 0;
};

void TestRandomInput::init()
{
    shell = new MainWindow(nullptr);
}

void TestRandomInput::cleanup()
{
    testkit::finish_happy_end(testkit::find_top_level<Level_01>());
    testkit::let_every_sound_load();
    delete shell;
    shell = nullptr;
}

void TestRandomInput::cleanupTestCase()
{
    qInfo("events survived on all screens: %d", survived);
}

// Opens `screen` the way the game routes to it, with the wins before it stood in for.
bool TestRandomInput::open(const QString& screen)
{
    if (screen == QLatin1String("start")) {
        shell->showFullScreen();
        return QTest::qWaitForWindowExposed(shell);
    }
    if (screen == QLatin1String("hub"))
        return testkit::open_hub(shell);
    const int number = screen.mid(5).toInt(); // "level N"
    if (number >= 2)
        return testkit::open_level_through_shell(shell, number);
    // The end screen: the tale's last level is won, and the happy end runs to its end.
    QMainWindow* last = testkit::open_level_through_shell(shell, 7);
    if (!last)
        return false;
    last->close();
    QMetaObject::invokeMethod(last, "next_level", Q_ARG(int, 8));
    auto* hub = testkit::find_top_level<Level_01>();
    testkit::finish_happy_end(hub);
    return hub && hub->button_end && hub->button_end->isVisible();
}

void TestRandomInput::childHammersOnEveryScreen_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<unsigned>("seed");
    const QStringList screens = {
        QStringLiteral("start"),   QStringLiteral("hub"),     QStringLiteral("level 2"),
        QStringLiteral("level 3"), QStringLiteral("level 4"), QStringLiteral("level 5"),
        QStringLiteral("level 6"), QStringLiteral("level 7"), QStringLiteral("end")};
    for (int i = 0; i < screens.size(); ++i)
        QTest::newRow(qPrintable(screens.at(i))) << screens.at(i) << base_seed() + unsigned(i);
}

void TestRandomInput::childHammersOnEveryScreen()
{
    QFETCH(QString, screen);
    QFETCH(unsigned, seed);
    QVERIFY(open(screen));
    ChildHand hand(shell, seed);
    const int events = events_per_screen();
    const QDeadlineTimer time_up = time_for_one_screen();
    while (hand.events() < events && !time_up.hasExpired()) {
        hand.act();
        QVERIFY2(hand.first_fault().isEmpty(),
                 qPrintable(QStringLiteral("seed %1: %2").arg(seed).arg(hand.first_fault())));
    }
    hand.let_go();
    survived += hand.events();
    qInfo("%s: seed %u, %d events survived; %d answered in %lld ms or more, the slowest in %lld ms",
          qPrintable(screen), seed, hand.events(), hand.stalled(), stall_ms, hand.longest_wait());
    qInfo("%s: events by window: %s; windows gone: %d", qPrintable(screen),
          qPrintable(hand.screens_seen()), hand.windows_gone());
}

QTEST_MAIN(TestRandomInput)
#include "tst_randominput.moc"
