// Opens one screen of the game as a child would reach it, measures how long it took to reach the
// screen and then what the screen costs while it stands: "pt-bench-screens SCREEN SECONDS".
// The screens are rows of one table; a level joins the bench by adding its rows.

#include "probe.h"

#include "level_01.h"
#include "level_02.h"
#include "level_03.h"
#include "mainwindow.h"
#include "picobject.h"
#include "testkit.h"

#include <QApplication>
#include <QAudioOutput>
#include <QLabel>
#include <QMainWindow>
#include <QMediaPlayer>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "level_04.h"
#include "level_05.h"
#include "level_06.h"
#include "level_07.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

// Everything a screen's set-up needs: the shell, the frame counter and the clock of first frames.
struct Bench
{
    MainWindow* shell = nullptr;
    probe::FrameCounter* frames = nullptr;
    probe::FirstFrame* first = nullptr;
    double open_ms = -1;
};

template <class Window>
bool in_window_of(QWidget* painted)
{
    return qobject_cast<Window*>(painted->window()) != nullptr;
}

// Presses `button` as the mouse would and waits for the first frame of the window it opens.
template <class Window>
double open_by(QWidget* window, QWidget* button, probe::FirstFrame* first)
{
    first->start(in_window_of<Window>);
    if (probe::press_from_outside())
        probe::ask_for_press(button); // the driver presses it through the X server
    else
        testkit::click(window, button);
    return first->wait();
}

Level_01* open_hub(Bench& b)
{
    QPushButton* start =
        testkit::find_picture_button(b.shell, QStringLiteral(":/resource/logo/start.png"));
    b.open_ms = open_by<Level_01>(b.shell, start, b.first);
    return testkit::find_top_level<Level_01>();
}

// Level `number` as the hub's next button opens it once the levels before it are won.
template <class Level>
Level* open_level(Bench& b, int number)
{
    Level_01* hub = open_hub(b);
    testkit::stand_in_for_hub_win(hub);
    emit hub->next_level(number); // the shell now counts the levels before as won
    probe::run_for(300);
    b.open_ms = open_by<Level>(hub, hub->button_next, b.first);
    return testkit::find_top_level<Level>();
}

// The hub with every figure of the tale in the chain, as after the last level.
Level_01* full_chain(Bench& b)
{
    Level_01* hub = open_hub(b);
    testkit::stand_in_for_hub_win(hub);
    for (int n = 2; n <= 7; ++n)
        hub->view_rdbvgkm(n);
    return hub;
}

// A drag that goes on: the topmost picture of the pile is taken up and carried round in a circle,
// one pointer move every 8 ms, as a mouse reports them.
void keep_dragging(Level_01* hub)
{
    const int W = hub->width();
    const int H = hub->height();
    const QPoint pile(W - W / 4 + W / 10, H / 20 + H / 6);
    QWindow* handle = hub->windowHandle();
    QTest::mouseMove(handle, pile);
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, pile);
    auto* mover = new QTimer(hub);
    auto* angle = new double(0);
    QObject::connect(mover, &QTimer::timeout, hub, [=] {
        *angle += 0.05;
        const QPoint at(W / 2 + int(W / 4 * std::cos(*angle)),
                        H / 2 + int(H / 4 * std::sin(*angle)));
        QTest::mouseMove(handle, at);
    });
    mover->start(8);
}

// Waits until the hub is on screen again after a won level.
bool back_at_hub(Level_01* hub)
{
    for (int waited = 0; waited < 30000 && !hub->isVisible(); waited += 50)
        probe::run_for(50);
    return hub->isVisible();
}

template <class Level>
Level* next_from_hub(Level_01* hub)
{
    testkit::click(hub, hub->button_next);
    probe::run_for(300);
    return testkit::find_top_level<Level>();
}

