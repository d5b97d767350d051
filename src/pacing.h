#ifndef PACING_H
#define PACING_H

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QLabel;
class QWidget;

// What keeps the game light on old computers without a graphics card, for every window at once:
// windows repaint no more often than a screen shows frames, and animations that nobody can see
// decode no frames.
namespace pacing {

// Lets every window of the application repaint at most once in each frame slot, 60 a second.
// The glides keep their own ticks: a sprite moved three times within one slot has its three
// moves painted together in the slot's one repaint, which is all a screen can show anyway. A
// window that has not repainted for a whole slot repaints at once, so a single change (a press,
// a sound-less click) shows without delay.
class FramePacer : public QObject
{
public:
    explicit FramePacer(QObject* parent = nullptr);
    ~FramePacer() override;

    static constexpr qint64 frame_slot_ns = 1000000000 / 60;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Slot
    {
        QPointer<QWidget> window;
        qint64 last_repaint = -frame_slot_ns;
        bool waiting = false;
    };

    void repaint_waiting();
    void wake_at_next_slot();

    QHash<QWidget*, Slot> windows;
    QElapsedTimer clock;
    QTimer wake;
    bool repainting = false;
};

// Pauses the animation of a label that is hidden, or whose window is hidden, and lets it play on
// from the same frame once the label is on screen again. Labels of a window that has never been
// shown are left alone: nothing of such a window is out of sight yet, only not yet built up.
class AnimationSleeper : public QObject
{
public:
    explicit AnimationSleeper(QObject* parent = nullptr);
    ~AnimationSleeper() override;

    // Puts the label's animation to sleep if the label cannot be seen; for an animation started
    // behind a hidden label or in a hidden window.
    static void sleep_if_unseen(QLabel* label);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Installs both on the application, for as long as `owner` lives.
void install(QObject* owner);

} // namespace pacing

#endif // PACING_H
