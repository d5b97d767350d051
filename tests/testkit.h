#ifndef TESTKIT_H
#define TESTKIT_H

#include <QApplication>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>
#include <Qt>

#include <cstdlib>
#include <functional>
#include <memory>

class Level_01;
class MainWindow;
class PicObject;
class QMainWindow;
class QMediaPlayer;
class QPointingDevice;
class QPushButton;
class QTimer;

// Mouse input that travels the way a real mouse's does: through the top-level window, in window
// coordinates. The window finds the widget under the pointer itself, so a press on a child sprite
// grabs the mouse for that sprite, and the moves and the release that follow go to it (and from it
// to the level) exactly as on screen. The window must be shown. QTest reads the point (0, 0) as
// the window's centre, so avoid it.
namespace testkit {

// The centre of `widget` in the coordinates of its top-level window.
QPoint centre_in_window(const QWidget* widget);

// A press and release at `at` in the window's coordinates.
void click(QWidget* window, QPoint at, Qt::MouseButton button = Qt::LeftButton);

// A press and release at the centre of `target`, a widget inside `window` (or the window itself).
void click(QWidget* window, const QWidget* target, Qt::MouseButton button = Qt::LeftButton);

// A press at `from`, moves in `steps` even steps to `to`, and a release there, all in the window's
// coordinates.
void drag(QWidget* window, QPoint from, QPoint to, int steps = 10,
          Qt::MouseButton button = Qt::LeftButton);

// A drag that starts at the centre of `target`, a widget inside `window`.
void drag(QWidget* window, const QWidget* target, QPoint to, int steps = 10,
          Qt::MouseButton button = Qt::LeftButton);

// A finger on a touch screen, the way a child on a tablet plays: the touches go to the window, and
// Qt, finding that no widget of the game takes touches, turns them into the press, moves and
// release of a left mouse button at the finger, which then travel as the mouse's do. The window
// must be shown.

// The test run's one touch screen, registered with the window system on first use.
QPointingDevice* touch_screen();

// A finger put down and lifted at `at`, in the window's coordinates.
void tap(QWidget* window, QPoint at);

// A tap on the centre of `target`, a widget inside `window` (or the window itself).
void tap(QWidget* window, const QWidget* target);

// A finger put down at `from`, moved in `steps` even steps to `to` and lifted there, all in the
// window's coordinates.
void touch_drag(QWidget* window, QPoint from, QPoint to, int steps = 10);

// Clicks in quick succession, as a child's double click: one at each point (in the coordinates of
// the window on screen), `gap_ms` apart, press to press, on the mouse's clock. Each goes to
// whichever window is on screen once the click before it has done its work, as the window system
// sends it. The test's next click comes long after the last of these.
void quick_clicks(const QList<QPoint>& points, int gap_ms = 150);

// The same with a finger: a tap at each point, one right after the other. Touches carry the real
// time, so they come as close together as the work of each tap lets them.
void quick_taps(const QList<QPoint>& points);

// The top-level window on screen; null unless exactly one is.
QWidget* window_on_screen();

// A point of `widget` (in its window's coordinates), as near its centre as there is one, where a
// press reaches the widget and nothing in front of it; (-1, -1) where it is covered all over.
QPoint grip(const QWidget* widget);

// A point of the window, as near its centre as there is one, where `background` (a widget that
// fills the window) lies uncovered, so that a press there reaches it; (-1, -1) if there is none.
QPoint free_point(const QWidget* background);

// One tick of `timer`, handed to it directly. As long as a test does not spin the event loop, the
// real timer never fires on its own, so such ticks are all that moves.
void tick(QTimer* timer);

// Ticks the glide of `sprite` until it reports its arrival; false if it has not arrived within
// `limit` ticks.
bool tick_until_arrival(PicObject* sprite, int limit);

// Most suites listen to nothing: run by CTest with PT_TEST_MEDIA=off in their environment (see
// tests/CMakeLists.txt), the test kit switches the media back end off for the whole run as the
// application starts (Sound::set_media_off()), so that no player is given a sound and nothing
// waits for one to load. The suites that test sound itself run without that variable.

// The sound that the Sound of `player` was last asked for, whether or not the media back end is on
// and the player has been given it; empty once forget_sound() has forgotten it.
QUrl asked(const QMediaPlayer* player);

// The real media back end, for as long as it lives, in a suite that listens to nothing: for a test
// that watches what the player itself is given and does. Made before the players it is for.
class RealMedia
{
public:
    RealMedia();
    ~RealMedia();
    RealMedia(const RealMedia&) = delete;
    RealMedia& operator=(const RealMedia&) = delete;

private:
    const bool was_off;
};

// Lets a sound that is still loading, or still waiting to be given to the player, finish loading,
// in short waits (a wait for a condition would keep the event loop busy for as long as any 1 ms
// glide runs): Qt 6.4's Linux media back end holds the whole program for a second when a source
// is replaced, or the player deleted, while it still loads. Should the sound never load, the
// waiting ends after two seconds and only costs time. With the media back end off nothing loads,
// and this costs nothing.
void let_sound_load(QMediaPlayer* player);

// Lets the player's sound finish loading and then forgets it, the way its Sound lets go of a sound
// without keeping the game waiting: nothing is asked for any more, and the next sound asked for
// shows in asked() and in the player's source.
void forget_sound(QMediaPlayer* player);

// The hub's happy end counts its calls for the whole run, not for one hub: an ending that a test
// began (its first call takes the back button away) is brought to its end screen, so that the next
// ending counts from 0 again. Does nothing for a hub whose ending has not begun.
void finish_happy_end(Level_01* hub);

// The button among the children of `parent` whose style sheet shows `picture` (a resource path);
// null if there is none. The game's buttons carry no text, only their picture.
QPushButton* find_picture_button(const QWidget* parent, const QString& picture);

// A level as the shell makes it, sized for 1920x1080 and built but not shown, with the draws of
// `seed`: the constructor starts the generator from the clock, so the seed comes after it.
template <class Level>
std::unique_ptr<Level> make_level(unsigned seed)
{
    auto level = std::make_unique<Level>(nullptr);
    std::srand(seed);
    level->get_width(1920);
    level->get_height(1080);
    level->initial();
    return level;
}

// Shows the start screen and presses its start button, as a child does; the hub that opens, shown,
// or null if it does not.
Level_01* open_hub(MainWindow* shell);

// What the hub does when its own task is won: the giant vegetable comes out and level 2 is next.
void stand_in_for_hub_win(Level_01* hub);

// Plays from the start screen to level `number` (2 to 7) the way the shell routes it: the hub's
// win and then the win of every level before `number` are stood in for (each level closes itself
// and reports the next one). The level that opens, shown, or null if it does not.
QMainWindow* open_level_through_shell(MainWindow* shell, int number);

// True if one of the sprites placed right on `window` (not inside another sprite) stands exactly at
// `place` and shows there, as a figure of the hub's chain does once it has joined.
bool shows_figure(const QWidget* window, const QRect& place);

// Lets the sound of every player of every top-level window finish loading, as a test's clean-up
// does before the windows go.
void let_every_sound_load();

// Brings the glide of `sprite` to its end, whether or not the real timer has already done so
// while a test waited; false if it has not arrived within `limit` ticks.
bool finish_glide(PicObject* sprite, int limit = 5000);

// The position of `widget` in its parent's stack of child widgets: higher lies in front.
int stack_place(const QWidget* widget);

// The middle of region `region` (0..6, the portrait's order: headscarf, face, hair, basket,
// mushroom, dress, boots) as its colour layer `layer` paints it, the headscarf's at its left flap,
// in the window's coordinates: where a child lets go of the region's pencil.
QPoint painted_region_middle(const QWidget* layer, int region);

// The top-level window of class Window, such as a level screen that the shell has made; null if
// there is none.
template <class Window>
Window* find_top_level()
{
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (QWidget* widget : windows) {
        if (auto* found = qobject_cast<Window*>(widget))
            return found;
    }
    return nullptr;
}

// The top-level windows on screen now.
QList<QWidget*> visible_windows();

// Runs this test program again as a child process with `variable` set to `value` in its
// environment (the child's test reads it and plays the part asked for), and returns the lines it
// printed followed by "status N", or "crashed", or just "hung" when it did not end in two minutes.
QStringList run_self_as_child(const QString& variable, const QString& value);

// The child's side of run_self_as_child() for a test of how the game ends: starts the game and
// reports on its output, one line each, whether the music was playing before `end_game` is asked to
// end it, every change of the music player's state, and, from the process's exit handlers, whether
// the player had been deleted by then. "returned" means `end_game` did not end the process.
int end_game_as_child(int argc, char** argv, const std::function<void(MainWindow*)>& end_game);

} // namespace testkit

