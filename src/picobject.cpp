#include "picobject.h"

#include "animationstore.h"
#include "pacing.h"
#include "readingtogether.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QList>
#include <QMovie>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QSize>
#include <QSizePolicy>
#include <QStringList>
#include <QTimer>
#include <QTransform>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

// Default steps: the straight glides move 10 pixels a tick; the line glide moves 1 pixel of x a
// tick, which keeps a diagonal flight smooth.
constexpr int straight_step = 10;
constexpr int line_step = 1;

// Fitting only bounds the resolution kept in memory: the label stretches whatever it gets over
// the sprite's whole rectangle. A missing picture stays missing (and stays quiet).
QPixmap fitted(const QPixmap& picture, int w, int h)
{
    if (picture.isNull())
        return QPixmap();
    return picture.scaled(w, h, Qt::KeepAspectRatio, Qt::FastTransformation);
}

// A sprite always covers its own rectangle and never asks the layout for room.
void stretch_over_rect(QLabel* label)
{
    label->setScaledContents(true);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

// Lets a movie that has not started keep its frames when all of them at `size` fit the budget.
// Frames kept at another size are given up: from then on that movie decodes every frame again.
void keep_frames_if_small(QMovie* movie, QSize size)
{
    if (movie->state() != QMovie::NotRunning)
        return;
    if (movie->cacheMode() == QMovie::CacheAll) {
        if (movie->scaledSize() != size)
            movie->setCacheMode(QMovie::CacheNone);
        return;
    }
    if (PicObject::keeps_frames(movie->frameCount(), size))
        movie->setCacheMode(QMovie::CacheAll);
}

// The size an animation's frames are decoded at. Kept frames are decoded once at the sprite's
// size, the first one too, and then shown as they are; so is every frame of an animation shown
// smaller than its file both ways. Any other animation decoded on every pass keeps the file's own
// size (an invalid size) and is stretched smoothly as it is painted: enlarging each whole frame
// as it is decoded costs a full-screen celebration far more than painting it enlarged, and its
// frames take less memory.
QSize decoded_size(const QMovie* movie, QSize shown)
{
    if (movie->cacheMode() == QMovie::CacheAll)
        return shown;
    const QSize own = QImageReader(movie->fileName()).size();
    const bool shrunk = own.width() > shown.width() && own.height() > shown.height();
    return own.isValid() && !shrunk ? QSize() : shown;
}

// The animation player of a picture path, or none for a still picture.
QMovie* animation_for(const QString& path)
{
    return is_animation_path(path) ? new QMovie(path) : nullptr;
}

// A palette picture cannot be painted on; turning it into true colour lets it fade like any
// other picture with transparency.
QImage paintable(QImage image)
{
    switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8: return image.convertToFormat(QImage::Format_ARGB32);
    default: return image;
    }
}

// The picture file as an image; a sprite that was never given a path has none.
QImage read_image(const QString& path)
{
    return path.isEmpty() ? QImage() : QImage(path);
}

// Multiplies the alpha of every pixel by alpha/255 and keeps the colours.
void fade(QImage& image, int alpha)
{
    if (image.isNull())
        return;
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.fillRect(image.rect(), QColor(0, 0, 0, alpha));
    painter.end();
}

// The end test of a step: a glide is over once it stands on or beyond its target.
bool reached(int value, int target, bool forward)
{
    return forward ? value >= target : value <= target;
}

// One step of length step from value toward target, stopping exactly on the target.
int step_onto(int value, int target, int step)
{
    return value < target ? std::min(value + step, target) : std::max(value - step, target);
}

// The sprites whose pictures wait for a ReadingTogether to end.
QList<QPointer<PicObject>>& awaiting()
{
    static QList<QPointer<PicObject>> sprites;
    return sprites;
}

// What `frames` frames at `size` take kept as pictures, at 4 bytes a pixel.
qint64 frames_bytes(int frames, QSize size)
{
    return qint64(frames) * size.width() * size.height() * 4;
}

} // namespace

bool PicObject::keeps_frames(int frames, QSize size)
{
    constexpr qint64 budget = 26 * 1024 * 1024;
    return frames > 0 && frames_bytes(frames, size) <= budget;
}

bool PicObject::plays_from_store(int frames, QSize own, QSize shown)
{
    if (!own.isValid())
        return false;
    if (!keeps_frames(frames, shown)) {
        const bool shrunk = own.width() > shown.width() && own.height() > shown.height();
        return !shrunk;
    }
    constexpr qint64 kept_at_most = 8 * 1024 * 1024;
    return frames_bytes(frames, shown) > kept_at_most;
}

