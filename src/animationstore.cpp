#include "animationstore.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QHash>
#include <QImageReader>
#include <QMetaObject>
#include <QMovie>
#include <QResource>
#include <QThreadPool>

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

namespace {

// The file's bytes: a resource stored as it is (as the game's animations are, a GIF being
// compressed already) is read where it lies, without a copy.
QByteArray bytes_of(const QString& path)
{
    const QResource resource(path);
    if (resource.isValid() && resource.data()
        && resource.compressionAlgorithm() == QResource::NoCompression)
        return QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()),
                                       qsizetype(resource.size()));
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads a GIF's blocks: its header and screen, then extensions and images up to the trailer.
class GifBlocks
{
public:
    explicit GifBlocks(const QByteArray& gif)
        : bytes(gif)
    {
    }

    bool at_least(qsizetype count) const { return at + count <= bytes.size(); }
    int byte(qsizetype offset) const { return std::uint8_t(bytes[at + offset]); }
    int word(qsizetype offset) const { return byte(offset) | (byte(offset + 1) << 8); }
    // Skips a colour table announced by `flags`, if there is one.
    void skip_table(int flags)
    {
        if (flags & 0x80)
            at += 3 << ((flags & 7) + 1);
    }
    // Skips data sub-blocks up to and with their terminator; false if the file ends first.
    bool skip_sub_blocks()
    {
        while (at_least(1)) {
            const int length = byte(0);
            at += 1 + length;
            if (length == 0)
                return at <= bytes.size();
        }
        return false;
    }
    QByteArray since(qsizetype from) const { return bytes.mid(from, at - from); }

    const QByteArray& bytes;
    qsizetype at = 0;
};

// The stand-in of a GIF: its extensions (frame delays and disposal, the repeat count) as they
// are, every image replaced by one pixel of colour 0, on a screen of one pixel with a table of
// two colours. Counts the frames into `frames`.
QByteArray stand_in_for(const QByteArray& gif, int* frames, QSize* size)
{
    static const char screen[] = {'G',        'I', 'F', '8', '9', 'a', 1, 0, 1, 0,
                                  char(0x80), 0,   0,   0,   0,   0,   0, 0, 0};
    // One pixel of index 0 at minimum code size 2: the codes clear, 0, end in three bits each.
    static const char pixel[] = {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0};
    *frames = 0;
    GifBlocks gif_blocks(gif);
    if (!gif_blocks.at_least(13) || !gif.startsWith("GIF"))
        return QByteArray();
    *size = QSize(gif_blocks.word(6), gif_blocks.word(8));
    const int flags = gif_blocks.byte(10);
    gif_blocks.at = 13;
    gif_blocks.skip_table(flags);
    QByteArray out(screen, sizeof screen);
    while (gif_blocks.at_least(1)) {
        const qsizetype from = gif_blocks.at;
        const int kind = gif_blocks.byte(0);
        if (kind == 0x21 && gif_blocks.at_least(2)) {
            gif_blocks.at += 2;
            if (!gif_blocks.skip_sub_blocks())
                break;
            out += gif_blocks.since(from);
        } else if (kind == 0x2C && gif_blocks.at_least(11)) {
            const int image_flags = gif_blocks.byte(9);
            gif_blocks.at += 10;
            gif_blocks.skip_table(image_flags);
            gif_blocks.at += 1; // the minimum code size
            if (!gif_blocks.skip_sub_blocks())
                break;
            out += QByteArray(pixel, sizeof pixel);
            ++*frames;
        } else {
            break; // the trailer, or what a broken file has in its place
        }
    }
    return out + char(0x3B);
}

constexpr int band = 16;      // the changed rectangles: what changed in each band of 16 rows
constexpr int joined_gap = 6; // unchanged pixels between two changes that are stored with them
// Changes of one band closer than this along it share a rectangle: a few rectangles around the
// scattered changes of a frame cost a window less than one rectangle over all of them, which
// repaints every widget under it, and less than a rectangle for each change, each repainted on
// its own.
constexpr int joined_across = 16;

// A stretch of a row that changed.
struct Change
{
    int x, end, y;
};

