#include "windowstore.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace windowstore {

namespace {

// The smallest store a platform makes without complaint; the window's next paint gives it the
// window's size again.
const QSize released_size(1, 1);

} // namespace

HiddenWindowStore::HiddenWindowStore(QObject* parent)
    : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

HiddenWindowStore::~HiddenWindowStore()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

bool HiddenWindowStore::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Hide || !watched->isWidgetType())
        return false;
    auto* window = static_cast<QWidget*>(watched);
    if (!window->isWindow() || window->isVisible())
        return false;
    if (QBackingStore* store = window->backingStore())
        store->resize(released_size);
    return false;
}

void install(QObject* owner)
{
    new HiddenWindowStore(owner);
}

} // namespace windowstore
