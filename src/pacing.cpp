#include "pacing.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QMovie>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace pacing {

namespace {

bool is_window(QObject* object)
{
    return object->isWidgetType() && static_cast<QWidget*>(object)->isWindow();
}

} // namespace

FramePacer::FramePacer(QObject* parent)
    : QObject(parent)
{
    clock.start();
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    connect(&wake, &QTimer::timeout, this, &FramePacer::repaint_waiting);
    QCoreApplication::instance()->installEventFilter(this);
}

FramePacer::~FramePacer()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

// A window asks for a repaint with one update request and asks no more until it has repainted:
// what changes meanwhile is gathered into that one repaint. A request held back here is sent
// again at the window's next slot.
bool FramePacer::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::UpdateRequest || repainting || !is_window(watched))
        return false;
    auto* window = static_cast<QWidget*>(watched);
    Slot& slot = windows[window];
    const qint64 now = clock.nsecsElapsed();
    if (slot.window != window) // first seen, or a new window where a deleted one was
        slot = Slot{window};
    if (!slot.waiting && now - slot.last_repaint >= frame_slot_ns) {
        slot.last_repaint = now;
        return false;
    }
    slot.waiting = true;
    wake_at_next_slot();
    return true;
}

void FramePacer::repaint_waiting()
{
    const qint64 now = clock.nsecsElapsed();
    for (auto it = windows.begin(); it != windows.end();) {
        Slot& slot = it.value();
        if (!slot.window) {
            it = windows.erase(it); // the window is gone
            continue;
        }
        if (slot.waiting && now - slot.last_repaint >= frame_slot_ns) {
            slot.waiting = false;
            slot.last_repaint = now;
            QEvent request(QEvent::UpdateRequest);
            repainting = true;
            QCoreApplication::sendEvent(slot.window, &request);
            repainting = false;
        }
        ++it;
    }
    wake_at_next_slot();
}

void FramePacer::wake_at_next_slot()
{
    qint64 next = -1;
    for (const Slot& slot : std::as_const(windows)) {
        if (slot.waiting && slot.window) {
            const qint64 due = slot.last_repaint + frame_slot_ns;
            next = next < 0 ? due : std::min(next, due);
        }
    }
    if (next < 0)
        return;
    const qint64 now = clock.nsecsElapsed();
    const int ms = int(std::max<qint64>(0, (next - now + 999999) / 1000000));
    if (!wake.isActive() || wake.remainingTime() > ms)
        wake.start(ms);
}

namespace {

// Marks an animation that was paused because its label went out of sight, so that only such an
// animation is woken when the label is shown, never one a level stopped on purpose.
const char asleep[] = "pacing_asleep";

// Only a live sleeper wakes what it put to sleep; without one (a level screen on its own, as in a
// test) nothing may be put to sleep, or it would never wake.
int live_sleepers = 0;

void sleep(QLabel* label)
{
    QMovie* movie = label->movie();
    if (!movie || movie->state() != QMovie::Running)
        return;
    movie->setPaused(true);
    label->setProperty(asleep, true);
}

void wake_up(QLabel* label)
{
    if (!label->property(asleep).toBool())
        return;
    label->setProperty(asleep, QVariant());
    QMovie* movie = label->movie();
    if (movie && movie->state() == QMovie::Paused)
        movie->setPaused(false);
}

// The labels of a window that is being shown but stay hidden in it, for instance an end screen
// that waits for its moment, never received a hide event: they go to sleep here.
void sleep_hidden_labels(QWidget* window)
{
    const QList<QLabel*> labels = window->findChildren<QLabel*>();
    for (QLabel* label : labels) {
        if (label->movie() && !label->isVisibleTo(window))
            sleep(label);
    }
}

} // namespace

AnimationSleeper::AnimationSleeper(QObject* parent)
    : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
    ++live_sleepers;
}

AnimationSleeper::~AnimationSleeper()
{
    QCoreApplication::instance()->removeEventFilter(this);
    --live_sleepers;
}

void AnimationSleeper::sleep_if_unseen(QLabel* label)
{
    if (live_sleepers == 0)
        return;
    const QWidget* window = label->window();
    if (window->testAttribute(Qt::WA_WState_Created) && !label->isVisible())
        sleep(label);
}

// A widget that is hidden, or whose window is hidden, receives a hide event (if it was on
// screen); one that comes on screen again, by itself or with its window, a show event.
bool AnimationSleeper::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::Show && type != QEvent::Hide) || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (type == QEvent::Show && widget->isWindow())
        sleep_hidden_labels(widget);
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        if (type == QEvent::Hide)
            sleep(label);
        else
            wake_up(label);
    }
    return false;
}

void install(QObject* owner)
{
    new FramePacer(owner);
    new AnimationSleeper(owner);
}

} // namespace pacing