class Level_02;
class Level_03;
class Level_04;
class Level_05;
class Level_06;
class Level_07;

// Every level won by input as a child wins it: presses, moves and releases through the level's
// window at the places of its sprites. Some of what a child reads off the screen the levels keep
// to themselves (which pencil the granddaughter thinks of, which cell a piece belongs in, how far a
// tile is turned, which silhouette is the due picture's); each level names this struct a friend so
// that it may read those, and it changes nothing in them but through the window.
//
// The wins need no wall clock: after each move they only let the event loop start the move's sound
// and let that sound load, so that the next one replaces no loading stream. A level's celebration
// is left running on its own clock; celebrate() then drives that clock tick by tick until the level
// reports its win (and the shell, if it owns the level, has deleted it).
struct PlayByInput
{
    // While true, every sound that a move asks for is let go before it can start: a sound takes
    // tens of milliseconds to load, and each must have loaded before the next move may replace it.
    // The shell's music plays on.
    static bool silent;

    static bool win(Level_01* hub);
    static bool win(Level_02* shed);
    static bool win(Level_03* kitchen);
    static bool win(Level_04* portrait);
    static bool win(Level_05* yard);
    static bool win(Level_06* cards);
    static bool win(Level_07* path);

    // Each: true once the level has reported its win; false if its clock runs out of ticks first.
    static bool celebrate(Level_02* shed);
    static bool celebrate(Level_03* kitchen);
    static bool celebrate(Level_04* portrait);
    static bool celebrate(Level_05* yard);
    static bool celebrate(Level_06* cards);
    static bool celebrate(Level_07* path);

    // The hub's happy end driven by its own clock to the end screen; true once the end button
    // shows.
    static bool celebrate(Level_01* hub);

    // What a whole game shows the one who watches it, screen by screen.
    struct Watch
    {
        std::function<void(int number, QMainWindow* level)> level_open; // level 2..7 just opened
        std::function<void(int won)> hub_after_win; // the hub, on screen after level `won` (1..7)
        std::function<void()> end_screen;           // the end button shows
    };

    // One whole game on the start screen's shell: start, the hub's task, levels 2 to 7 each opened
    // with the hub's next button and won, the happy end and the end button, which leaves the start
    // screen on view. Returns an empty string, or the step that could not be taken, with the game
    // left where it stopped.
    static QString play_game(MainWindow* shell, const Watch& watch = {});
};

#endif // TESTKIT_H
