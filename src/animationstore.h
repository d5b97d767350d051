#ifndef ANIMATIONSTORE_H
#define ANIMATIONSTORE_H

#include "smoothscale.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QSize>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QMovie;

// What an animation's player reads: a file the player knows by the animation's own name (its
// fileName() is the animation's path), whose bytes are the file's (read in place when the file is
// a resource stored as it is) or, once the sprite plays the animation from its store, the store's
// stand-in. Every reader the player makes from then on, also when it starts the animation again
// after its last frame, reads what is served.
class AnimationSource : public QFile
{
public:
    explicit AnimationSource(const QString& path, QObject* parent = nullptr);
    ~AnimationSource() override;

    const QByteArray& file() const { return own; }
    // What the player's next reader reads.
    void serve(const QByteArray& bytes);
    bool serves_file() const;

    bool open(OpenMode mode) override;
    void close() override;
    bool isSequential() const override;
    qint64 size() const override;
    bool seek(qint64 offset) override;
    bool atEnd() const override;

protected:
    qint64 readData(char* data, qint64 most) override;
    qint64 readLineData(char* data, qint64 most) override;
    qint64 writeData(const char* data, qint64 length) override;

private:
    QByteArray own;
    QByteArray served;
    qint64 at = 0;
};

// The frames of a GIF animation kept compactly: each frame as the runs of pixels that differ from
// the frame before it (the first: from a transparent picture), as indices into one palette of at
// most 256 colours (or, for a frame whose colours do not fit it, as colours), together with the
// rectangles of the picture that changed. The confetti over a whole window (98 frames of 1280 x
// 720) takes a few MiB this way, where its frames as pictures take 345. The frames are decoded
// once, by Qt's reader as the player would decode them, on a helper thread that starts when the
// store is made and stores them in order; a frame can be shown once it is stored.
class AnimationStore
{
public:
    // Starts storing the frames of `gif`. The store must be stopped before it is let go of; the
    // helper then lets go of it too, after the frame it is decoding.
    static std::shared_ptr<AnimationStore> start(const QByteArray& gif);
    ~AnimationStore();
    AnimationStore(const AnimationStore&) = delete;
    AnimationStore& operator=(const AnimationStore&) = delete;

    // The animation's own size and frames, as its file gives them.
    QSize size() const { return own_size; }
    int frame_count() const { return int(frames.size()); }

    // A GIF of the same frames, delays, disposal and repeat count as the animation, each frame
    // one pixel: a player that reads it keeps the animation's time and decodes nothing of note.
    const QByteArray& stand_in() const { return standing_in; }

    bool has(int frame) const;
    // Turns `canvas` (the animation's size, premultiplied) from frame `frame - 1` into `frame`,
    // and adds the rectangles that changed to `changed`. The frame must have been stored.
    void apply(int frame, QImage& canvas, QList<QRect>& changed) const;

    // Calls `stored` on the thread of `context` once `frame` is stored, if it is not yet; a later
    // call replaces the wish. `context` may be deleted meanwhile; forget() before it is.
    void call_when_stored(int frame, QObject* context, std::function<void()> stored);
    void forget(QObject* context);

    // Stops storing, at once: the helper stores no more frames, and the owner waits for nothing.
    void stop();
    // How many stores the helper is still making, stopped ones included, or has yet to begin.
    static int storing();

    // The memory the stored frames take, in bytes.
    qint64 stored_bytes() const;

private:
    struct Run
    {
        std::uint16_t x;
        std::uint16_t y;
        std::uint16_t length;
    };
    struct Frame
    {
        std::vector<Run> runs;
        std::vector<std::uint8_t> indices; // a palette index a pixel of its runs, or
        std::vector<QRgb> colours;         // the colours of its runs, premultiplied
        QList<QRect> changed;
    };

    AnimationStore() = default;
    void store_frames(); // on the helper thread
    void store(int index, const QImage& frame, const QImage& before);
    void tell_stored(int index);

    QByteArray file;
    QSize own_size;
    QByteArray standing_in;
    std::vector<Frame> frames;
    std::unique_ptr<std::atomic<bool>[]> stored;
    std::array<QRgb, 256> palette{}; // premultiplied; filled before the frames that use it
    int palette_size = 0;
    std::atomic<bool> cancelled{false};

    std::mutex waiting_lock;
    int awaited = -1;
    QObject* awaiting = nullptr;
    std::function<void()> on_stored;
};

// Plays a movie's frames from a store onto a picture of the animation's size: the movie keeps the
// time, reading the store's stand-in, and each frame it comes to is made from the frame before by
// changing only what changed. The picture is shown at the size asked for, scaled smoothly once
// and then again only where frames change, so that painting it copies it as it is. `changed`
// hears the parts of the picture as shown that changed, or an empty region when all of it is to
// be painted.
class StoredAnimation : public QObject
{
public:
    // Lets `movie` (stopped) read the stand-in of its file's store from now on, until this ends.
    StoredAnimation(QMovie* movie, std::function<void(const QRegion&)> changed, QObject* parent);
    ~StoredAnimation() override;

    // The frame shown, scaled smoothly to `size`; a null picture before the first one is stored.
    const QImage& shown_at(QSize size);
    const AnimationStore& store() const { return *frames; }

private:
    void show(int frame);

    QPointer<QMovie> movie;
    AnimationSource* source;
    std::shared_ptr<AnimationStore> frames;
    std::function<void(const QRegion&)> changed;
    QImage picture; // the frame shown, at the animation's own size
    QImage scaled;  // the picture as shown, once painted
    SmoothScaler scaler;
    int shown = -1;
};

#endif // ANIMATIONSTORE_H