PicObject::PicObject(QWidget* parent)
    : QLabel(parent)
    , timer_move(new QTimer)
    , movie(new QMovie)
{
    stretch_over_rect(this);
    // Made first, so a glide has cleaned up before any level reacts to its end.
    connect(this, &PicObject::move_end, this, &PicObject::end_move_object);
}

PicObject::PicObject(QString path, QWidget* parent)
    : QLabel(parent)
    , timer_move(new QTimer)
    , path_to_image(std::move(path))
{
    read_picture(); // held until the sprite is first fitted
    movie = animation_for(path_to_image);
    if (movie)
        setMovie(movie);
    stretch_over_rect(this);
    connect(this, &PicObject::move_end, this, &PicObject::end_move_object);
}

PicObject::PicObject(QString path, int w, int h, QWidget* parent)
    : QLabel(parent)
    , timer_move(new QTimer)
    , path_to_image(std::move(path))
{
    resize(w, h);
    read_picture();
    show_fitted(w, h);
    movie = animation_for(path_to_image);
    if (movie)
        setMovie(movie); // an animation waits for animation_start, showing nothing until then
    stretch_over_rect(this);
    connect(this, &PicObject::move_end, this, &PicObject::end_move_object);
}

PicObject::~PicObject()
{
    delete stored; // before the player it listens to
    stored = nullptr;
    delete timer_move; // ends any glide
    timer_move = nullptr;
    delete movie;
    movie = nullptr;
}

void PicObject::load(QString path)
{
    path_to_image = std::move(path);
    read_picture();
    show_fitted(width(), height());
    if (is_animation_path(path_to_image)) {
        // The label lets go of the old player before it is deleted.
        QMovie* old_movie = movie;
        play_from_store(false);
        movie = animation_for(path_to_image);
        setMovie(movie);
        delete old_movie;
    }
    stretch_over_rect(this);
}

void PicObject::resize_object(int w, int h)
{
    resize(w, h);
    show_fitted(w, h);
    stretch_over_rect(this);
}

void PicObject::animation_start(int w, int h)
{
    if (!is_animation_path(path_to_image))
        return;
    const QSize shown(w, h);
    if (movie->state() == QMovie::NotRunning) {
        const QSize own = QImageReader(path_to_image).size();
        play_from_store(plays_from_store(movie->frameCount(), own, shown));
    }
    if (stored) {
        movie->setScaledSize(QSize()); // the stand-in's frames stay as small as they are
    } else {
        keep_frames_if_small(movie, shown);
        movie->setScaledSize(decoded_size(movie, shown));
    }
    movie->start();
    resize(w, h);
    pacing::AnimationSleeper::sleep_if_unseen(this); // started out of sight, it waits to be seen
}

void PicObject::animation_stop()
{
    if (movie)
        movie->stop(); // the current frame stays on screen
}

void PicObject::rotate_object(int angle)
{
    // Always from the source picture, so a tile turned to 90 degrees twice shows 90, not 180.
    settle_picture();
    QTransform turn;
    turn.rotate(angle, Qt::ZAxis);
    fit_picture(pixmap.picture().transformed(turn, Qt::FastTransformation));
    stretch_over_rect(this);
    emit changig_angle();
}

void PicObject::opacity(int opacity)
{
    settle_picture();
    emit changing_opacity_signal();
    // Always from the file's picture, so fading in after fading out shows it fully opaque again.
    QImage image = file_picture(); // faded on a copy of its own
    fade(image, std::clamp(opacity, 0, 255));
    fit_picture(QPixmap::fromImage(image));
    pixmap = pixmap1; // later resizes and turns keep the fade
    stretch_over_rect(this);
}

// Shows `picture` fitted to the sprite's size; from then on the sprite holds only that drawing.
void PicObject::fit_picture(const QPixmap& picture)
{
    fit_picture(picture, size());
}

void PicObject::fit_picture(const QPixmap& picture, QSize size)
{
    pixmap1 = fitted(picture, size.width(), size.height());
    setPixmap(pixmap1);
    pixmap.let_go();
}

// The picture file is read once for each path: a fade-in asks for it on every step, 255 times
// within a few seconds.
const QImage& PicObject::file_picture()
{
    if (decoded_path != path_to_image || decoded.isNull()) {
        decoded = paintable(read_image(path_to_image));
        decoded_path = path_to_image;
    }
    return decoded;
}