// The rectangles around the changes of one band of rows: changes that lie within joined_across
// of each other along the band are joined.
void add_band_rectangles(std::vector<Change>& changes, QList<QRect>& rectangles)
{
    std::sort(changes.begin(), changes.end(),
              [](const Change& a, const Change& b) { return a.x < b.x; });
    size_t i = 0;
    while (i < changes.size()) {
        int left = changes[i].x, right = changes[i].end, top = changes[i].y, bottom = top;
        for (++i; i < changes.size() && changes[i].x <= right + joined_across; ++i) {
            right = std::max(right, changes[i].end);
            top = std::min(top, changes[i].y);
            bottom = std::max(bottom, changes[i].y);
        }
        rectangles.append(QRect(QPoint(left, top), QPoint(right - 1, bottom)));
    }
    changes.clear();
}

// The rows of the picture as shown that one rectangle spans at most. Qt's painting shares a fill
// of some hundred rows or more out over helper threads, which on this kind of frame costs more in
// waking them than it saves.
constexpr int shown_band = 88;
// What changed is repainted as one rectangle a band: each rectangle repaints every widget under
// it, which costs far more for itself than for the unchanged pixels a few rectangles take in as
// well. It is scaled again in rectangles around changes that lie within this many pixels of each
// other along the band: each one costs the painter about as much as scaling three thousand pixels.
constexpr int scaled_gap = 16;

// What the parts `reached` of the picture as shown cover, within each band of shown_band rows:
// the parts of a band closer than `gap` along it as one rectangle.
QList<QRect> coalesced(const QList<QRect>& reached, int gap)
{
    QList<QRect> parts;
    if (reached.isEmpty())
        return parts;
    int top = INT_MAX, bottom = INT_MIN;
    for (const QRect& r : reached) {
        top = std::min(top, r.top());
        bottom = std::max(bottom, r.bottom());
    }
    std::vector<QRect> in_band;
    for (int from = top - top % shown_band; from <= bottom; from += shown_band) {
        const QRect rows(0, from, INT_MAX / 2, shown_band);
        for (const QRect& r : reached) {
            const QRect in = r & rows;
            if (!in.isEmpty())
                in_band.push_back(in);
        }
        std::sort(in_band.begin(), in_band.end(),
                  [](const QRect& a, const QRect& b) { return a.left() < b.left(); });
        size_t i = 0;
        while (i < in_band.size()) {
            QRect covered = in_band[i];
            for (++i; i < in_band.size() && in_band[i].left() <= covered.right() + gap; ++i)
                covered |= in_band[i];
            parts.append(covered);
        }
        in_band.clear();
    }
    return parts;
}

// The one thread that stores the frames of every animation, one animation after the other, for
// the whole game. The frames it decodes are large and soon freed, and it keeps them all in one
// heap of its own: spread over the threads of a pool, each thread's heap would keep some of them.
QThreadPool& store_maker()
{
    static QThreadPool* maker = [] {
        auto* pool = new QThreadPool(QCoreApplication::instance());
        pool->setMaxThreadCount(1);
        pool->setExpiryTimeout(-1);
        return pool;
    }();
    return *maker;
}

// How many stores the helper is making or has yet to begin.
std::atomic<int>& making()
{
    static std::atomic<int> count{0};
    return count;
}

} // namespace

AnimationSource::AnimationSource(const QString& path, QObject* parent)
    : QFile(path, parent)
    , own(bytes_of(path))
    , served(own)
{
}

AnimationSource::~AnimationSource()
{
    close(); // here, as the file's own closing would look for a file engine it never had
}

void AnimationSource::serve(const QByteArray& bytes)
{
    served = bytes;
    at = 0;
}

bool AnimationSource::serves_file() const
{
    return served.constData() == own.constData();
}

bool AnimationSource::open(OpenMode mode)
{
    at = 0;
    return QIODevice::open(mode);
}

void AnimationSource::close()
{
    QIODevice::close();
}

bool AnimationSource::isSequential() const
{
    return false;
}

qint64 AnimationSource::size() const
{
    return served.size();
}

bool AnimationSource::seek(qint64 offset)
{
    if (offset < 0 || offset > served.size())
        return false;
    at = offset;
    return QIODevice::seek(offset);
}

bool AnimationSource::atEnd() const
{
    return pos() >= served.size();
}

qint64 AnimationSource::readData(char* data, qint64 most)
{
    const qint64 count = std::min(most, served.size() - at);
    std::memcpy(data, served.constData() + at, size_t(count));
    at += count;
    return count;
}

qint64 AnimationSource::readLineData(char* data, qint64 most)
{
    return QIODevice::readLineData(data, most);
}

qint64 AnimationSource::writeData(const char*, qint64)
{
    return -1;
}

