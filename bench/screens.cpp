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

// The grandfather's eight wishes, clicked one after the other: the wished tool is the one whose
// thought shows in the bubble.
bool win_shed(Level_02* shed)
{
    for (int step = 0; step < 8; ++step) {
        QWidget* wished = nullptr;
        for (QWidget* w : shed->findChildren<QWidget*>()) {
            if (w->objectName().startsWith(QLatin1String("mysl_")) && w->isVisible())
                wished = shed->findChild<QWidget*>(w->objectName().mid(5));
        }
        if (!wished)
            return false;
        const QPoint at = testkit::grip(wished);
        if (at.x() < 0)
            return false;
        testkit::click(shed, at);
        probe::run_for(50);
    }
    return true;
}

// The grandmother's dough: the basin onto the table, the six ingredients into it in the order
// they are wished, then the full basin into the stove's mouth.
bool win_kitchen(Level_03* kitchen)
{
    const int W = kitchen->width();
    const int H = kitchen->height();
    const QRect table(W / 2 - W / 20, H / 2 + H / 5, W / 5, H / 5);
    auto drag_to = [kitchen](const QString& name, QPoint to) {
        auto* thing = kitchen->findChild<QWidget*>(name);
        const QPoint from = thing ? testkit::grip(thing) : QPoint(-1, -1);
        if (from.x() < 0)
            return false;
        testkit::drag(kitchen, from, to);
        probe::run_for(30);
        return true;
    };
    QWidget* basin = kitchen->findChild<QWidget*>(QStringLiteral("6"));
    const QPoint on_table(table.x() + table.width() / 3,
                          table.y() - basin->height() / 2 - basin->height() / 6);
    if (!drag_to(QStringLiteral("6"), on_table + QPoint(basin->width() / 2, basin->height() / 2)))
        return false;
    for (int k = 0; k < 6; ++k) {
        QWidget* e = kitchen->findChild<QWidget*>(QString::number(k));
        if (!drag_to(QString::number(k),
                     basin->pos() + QPoint(e->width() / 2 + 2, e->height() / 2 + 2)))
            return false;
    }
    return drag_to(QStringLiteral("7"), QPoint(W / 6, H / 2));
}

// Drags what lies under `grip` (a point of the window) to `to` and lets the level answer.
void drag_and_settle(QMainWindow* level, QPoint from, QPoint to)
{
    testkit::drag(level, from, to);
    probe::run_for(30);
}

} // namespace

// Levels 4 to 7 keep to themselves what a child reads off the screen: which pencil the
// granddaughter thinks of, where each region of her portrait lies, which cell a piece belongs in,
// how far a tile is turned. The bench plays them by mouse like a child and may read those (each
// level names it a friend); everything it does to them still goes through the window.
struct BenchWins
{
    // A point of the screen where a release of region k's pencil colours region k: the middle one
    // of those the portrait's canvas holds, found on a grid of 4 px.
    static QPoint drop_point(Level_04* portrait, int region)
    {
        QList<QPoint> inside;
        const QRect canvas = portrait->holst->geometry();
        for (int y = canvas.top(); y <= canvas.bottom(); y += 4) {
            for (int x = canvas.left(); x <= canvas.right(); x += 4) {
                if (portrait->in_zone(region, QPoint(x, y)))
                    inside.append(QPoint(x, y));
            }
        }
        return inside.isEmpty() ? QPoint(-1, -1) : inside[inside.size() / 2];
    }

    // The granddaughter's portrait: the pencil she thinks of, each time, onto its region.
    static bool win_portrait(Level_04* portrait)
    {
        for (int step = 0; step < 7; ++step) {
            const int k = portrait->value_m[step];
            const QPoint from = testkit::grip(portrait->pens[k]);
            const QPoint to = drop_point(portrait, k);
            if (from.x() < 0 || to.x() < 0)
                return false;
            drag_and_settle(portrait, from, to);
        }
        return portrait->victory_timer != nullptr;
    }

    // The dog's picture: each of the nine pieces let go with its middle over the middle of its
    // cell.
    static bool win_puzzle(Level_05* yard)
    {
        for (int i = 0; i < 9; ++i) {
            PicObject* piece = yard->findChild<PicObject*>(QString::number(i));
            const QPoint from = piece ? testkit::grip(piece) : QPoint(-1, -1);
            if (from.x() < 0)
                return false;
            drag_and_settle(yard, from,
                            yard->cell(i) + QPoint(piece->width() / 2, piece->height() / 2));
        }
        return yard->timer_victory != nullptr;
    }

    // The cat's cards: card i and card i + 15 are a pair; each pair is turned up and left to be
    // taken away.
    static bool win_cards(Level_06* cards)
    {
        for (int i = 0; i < 15; ++i) {
            for (int n : {i, i + 15}) {
                QWidget* back = cards->findChild<PicObject*>(QString::number(n));
                if (!back || !back->isVisible())
                    return false;
                testkit::click(cards, back);
                probe::run_for(30);
            }
            probe::run_for(800); // the pair stays face up for 700 ms before it goes
        }
        return cards->timer_victory->isActive();
    }

    // The mouse's path: every tile turned upright with the left button, a quarter turn a click.
    static bool win_path(Level_07* path)
    {
        for (int i = 1; i <= 16; ++i) {
            while (path->position_pusle[i] != 0 && !path->timer_animation) {
                testkit::click(path, path->puzle[i]);
                probe::run_for(10);
            }
        }
        return path->timer_animation != nullptr;
    }
};

namespace {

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
        [hub] { return win_shed(next_from_hub<Level_02>(hub)); },
        [hub] { return win_kitchen(next_from_hub<Level_03>(hub)); },
        [hub] { return BenchWins::win_portrait(next_from_hub<Level_04>(hub)); },
        [hub] { return BenchWins::win_puzzle(next_from_hub<Level_05>(hub)); },
        [hub] { return BenchWins::win_cards(next_from_hub<Level_06>(hub)); },
        [hub] { return BenchWins::win_path(next_from_hub<Level_07>(hub)); },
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

const std::array<Screen, 18> screens = {{
    {"start", [](Bench&) { return true; }},
    {"hub", [](Bench& b) { return open_hub(b) != nullptr; }},
    {"hub-drag",
     [](Bench& b) {
         keep_dragging(open_hub(b));
         return true;
     }},
    {"hub-chain", [](Bench& b) { return full_chain(b) != nullptr; }},
    {"end",
     [](Bench& b) {
         Level_01* hub = full_chain(b);
         for (int call = 0; call < 5; ++call)
             hub->happy_end();
         return true;
     }},
    level_row<Level_02>("level-2", 2),
    {"level-2-win", [](Bench& b) { return win_shed(open_level<Level_02>(b, 2)); }},
    level_row<Level_03>("level-3", 3),
    {"level-3-win", [](Bench& b) { return win_kitchen(open_level<Level_03>(b, 3)); }},
    level_row<Level_04>("level-4", 4),
    {"level-4-win", [](Bench& b) { return BenchWins::win_portrait(open_level<Level_04>(b, 4)); }},
    level_row<Level_05>("level-5", 5),
    {"level-5-win", [](Bench& b) { return BenchWins::win_puzzle(open_level<Level_05>(b, 5)); }},
    level_row<Level_06>("level-6", 6),
    {"level-6-win", [](Bench& b) { return BenchWins::win_cards(open_level<Level_06>(b, 6)); }},
    level_row<Level_07>("level-7", 7),
    {"level-7-win", [](Bench& b) { return BenchWins::win_path(open_level<Level_07>(b, 7)); }},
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