// The still picture of path_to_image as `pixmap`: read at once, or, while sprites read together,
// later with the others. An animation's first frame is read at once: its player reads the file
// again anyway.
void PicObject::read_picture()
{
    if (!readingtogether::active() || path_to_image.isEmpty() || is_animation_path(path_to_image)) {
        pixmap = SpritePicture(path_to_image);
        awaited = false;
        fit_awaited.reset();
        return;
    }
    if (!awaited)
        awaiting().append(this);
    awaited = true;
}

// Shows the picture fitted into w x h, at once or as soon as it has been read.
void PicObject::show_fitted(int w, int h)
{
    if (awaited) {
        fit_awaited = QSize(w, h);
        return;
    }
    fit_picture(pixmap.picture(), QSize(w, h));
}

// For what needs the picture as it is: reads it now, with every other one still awaited.
void PicObject::settle_picture()
{
    if (awaited)
        read_awaited_pictures();
}

void PicObject::receive_picture(QPixmap picture)
{
    awaited = false;
    pixmap.hold(path_to_image, std::move(picture));
    if (fit_awaited) {
        show_fitted(fit_awaited->width(), fit_awaited->height());
        fit_awaited.reset();
    }
}

// Each file is read once however many sprites show it, and they share its picture.
void PicObject::read_awaited_pictures()
{
    QList<QPointer<PicObject>> sprites = std::exchange(awaiting(), {});
    QStringList paths;
    QHash<QString, QList<QPointer<PicObject>>> showing; // the sprites that show each file
    for (const QPointer<PicObject>& sprite : sprites) {
        if (!sprite || !sprite->awaited)
            continue; // gone meanwhile, or given an animation, which is read at once
        if (!showing.contains(sprite->path_to_image))
            paths.append(sprite->path_to_image);
        showing[sprite->path_to_image].append(sprite);
    }
    readingtogether::read_side_by_side(paths, [&](qsizetype i, QImage picture) {
        const QPixmap shared = QPixmap::fromImage(std::move(picture));
        for (const QPointer<PicObject>& sprite : showing.value(paths[i])) {
            if (sprite)
                sprite->receive_picture(shared);
        }
    });
}

// Plays the animation from a store of the sprite's own, or again as its player decodes it.
void PicObject::play_from_store(bool from_store)
{
    if (from_store == (stored != nullptr))
        return;
    if (!from_store) {
        delete stored; // the player reads the file again
        stored = nullptr;
        setMovie(movie); // connected to the label again
        return;
    }
    stored = new StoredAnimation(
        movie, [this](const QRegion& changed) { repaint_changed(changed); }, this);
    // The label would repaint all of itself on every frame of the stand-in; the sprite repaints
    // what changed.
    disconnect(movie, &QMovie::updated, this, nullptr);
}

// The parts of the animation as shown that changed, in the sprite; all of it for an empty region.
void PicObject::repaint_changed(const QRegion& changed)
{
    const QRect area = contentsRect();
    if (changed.isEmpty())
        update(area);
    else
        update(changed.translated(area.topLeft()) & area);
}