std::shared_ptr<AnimationStore> AnimationStore::start(const QByteArray& gif)
{
    std::shared_ptr<AnimationStore> store(new AnimationStore);
    store->file = gif;
    int count = 0;
    store->standing_in = stand_in_for(gif, &count, &store->own_size);
    store->frames.resize(size_t(count));
    store->stored.reset(new std::atomic<bool>[size_t(count)]);
    for (int i = 0; i < count; ++i)
        store->stored[size_t(i)] = false;
    // The helper shares the store with its owner, so that an owner who lets go of it never waits
    // for the helper: the helper may still be decoding a frame, or storing another animation
    // first, for hundreds of milliseconds. The last of the two to let go deletes it.
    ++making();
    store_maker().start([store] {
        store->store_frames();
        --making();
    });
    return store;
}

AnimationStore::~AnimationStore() = default;

void AnimationStore::stop()
{
    cancelled = true;
}

int AnimationStore::storing()
{
    return making();
}

bool AnimationStore::has(int frame) const
{
    return frame >= 0 && frame < frame_count()
           && stored[size_t(frame)].load(std::memory_order_acquire);
}

// Two pictures of the animation's size serve every frame: the reader decodes each frame into the
// picture of the one before (as it composes it from that one), which is then copied to be
// compared with the next. No frame's picture is made and freed anew.
void AnimationStore::store_frames()
{
    if (cancelled)
        return;
    QBuffer buffer(&file); // made here, so that it lives on the helper's thread
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    QImage frame;
    QImage before;
    for (int i = 0; i < frame_count() && !cancelled; ++i) {
        if (!reader.read(&frame) || frame.size() != own_size)
            break;
        frame.convertTo(QImage::Format_ARGB32);
        store(i, frame, before);
        stored[size_t(i)].store(true, std::memory_order_release);
        tell_stored(i);
        if (before.isNull())
            before = QImage(own_size, QImage::Format_ARGB32);
        std::memcpy(before.bits(), frame.constBits(), size_t(frame.sizeInBytes()));
    }
}

// The runs of pixels of `frame` that differ from `before` (a transparent picture when null), as
// palette indices when their colours fit the palette.
void AnimationStore::store(int index, const QImage& frame, const QImage& before)
{
    Frame& stored_frame = frames[size_t(index)];
    std::vector<QRgb> colours;
    std::vector<Change> changes; // of the band of rows being stored
    for (int y = 0; y < own_size.height(); ++y) {
        const auto* now = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
        const auto* was =
            before.isNull() ? nullptr : reinterpret_cast<const QRgb*>(before.constScanLine(y));
        auto differs = [&](int x) { return now[x] != (was ? was[x] : 0u); };
        for (int x = 0; x < own_size.width();) {
            if (!differs(x)) {
                ++x;
                continue;
            }
            int end = x + 1; // one past the last pixel of the run
            for (int next = end; next < own_size.width() && next < end + joined_gap; ++next) {
                if (differs(next))
                    end = next + 1;
            }
            stored_frame.runs.push_back(
                {std::uint16_t(x), std::uint16_t(y), std::uint16_t(end - x)});
            for (int p = x; p < end; ++p)
                colours.push_back(qPremultiply(now[p]));
            changes.push_back({x, end, y});
            x = end;
        }
        if (y % band == band - 1 || y == own_size.height() - 1)
            add_band_rectangles(changes, stored_frame.changed);
    }

    QHash<QRgb, int> known;
    for (int i = 0; i < palette_size; ++i)
        known.insert(palette[size_t(i)], i);
    std::vector<std::uint8_t> indices;
    indices.reserve(colours.size());
    for (QRgb colour : colours) {
        auto found = known.constFind(colour);
        if (found == known.constEnd()) {
            if (palette_size == int(palette.size())) {
                stored_frame.colours = std::move(colours); // too many colours: kept as they are
                stored_frame.runs.shrink_to_fit();
                return;
            }
            palette[size_t(palette_size)] = colour;
            found = known.insert(colour, palette_size++);
        }
        indices.push_back(std::uint8_t(*found));
    }
    stored_frame.indices = std::move(indices);
    stored_frame.runs.shrink_to_fit();
}

void AnimationStore::apply(int frame, QImage& canvas, QList<QRect>& changed) const
{
    const Frame& f = frames[size_t(frame)];
    const bool wide = !f.colours.empty();
    size_t next = 0;
    for (const Run& run : f.runs) {
        auto* line = reinterpret_cast<QRgb*>(canvas.scanLine(run.y)) + run.x;
        if (wide) {
            std::copy_n(f.colours.data() + next, run.length, line);
        } else {
            for (int p = 0; p < run.length; ++p)
                line[p] = palette[f.indices[next + size_t(p)]];
        }
        next += run.length;
    }
    changed += f.changed;
}

