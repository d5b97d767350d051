#include "doubleclick.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputDevice>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWindow>

namespace doubleclick {

namespace {

// How far apart the two clicks of a double click may lie for the system: a finger's two taps lie
// further apart than a mouse's two clicks.
int double_click_distance(const QMouseEvent* press)
{
    const QStyleHints* hints = QGuiApplication::styleHints();
    const QInputDevice* device = press->device();
    const bool touch = device && device->type() == QInputDevice::DeviceType::TouchScreen;
    return touch ? hints->touchDoubleTapDistance() : hints->mouseDoubleClickDistance();
}

// Where a second click counts as a click on the same place as `press`, on the screen: within the
// system's double-click distance of it.
QRect place_of(const QMouseEvent* press)
{
    const QPoint at = press->globalPosition().toPoint();
    const int reach = double_click_distance(press);
    return QRect(at, at).adjusted(-reach, -reach, reach, reach);
}

} // namespace

DoubleClickGuard::DoubleClickGuard(QObject* parent)
    : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

DoubleClickGuard::~DoubleClickGuard()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

// Mouse events are looked at as the window system hands them to a window, before the window finds
// the widget under the pointer: a press let go there reaches no widget at all. A finger's touches
// come this way too, as the presses, moves and releases that Qt makes of them.
bool DoubleClickGuard::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick
        && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    if (!watched->isWindowType())
        return false;
    auto* window = static_cast<QWindow*>(watched);
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    if (type == QEvent::MouseButtonPress) {
        letting_go = second_click_elsewhere(window, mouse);
        if (letting_go)
            time = mouse->timestamp(); // a third quick click on the place follows from here
        else
            remember(window, mouse);
        return letting_go;
    }
    if (!letting_go || mouse->buttons() == Qt::NoButton) {
        // The release that lifts the last button of the press let go is the last thing let go.
        const bool last = letting_go && type == QEvent::MouseButtonRelease;
        letting_go = false;
        return last;
    }
    return true;
}

bool DoubleClickGuard::second_click_elsewhere(const QWindow* window, const QMouseEvent* press) const
{
    if (!this->window || window == this->window || press->device() != device)
        return false;
    const quint64 interval = quint64(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    const quint64 now = press->timestamp();
    return now >= time && now - time < interval
           && place.contains(press->globalPosition().toPoint());
}

void DoubleClickGuard::remember(QWindow* window, const QMouseEvent* press)
{
    this->window = window;
    device = press->device();
    time = press->timestamp();
    place = place_of(press);
}

void install(QObject* owner)
{
    new DoubleClickGuard(owner);
}

} // namespace doubleclick