void PicObject::paintEvent(QPaintEvent* event)
{
    settle_picture();
    if (stored) {
        const QRect area = contentsRect();
        const QImage& frame = stored->shown_at(area.size());
        if (frame.isNull())
            return;
        // Rectangle by rectangle, each a copy of its own rows: clipped to the whole region, one
        // copy would run over its bounding rectangle, shared out over helper threads.
        QPainter painter(this);
        for (const QRect& part : event->region() & area)
            painter.drawImage(part.topLeft(), frame, part.translated(-area.topLeft()));
        return;
    }
    // The label's own painting would stretch a frame of another size without smoothing.
    const QMovie* shown = QLabel::movie();
    const QPixmap frame = shown ? shown->currentPixmap() : QPixmap();
    const QRect area = contentsRect();
    if (frame.isNull() || frame.size() == area.size()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(area, frame);
}

void PicObject::mousePressEvent(QMouseEvent* event)
{
    // The press stays accepted here: the level sees it only through clicked(), with this
    // sprite as sender(), and the event's positions in the sprite's own coordinates.
    emit clicked(event);
}

// Starting a glide while one runs adds one more connection of its step (none is made unique):
// a second glide of the same kind runs two steps a tick toward the new target until it ends.

void PicObject::move_to_x(int x, int x1, int y, int speed)
{
    move_to_x(x, x1, y, speed, straight_step);
}

void PicObject::move_to_x(int x, int x1, int y, int speed, int p)
{
    timer_move->start(speed);
    TEMP_X = x;
    TEMP_X1 = x1;
    TEMP_Y = y;
    TEMP_P = p;
    connect(timer_move, &QTimer::timeout, this, &PicObject::move_to_x_temp);
}

void PicObject::move_to_y(int x, int y, int y1, int speed)
{
    move_to_y(x, y, y1, speed, straight_step);
}

void PicObject::move_to_y(int x, int y, int y1, int speed, int p)
{
    timer_move->start(speed);
    TEMP_X = x;
    TEMP_Y = y;
    TEMP_Y1 = y1;
    TEMP_P = p;
    connect(timer_move, &QTimer::timeout, this, &PicObject::move_to_y_temp);
}

void PicObject::move_to_xy(int x, int x1, int y, int y1, int speed)
{
    move_to_xy(x, x1, y, y1, speed, line_step);
}

void PicObject::move_to_xy(int x, int x1, int y, int y1, int speed, int p)
{
    timer_move->start(speed);
    TEMP_P = x < x1 ? p : -p;
    TEMP_X = x;
    TEMP_X1 = x1;
    TEMP_Y = y;
    TEMP_Y1 = y1;
    if (x != x1) {
        // y = TEMP_K * x + TEMP_B through both points, in single precision.
        TEMP_K = (static_cast<float>(y) - static_cast<float>(y1)) / static_cast<float>(x - x1);
        TEMP_B = static_cast<float>(y1) - static_cast<float>(x1) * TEMP_K;
    }
    connect(timer_move, &QTimer::timeout, this, &PicObject::move_to_xy_temp);
}

void PicObject::stop_move()
{
    // Called directly, not through move_end(): the levels' arrival reactions must not run for
    // a picture the child has just picked up.
    end_move_object();
}

// The straight steps step first and move second: the sprite never stands on its start point and
// ends on the first point at or beyond the target, up to one step past it.

void PicObject::move_to_x_temp()
{
    step_straight(TEMP_X, TEMP_X1);
}

void PicObject::move_to_y_temp()
{
    step_straight(TEMP_Y, TEMP_Y1);
}

void PicObject::step_straight(int& value, int target)
{
    const bool forward = value < target;
    value += forward ? TEMP_P : -TEMP_P;
    move(TEMP_X, TEMP_Y);
    emit changing_xy();
    if (reached(value, target, forward))
        emit move_end(); // last action: a level may delete this sprite in its reaction
}

// The line step moves first and steps second: the first tick puts the sprite on its start point,
// and it ends on the last point that is still short of the target x.
void PicObject::move_to_xy_temp()
{
    if (TEMP_X == TEMP_X1) {
        // A line straight up or down has no slope to follow. Rather than hang there with its
        // timer running, the picture walks its column toward the target y, |p| pixels a tick,
        // and stops exactly on it: pictures that fly back to a slot right above or below them
        // still arrive, and the level still hears of it.
        if (TEMP_Y != TEMP_Y1) {
            TEMP_Y = step_onto(TEMP_Y, TEMP_Y1, std::abs(TEMP_P));
            move(TEMP_X, TEMP_Y);
            emit changing_xy();
        }
        if (TEMP_Y == TEMP_Y1)
            emit move_end(); // last action: a level may delete this sprite in its reaction
        return;
    }
    const float line_y = TEMP_B + TEMP_K * static_cast<float>(TEMP_X);
    TEMP_Y = static_cast<int>(line_y);
    const bool forward = TEMP_X < TEMP_X1;
    move(TEMP_X, TEMP_Y);
    TEMP_X += TEMP_P;
    emit changing_xy();
    if (reached(TEMP_X, TEMP_X1, forward))
        emit move_end(); // last action: a level may delete this sprite in its reaction
}

void PicObject::end_move_object()
{
    // Every connection of every step goes, however many glides were stacked up.
    disconnect(timer_move, &QTimer::timeout, this, &PicObject::move_to_x_temp);
    disconnect(timer_move, &QTimer::timeout, this, &PicObject::move_to_y_temp);
    disconnect(timer_move, &QTimer::timeout, this, &PicObject::move_to_xy_temp);
    timer_move->stop();
    TEMP_X = 0;
    TEMP_Y = 0;
    TEMP_X1 = 0;
    TEMP_Y1 = 0;
    TEMP_P = 0;
}
