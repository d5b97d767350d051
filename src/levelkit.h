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
class QLabel;
class QMainWindow;
class QObject;
class QPushButton;
class QWidget;

// What every screen of the game builds the same way: the stretched background picture, the game's
// cursor, picture buttons and the random draw; their sound players are made by Sound (sound.h).
// The screens keep the widgets as their own members; these functions only make them.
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
// While its window is hidden the label has no style sheet, and holds no picture; shown again, it
// has the same style sheet as before.
QLabel* make_background(QMainWindow* window, const QString& picture);

// The game's cursor: the cursor picture at its own size, pointing with its top-left pixel.
void set_game_cursor(QWidget* window);

// A button without text showing `picture`, placed at `geometry` in its parent; not shown or hidden.
QPushButton* make_picture_button(QWidget* parent, const QString& picture, const QRect& geometry);

// The back button of a level, shown at the top-left corner, for a screen of width w and height h.
QPushButton* make_back_button(QWidget* level, int w, int h);
// Where the back button lies on a screen of width w and height h.
QRect back_button_place(int w, int h);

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

// Turns every sound of the game off (true) or on again, as the parent's key does: the switch
// itself is kept with the players, in Sound (sound.h).
void set_sound_off(bool off);
bool sound_off();

} // namespace levelkit

#endif // LEVELKIT_H
