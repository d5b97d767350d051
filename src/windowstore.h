#ifndef WINDOWSTORE_H
#define WINDOWSTORE_H

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

// What keeps the game small in memory while it moves from screen to screen: the start screen stays
// hidden through the whole game and the hub through every level, and each window keeps a picture of
// itself for the screen (its backing store) as large as the screen.
namespace windowstore {

// Lets every window of the application give back the picture it keeps for the screen as soon as it
// is hidden. Shown again, the window paints itself anew in full, as any window does that comes
// back on screen.
//
// A moment after the game has moved to another screen (a window shown or hidden), it also lets go
// of the pictures that the screens built so far read and no longer need: every picture read from a
// file stays in Qt's pixmap cache until the cache is full, some 10 MB, while the sprites already
// hold what they show. A moment later, not at once, so the new screen is built and on screen first.
//
// Then it reads ahead, into the pixmap cache, the picture `read_ahead` names (none when it names
// none): the largest picture of the screen that is likely to come next, so that the screen opens
// without waiting for it. Read on the GUI thread: only a picture read there is found again by
// the style when a style sheet names it.
class HiddenWindowStore : public QObject
{
public:
    explicit HiddenWindowStore(QObject* parent = nullptr,
                               std::function<QString()> read_ahead = nullptr);
    ~HiddenWindowStore() override;

    // How long after the last window was shown or hidden the pictures are let go of.
    static constexpr int settle_ms = 500;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void settled();

    QTimer settle;
    std::function<QString()> read_ahead;
};

// Installs it on the application, for as long as `owner` lives.
void install(QObject* owner, std::function<QString()> read_ahead = nullptr);

// Lets Qt's pixmap cache hold `picture` at its file's size, as a style sheet's picture is read.
// The style reads a style sheet's picture for each look it prepares of a widget (one for each
// colour group of its palette among them), and the looks share one copy only when the picture is
// found in the cache: a background larger than the cache would otherwise be held twice, for as
// long as the widget has its style sheet. Room is left beside it for the small pictures read
// meanwhile, which would otherwise push it out.
void make_room_for(const QString& picture);

} // namespace windowstore

#endif // WINDOWSTORE_H