// A whole game, each level won as a child wins it. Ends on the end screen.
bool whole_game(Bench& b)
{
    Level_01* hub = open_hub(b);
    testkit::stand_in_for_hub_win(hub);
    probe::run_for(300);
    const std::array<std::function<bool()>, 6> levels = {{
        [hub] { return PlayByInput::win(next_from_hub<Level_02>(hub)); },
        [hub] { return PlayByInput::win(next_from_hub<Level_03>(hub)); },
        [hub] { return PlayByInput::win(next_from_hub<Level_04>(hub)); },
        [hub] { return PlayByInput::win(next_from_hub<Level_05>(hub)); },
        [hub] { return PlayByInput::win(next_from_hub<Level_06>(hub)); },
        [hub] { return PlayByInput::win(next_from_hub<Level_07>(hub)); },
    }};
    for (const auto& win : levels) {
        if (!win() || !back_at_hub(hub))
            return false;
    }
    for (int waited = 0; waited < 10000 && hub->button_end->isHidden(); waited += 50)
        probe::run_for(50);
    return hub->button_end->isVisible();
}

struct Screen
{
    const char* name;
    // Brings the game to the screen; false if the screen cannot be reached (yet).
    std::function<bool(Bench&)> reach;
};

template <class Level>
Screen level_row(const char* name, int number)
{
    return {name, [number](Bench& b) { return open_level<Level>(b, number) != nullptr; }};
}

const std::array<Screen, 19> screens = {{
    {"start", [](Bench&) { return true; }},
    {"hub", [](Bench& b) { return open_hub(b) != nullptr; }},
    {"hub-drag",
     [](Bench& b) {
         keep_dragging(open_hub(b));
         return true;
     }},
    {"hub-chain", [](Bench& b) { return full_chain(b) != nullptr; }},
    // The happy end's four seconds, from the shell's first call: the chain's heaves and the
    // vegetable coming out, a celebration like the levels' wins.
    {"hub-end-win",
     [](Bench& b) {
         Level_01* hub = full_chain(b);
         hub->happy_end();
         return true;
     }},
    {"end",
     [](Bench& b) {
         Level_01* hub = full_chain(b);
         for (int call = 0; call < 5; ++call)
             hub->happy_end();
         return true;
     }},
    level_row<Level_02>("level-2", 2),
    {"level-2-win", [](Bench& b) { return PlayByInput::win(open_level<Level_02>(b, 2)); }},
    level_row<Level_03>("level-3", 3),
    {"level-3-win", [](Bench& b) { return PlayByInput::win(open_level<Level_03>(b, 3)); }},
    level_row<Level_04>("level-4", 4),
    {"level-4-win", [](Bench& b) { return PlayByInput::win(open_level<Level_04>(b, 4)); }},
    level_row<Level_05>("level-5", 5),
    {"level-5-win", [](Bench& b) { return PlayByInput::win(open_level<Level_05>(b, 5)); }},
    level_row<Level_06>("level-6", 6),
    {"level-6-win", [](Bench& b) { return PlayByInput::win(open_level<Level_06>(b, 6)); }},
    level_row<Level_07>("level-7", 7),
    {"level-7-win", [](Bench& b) { return PlayByInput::win(open_level<Level_07>(b, 7)); }},
    {"game", whole_game},
}};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SCREEN SECONDS\n", argv[0]);
        for (const Screen& s : screens)
            std::fprintf(stderr, "  %s\n", s.name);
        return 2;
    }
    const Screen* screen = nullptr;
    for (const Screen& s : screens) {
        if (std::strcmp(s.name, argv[1]) == 0)
            screen = &s;
    }
    if (!screen)
        return 2;
    QApplication app(argc, argv);
    Bench b;
    b.frames = new probe::FrameCounter(&app); // before the shell, to count delivered frames only
    b.first = new probe::FirstFrame(&app);
    b.first->start(in_window_of<MainWindow>);
    b.shell = new MainWindow(nullptr);
    b.shell->showFullScreen();
    const double start_ms = b.first->wait();
    b.open_ms = start_ms;
    if (!screen->reach(b)) {
        probe::report("unreached", 1);
        std::_Exit(0);
    }
    probe::report("open", b.open_ms);
    const double seconds = std::atof(argv[2]);
    if (seconds > 0) {
        if (std::strstr(screen->name, "-win") == nullptr)
            probe::run_for(1000); // a celebration is measured from its start
        probe::measure_rest(*b.frames, seconds);
    }
    std::_Exit(0); // the media back end may take its time to shut down; nothing is left to do
}
