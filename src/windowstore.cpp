#include "windowstore.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QEvent>
#include <QImageReader>
#include <QPixmap>
#include <QPixmapCache>
#include <QWidget>

#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace windowstore {

namespace {

// The smallest store a platform makes without complaint; the window's next paint gives it the
// window's size again.
const QSize released_size(1, 1);

// Empties the pixmap cache, and gives the memory freed with it and with the screens before back to
// the system. The GNU C library keeps freed memory for later use rather than give it back, more of
// it the larger the blocks freed before (a screen's pictures are blocks of megabytes), and gives
// it back only when asked; other C libraries give large blocks back as they are freed.
void let_go_of_read_pictures()
{
    QPixmapCache::clear();
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace

HiddenWindowStore::HiddenWindowStore(QObject* parent, std::function<QString()> read_ahead)
    : QObject(parent)
    , read_ahead(std::move(read_ahead))
{
    QCoreApplication::instance()->installEventFilter(this);
    settle.setSingleShot(true);
    settle.setInterval(settle_ms);
    connect(&settle, &QTimer::timeout, this, &HiddenWindowStore::settled);
}

void HiddenWindowStore::settled()
{
    let_go_of_read_pictures();
    const QString ahead = read_ahead ? read_ahead() : QString();
    if (ahead.isEmpty())
        return;
    make_room_for(ahead);
    QPixmap{ahead}; // stays in the cache until the next change of screen has settled
}

HiddenWindowStore::~HiddenWindowStore()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

bool HiddenWindowStore::eventFilter(QObject* watched, QEvent* event)
{
    const bool shown = event->type() == QEvent::Show;
    if ((!shown && event->type() != QEvent::Hide) || !watched->isWidgetType())
        return false;
    auto* window = static_cast<QWidget*>(watched);
    if (!window->isWindow())
        return false;
    settle.start(); // from the last change of screen on
    if (shown || window->isVisible())
        return false;
    if (QBackingStore* store = window->backingStore())
        store->resize(released_size);
    return false;
}

void install(QObject* owner, std::function<QString()> read_ahead)
{
    new HiddenWindowStore(owner, std::move(read_ahead));
}

void make_room_for(const QString& picture)
{
    const QSize size = QImageReader(picture).size(); // read from the file's header alone
    constexpr qint64 bytes_a_pixel = 4;
    constexpr qint64 beside_kib = 10 * 1024; // what the cache holds at first
    const qint64 kib = qint64(size.width()) * size.height() * bytes_a_pixel / 1024 + beside_kib;
    if (kib > QPixmapCache::cacheLimit())
        QPixmapCache::setCacheLimit(int(kib));
}

} // namespace windowstore
