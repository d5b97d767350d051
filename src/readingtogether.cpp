#include "readingtogether.h"

#include "picobject.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QSemaphore>
#include <QSize>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <numeric>
#include <utility>
#include <vector>

namespace {

// How many ReadingTogether live now.
int reading_together = 0;

// The work left for the GUI thread to do while the pictures are read, each for its object.
struct Meanwhile
{
    QPointer<QObject> object;
    std::function<void()> work;
};
QList<Meanwhile>& meanwhile_work()
{
    static QList<Meanwhile> work;
    return work;
}

void do_meanwhile_work()
{
    const QList<Meanwhile> work = std::exchange(meanwhile_work(), {});
    for (const Meanwhile& w : work) {
        if (w.object)
            w.work();
    }
}

// The helpers that read pictures beside the GUI thread. Reading the files is what takes most of
// the time a screen needs to open (inflating the pictures' pixels), and the pictures of a screen
// are many. The helpers are all started at once, each held until all are there, and stay for the
// whole game: the same threads serve every screen, each with its own small heap for the readers'
// bookkeeping, instead of new threads making new heaps as the pool sees fit. (Waiting for a pool
// with waitForDone() would end its threads, so the tasks say themselves when they are done.)
constexpr int most_helpers = 7;

// Starts `task` on `count` threads of `readers`. Each of them releases the semaphore returned
// once it has run the task: acquiring it `count` times waits for all of them.
std::shared_ptr<QSemaphore> start_on_helpers(QThreadPool& readers, int count,
                                             std::function<void()> task)
{
    // Shared with the tasks, which may still be leaving the semaphore when the caller goes on.
    auto done = std::make_shared<QSemaphore>();
    for (int h = 0; h < count; ++h) {
        readers.start([task, done] {
            task();
            done->release();
        });
    }
    return done;
}

void start_every_helper(QThreadPool& readers)
{
    const int helpers = readers.maxThreadCount();
    QSemaphore arrived;
    // Each task takes all arrivals, and gives them back, only once every helper has arrived: until
    // then each holds a thread of its own.
    start_on_helpers(readers, helpers, [&arrived, helpers] {
        arrived.release();
        arrived.acquire(helpers);
        arrived.release(helpers);
    })->acquire(helpers);
}

QThreadPool& picture_readers()
{
    static QThreadPool* pool = [] {
        auto* readers = new QThreadPool(QCoreApplication::instance());
        readers->setExpiryTimeout(-1);
        readers->setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, most_helpers));
        start_every_helper(*readers);
        return readers;
    }();
    return *pool;
}

// An image of the size and pixel format the file's reader will make, so that the reader fills it
// in: its pixels are then held on the GUI thread's heap, as a picture read there would be. Null
// where the reader cannot tell (the reader then makes its own).
QImage blank_for(const QString& path)
{
    QImageReader reader(path);
    const QSize size = reader.size();
    const QImage::Format format = reader.imageFormat();
    if (!size.isValid() || format == QImage::Format_Invalid)
        return QImage();
    return QImage(size, format);
}

// The pixel format a pixmap with transparency is painted from on this screen.
QImage::Format pixmap_alpha_format()
{
    QPixmap probe(1, 1);
    probe.fill(Qt::transparent);
    return probe.toImage().format();
}

// Reads the file into `picture` (null if it cannot be read, as QPixmap::load() leaves it), and
// when pixmaps with transparency are premultiplied, premultiplies it in place as making the pixmap
// would: a picture without any transparent pixel stays the same, and is shown opaque all the same.
void read_into(const QString& path, QImage& picture, QImage::Format alpha_format)
{
    QImageReader reader(path);
    if (!reader.read(&picture)) {
        picture = QImage();
        return;
    }
    if (picture.format() == QImage::Format_ARGB32
        && alpha_format == QImage::Format_ARGB32_Premultiplied)
        picture.convertTo(alpha_format);
}

} // namespace

namespace readingtogether {

bool active()
{
    return reading_together > 0;
}

void read_side_by_side(const QStringList& paths, const std::function<void(qsizetype, QImage)>& take)
{
    const size_t count = static_cast<size_t>(paths.size());
    // Plain vectors: the threads share them, each touching only its own entries.
    std::vector<QImage> pictures;
    for (const QString& path : paths)
        pictures.push_back(blank_for(path));
    // The largest first: none of them is then left to be read alone at the end.
    std::vector<size_t> order(count);
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return pictures[a].sizeInBytes() > pictures[b].sizeInBytes();
    });
    const QImage::Format alpha_format = pixmap_alpha_format();
    std::atomic<size_t> next{0};
    std::vector<QAtomicInt> read(count);
    QSemaphore one_read;
    auto read_one = [&] {
        const size_t k = next++;
        if (k >= count)
            return false;
        const size_t i = order[k];
        read_into(paths[qsizetype(i)], pictures[i], alpha_format);
        read[i].storeRelease(1);
        one_read.release();
        return true;
    };
    QThreadPool& readers = picture_readers();
    const int helpers = int(std::min(count, size_t(readers.maxThreadCount())));
    const std::shared_ptr<QSemaphore> helpers_done = start_on_helpers(readers, helpers, [&] {
        while (read_one()) {
        }
    });
    do_meanwhile_work();
    std::vector<bool> taken(count, false);
    for (size_t left = count; left > 0;) {
        bool took = false;
        for (size_t i = 0; i < count; ++i) {
            if (!taken[i] && read[i].loadAcquire()) {
                taken[i] = true;
                take(qsizetype(i), std::move(pictures[i]));
                --left;
                took = true;
            }
        }
        // Nothing read since the last look: the GUI thread reads one itself, or waits for one.
        if (!took && !read_one())
            one_read.acquire();
    }
    helpers_done->acquire(helpers);
}

} // namespace readingtogether

PicObject::ReadingTogether::ReadingTogether()
{
    ++reading_together;
}

void PicObject::ReadingTogether::meanwhile(QObject* object, std::function<void()> work)
{
    if (reading_together == 0)
        work();
    else
        meanwhile_work().append({object, std::move(work)});
}

PicObject::ReadingTogether::~ReadingTogether()
{
    if (--reading_together == 0)
        read_awaited_pictures();
}
