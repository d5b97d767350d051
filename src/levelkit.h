#ifndef LEVELKIT_H
#define LEVELKIT_H

#include <QRect>
#include <QString>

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

// The title of every window of the game.
QString title();

// What every level constructor does before anything else: names the window and starts the random
// generator from the clock, so two levels made within the same second draw the same numbers.
void init_level_window(QMainWindow* level);

// "border-image: url(<picture>);": stretches the picture over the whole widget, whatever its size.
QString border_image(const QString& picture);

// A label of `window` showing `picture` stretched over it, made the window's central widget and
// shown.
QLabel* make_background(QMainWindow* window, const QString& picture);

// The game's cursor: the cursor picture at its own size, pointing with its top-left pixel.
void set_game_cursor(QWidget* window);

// A button without text showing `picture`, placed at `geometry` in its parent; not shown or hidden.
QPushButton* make_picture_button(QWidget* parent, const QString& picture, const QRect& geometry);

// The back button of a level, shown at the top-left corner, for a screen of width w and height h.
QPushButton* make_back_button(QWidget* level, int w, int h);

// A player owned by `owner` that plays through its own output, which has no parent and belongs to
// the caller, at `volume` (0.0 to 1.0).
void make_sound_player(QObject* owner, QMediaPlayer*& player, QAudioOutput*& output, float volume);

// Stops the player and lets go of its stream, so that it can then be deleted safely: the Linux
// media back end of Qt 6.4 can crash when it tears down a player that still holds a stream.
void release_stream(QMediaPlayer* player);

// Plays the sound at `url` (a qrc URL), cutting off whatever the player was playing. The sound
// starts as soon as the event loop runs again; of several asked for before that, the last plays.
void play(QMediaPlayer* player, const QString& url);

// A random number from a to b, both included (a <= b): a + rand() mod (b - a + 1).
int rnd(int a, int b);

// Deletes each object in turn, in the order given, and sets its pointer to null.
template <class... T>
void destroy(T*&... objects)
{
    ((delete objects, objects = nullptr), ...);
}

} // namespace levelkit

#endif // LEVELKIT_H