void AnimationStore::call_when_stored(int frame, QObject* context,
                                      std::function<void()> stored_call)
{
    std::lock_guard<std::mutex> lock(waiting_lock);
    if (has(frame)) { // stored since the caller looked
        QMetaObject::invokeMethod(context, std::move(stored_call), Qt::QueuedConnection);
        return;
    }
    awaited = frame;
    awaiting = context;
    on_stored = std::move(stored_call);
}

void AnimationStore::forget(QObject* context)
{
    std::lock_guard<std::mutex> lock(waiting_lock);
    if (awaiting == context) {
        awaiting = nullptr;
        on_stored = nullptr;
        awaited = -1;
    }
}

// Under the lock, so that the context cannot be deleted between the look and the call being
// queued: once queued, a call to a deleted context is dropped with it.
void AnimationStore::tell_stored(int index)
{
    std::lock_guard<std::mutex> lock(waiting_lock);
    if (!awaiting || index < awaited)
        return;
    QMetaObject::invokeMethod(awaiting, std::move(on_stored), Qt::QueuedConnection);
    awaiting = nullptr;
    on_stored = nullptr;
    awaited = -1;
}

qint64 AnimationStore::stored_bytes() const
{
    qint64 bytes = 0;
    for (const Frame& f : frames) {
        bytes += qint64(f.runs.size() * sizeof(Run) + f.indices.size() + f.colours.size() * 4
                        + size_t(f.changed.size()) * sizeof(QRect));
    }
    return bytes;
}

StoredAnimation::StoredAnimation(QMovie* movie, std::function<void(const QRegion&)> changed,
                                 QObject* parent)
    : QObject(parent)
    , movie(movie)
    , source(new AnimationSource(movie->fileName(), this))
    , frames(AnimationStore::start(source->file()))
    , changed(std::move(changed))
{
    source->serve(frames->stand_in());
    // Kept, the stand-in's frames of one pixel each are played again without reading it again:
    // a player that reads its file anew for each pass would open the file by its name.
    movie->setCacheMode(QMovie::CacheAll);
    movie->setDevice(source);
    connect(movie, &QMovie::frameChanged, this, &StoredAnimation::show);
}

StoredAnimation::~StoredAnimation()
{
    frames->stop();
    frames->forget(this);
    if (movie) { // reading its file again, decoding each frame as it comes
        movie->setCacheMode(QMovie::CacheNone);
        movie->setFileName(source->fileName());
    }
}

// Brings the picture to `frame` through every frame between: each is stored as what changed from
// the one before. A frame not stored yet is shown as soon as it is. The picture as shown follows
// it where it changed.
void StoredAnimation::show(int frame)
{
    QList<QRect> rectangles;
    if (frame <= shown || picture.isNull()) {
        if (!frames->has(0)) {
            frames->call_when_stored(0, this, [this] { show(movie->currentFrameNumber()); });
            return;
        }
        picture = QImage(frames->size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        shown = -1;
        rectangles.append(picture.rect());
    }
    while (shown < frame) {
        if (!frames->has(shown + 1)) {
            frames->call_when_stored(shown + 1, this,
                                     [this] { show(movie->currentFrameNumber()); });
            break;
        }
        frames->apply(++shown, picture, rectangles);
    }
    if (rectangles.isEmpty())
        return;
    if (scaled.isNull()) {
        changed(QRegion()); // not shown yet: all of it is to be painted
        return;
    }
    QList<QRect> reached;
    reached.reserve(rectangles.size());
    for (const QRect& r : std::as_const(rectangles))
        reached.append(scaler.reach(r));
    // Scaled again close around what changed, and repainted as one rectangle a band.
    for (const QRect& part : coalesced(reached, scaled_gap))
        scaler.scale(picture, scaled, part);
    QRegion repainted;
    for (const QRect& part : coalesced(reached, INT_MAX / 4))
        repainted += part;
    changed(repainted);
}

const QImage& StoredAnimation::shown_at(QSize size)
{
    if (picture.isNull() || size.isEmpty()) {
        static const QImage none;
        return none;
    }
    if (scaled.size() != size || scaler.from() != picture.size()) {
        scaled = QImage(size, QImage::Format_ARGB32_Premultiplied);
        scaler = SmoothScaler(picture.size(), size);
        scaler.scale(picture, scaled, scaled.rect());
    }
    return scaled;
}
