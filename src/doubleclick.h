#ifndef DOUBLECLICK_H
#define DOUBLECLICK_H

#include <QObject>
#include <QPointer>
#include <QRect>

class QInputDevice;
class QMouseEvent;
class QWindow;

// Small children double-click everything. The start button and every back button share one place,
// so the second click of a double click on the hub's back button would start a level on the start
// screen it opened, and one on a level's back button would leave the hub it opened for the start
// screen. This keeps the second click of a double click off the screen its first click opened.
namespace doubleclick {

// Lets go of a press, and of the moves and the release that follow it, when it is the second click
// of a double click that lands on another window than its first click did: it comes from the same
// mouse or finger as the press before it, within the system's double-click time and distance of
// that press: what the system itself takes for a double click. Everything else goes through: a tap
// elsewhere on the new screen, however quick, a press on the same place once the double-click time
// is over, and a double click within one screen. A child who goes on clicking in quick succession
// on one place has every further click let go too, until the clicking pauses.
class DoubleClickGuard : public QObject
{
public:
    explicit DoubleClickGuard(QObject* parent = nullptr);
    ~DoubleClickGuard() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool second_click_elsewhere(const QWindow* window, const QMouseEvent* press) const;
    void remember(QWindow* window, const QMouseEvent* press);

    // The last press that acted, as the window system handed it to its window.
    QPointer<QWindow> window;
    const QInputDevice* device = nullptr; // compared, never used
    quint64 time = 0;                     // or that of the last press let go after it
    QRect place;                          // in screen coordinates
    bool letting_go = false;              // the press let go is still held down
};

// Installs it on the application, for as long as `owner` lives.
void install(QObject* owner);

} // namespace doubleclick

#endif // DOUBLECLICK_H
