#ifndef LEVELKIT_H
#define LEVELKIT_H

#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

class PicObject;
class QAudioOutput;
class QLabel;
class QMainWindow;
class QMediaPlayer;
class QObject;
class QPushButton;
class QWidget;

// What every screen of the game builds the same way: the stretched background picture, the game's
// cursor, picture buttons, the sound player and the random draw. The screens keep the widgets as
// their own members; these functions only make them.
namespace levelkit {

// The value of a selection index while nothing is selected: no index of any level reaches it.
constexpr int no_selection = 100;

// The sounds of a right and of a wrong move, heard on every level.
extern const QString right_sound;
extern const QString wrong_sound;

// A size given as parts of the screen: W / across wide and H / down high, each division truncated.
struct ScreenPart
{
    int across;
    int down;
};
QSize size_of(ScreenPart part, int w, int h);

// The title of every window of the game.
QString title();

// What every level constructor does before anything else: names the window, gives it the whole
// screen (fill_primary_screen()) and starts the random generator from the clock, so two levels
// made within the same second draw the same numbers.
void init_level_window(QMainWindow* level);

// Gives `window` the whole primary screen, the geometry a full-screen window has. A window manager
// makes a full-screen window as big as the screen; in an X session without one, as on many kiosk
// machines, asking for full screen does nothing, and the window would open at its small default
// size in the corner. Every screen of the game calls this once, when it is made, before it is
// first shown.
void fill_primary_screen(QWidget* window);

// "border-image: url(<picture>);": stretches the picture over the whole widget, whatever its size.
QString border_image(const QString& picture);

// A label of `window` showing `picture` stretched over it, made the window's central widget and
// shown. The stretched picture is drawn once for each size of the label, not on every repaint.
QLabel* make_background(QMainWindow* window, const QString& picture);

// The game's cursor: the cursor picture at its own size, pointing with its top-left pixel.
void set_game_cursor(QWidget* window);

// A button without text showing `picture`, placed at `geometry` in its parent; not shown or hidden.
QPushButton* make_picture_button(QWidget* parent, const QString& picture, const QRect& geometry);

// The back button of a level, shown at the top-left corner, for a screen of width w and height h.
QPushButton* make_back_button(QWidget* level, int w, int h);

// A player owned by `owner` that plays through its own output, which has no parent and belongs to
// the caller, at `volume` (0.0 to 1.0). The output is muted while the game's sound is off.
void make_sound_player(QObject* owner, QMediaPlayer*& player, QAudioOutput*& output, float volume);

// Gives the player `url` to play later, without starting it; a sound asked for with play() and not
// yet started is forgotten.
void load_sound(QMediaPlayer* player, const QString& url);

// Plays the player's sound again from its beginning.
void replay(QMediaPlayer* player);

// Starts the sound of a player made with make_sound_player(), at once where it has loaded, or else
// as soon as it has. Started while it loads, a sound that then fails to load (as Qt 6.4's Linux
// media back end now and then does with a sound that is fine, on a busy machine) is left playing
// nothing, and stopping or replacing it then holds the whole game for a second. A sound that fails
// is loaded once more.
void start_once_loaded(QMediaPlayer* player);

// Gives the player the sound at `url` (a qrc URL) as a stream without end, the sound's bytes over
// and over, to play later. A player reading it never reaches the end of its sound and so never
// jumps back to its start: at every such jump Qt 6.4's Linux media back end falls silent for about
// a tenth of a second, and now and then for good, its clock counting on with nothing heard. Where
// the bytes meet again, an MP3 leaves only its own lead-in and padding, some 20 ms of quiet. For a
// player that plays only this sound; a sound that is missing is given as it is, to fail as any
// missing sound does.
void load_endless_sound(QMediaPlayer* player, const QString& url);

// Stops the player and lets go of its stream, so that it can then be deleted safely: the Linux
// media back end of Qt 6.4 can crash when it tears down a player that still holds a stream.
void release_stream(QMediaPlayer* player);

// What a level's destructor does with its player and output: both are deleted and their pointers
// set to null. A player whose sound still plays is silenced at once and deleted a moment later,
// once it can let go of its sound without keeping the game waiting.
void retire_sound(QMediaPlayer*& player, QAudioOutput*& output);
// How many players let go of by retire_sound() are still settling.
int retiring_sounds();

// Plays the sound at `url` (a qrc URL), cutting off whatever the player was playing. The sound
// starts as soon as the event loop runs again; of several asked for before that, the last plays.
// A sound that still plays is cut off at once but let go of a little later, when the player can do
// so without keeping the game waiting.
void play(QMediaPlayer* player, const QString& url);

// A random number from a to b, both included (a <= b): a + rand() mod (b - a + 1).
int rnd(int a, int b);

// Swaps every entry in turn with one drawn from the whole list (not only from the entries after
// it).
template <class T>
void shuffle(QList<T>& list)
{
    for (int i = 0; i < list.size(); ++i)
        list.swapItemsAt(i, rnd(0, static_cast<int>(list.size()) - 1));
}

// A sprite of `picture` in `parent`, `size` big; not shown or hidden.
PicObject* make_sprite(QWidget* parent, const QString& picture, QSize size);

// An animation of `picture` (a GIF) in `parent`, playing at `size` from its first frame; not shown
// or hidden.
PicObject* make_animation(QWidget* parent, const QString& picture, QSize size);

// The pointing hand that shows the first move: a shown sprite a level moves along that move, W/25
// by H/12 for a screen of width w and height h, or `size` big. Its fingertip is the picture's
// top-left corner. It only shows: a press on it goes to whatever lies under it, so a hand that
// lies on the very thing it points at does not keep the child from taking it, and the level ends
// the demonstration by its own rule.
PicObject* make_hand(QWidget* level, int w, int h);
PicObject* make_hand(QWidget* level, QSize size);

// Moves `sprite` so that its centre lies on `pointer` (its halves truncated, then the sums).
void centre_on(QWidget* sprite, QPointF pointer);

// Where centre_on() would put the top-left corner of `sprite` for `pointer`, without moving it.
QPoint corner_centred_on(const QWidget* sprite, QPointF pointer);

// Whenever a glide of `sprite` ends, puts it exactly on `place()`: the line glide stops short of
// its target, by up to a step along x and, on a steep line, by far more along y.
void land_on_arrival(PicObject* sprite, std::function<QPoint()> place);

// Deletes each object in turn, in the order given, and sets its pointer to null.
template <class... T>
void destroy(T*&... objects)
{
    ((delete objects, objects = nullptr), ...);
}

// True while a sound asked for with play() or load_sound() has not yet been given to the player.
bool sound_waiting(const QMediaPlayer* player);

// Turns every sound of the game off (true) or on again: the outputs of all players made with
// make_sound_player(), those made later included, are muted or not.
void set_sound_off(bool off);
bool sound_off();

// True while the machine has an output to play sound through. Where it has none, play(),
// load_sound() and replay() give the player its sound but never start it, so that nothing waits
// on a sound that cannot be heard.
bool sound_device();

} // namespace levelkit

#endif // LEVELKIT_H
