#ifndef WINDOWSTORE_H
#define WINDOWSTORE_H

#include <QObject>

// What keeps the game small in memory while it moves from screen to screen: the start screen stays
// hidden through the whole game and the hub through every level, and each window keeps a picture of
// itself for the screen (its backing store) as large as the screen.
namespace windowstore {

// Lets every window of the application give back the picture it keeps for the screen as soon as it
// is hidden. Shown again, the window paints itself anew in full, as any window does that comes
// back on screen.
class HiddenWindowStore : public QObject
{
public:
    explicit HiddenWindowStore(QObject* parent = nullptr);
    ~HiddenWindowStore() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Installs it on the application, for as long as `owner` lives.
void install(QObject* owner);

} // namespace windowstore

#endif // WINDOWSTORE_H
