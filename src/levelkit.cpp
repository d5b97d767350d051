#include "levelkit.h"

#include "picobject.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QIODevice>
#include <QLabel>
#include <QMainWindow>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QResource>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include <QUrl>
#include <QVariant>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

namespace levelkit {

// The sound a player is to play once the event loop runs again (see play()).
const char pending[] = "levelkit_pending_sound";
// Set when the pending sound is only to be loaded, not started (see load_sound()).
const char load_only[] = "levelkit_load_only";
// Set while a player's sound is being cut off to make way for the pending one (see settle()).
const char cutting[] = "levelkit_cutting_sound";
// Set while a player's sound is to start as soon as it has loaded (see start_once_loaded()).
const char start_on_load[] = "levelkit_start_on_load";
// Set once a sound that failed to load has been given to its player again (see reload()).
const char reloaded[] = "levelkit_reloaded_sound";

const QString right_sound = QStringLiteral("qrc:/resource/sound/yes.mp3");
const QString wrong_sound = QStringLiteral("qrc:/resource/sound/nea.wav");

QSize size_of(ScreenPart part, int w, int h)
{
    return QSize(w / part.across, h / part.down);
}

QString title()
{
    return QStringLiteral("Pull Together");
}

void init_level_window(QMainWindow* level)
{
    level->setWindowTitle(title());
    fill_primary_screen(level);
    std::srand(static_cast<unsigned>(std::time(nullptr)));
}

void fill_primary_screen(QWidget* window)
{
    window->setGeometry(QGuiApplication::primaryScreen()->geometry());
}

QString border_image(const QString& picture)
{
    return QStringLiteral("border-image: url(") + picture + QStringLiteral(");");
}

namespace {

// A background label that lets the style draw its style sheet's picture once for each size it
// takes, and on every repaint only copies the part that is repainted from that drawing. Drawn by
// the style on every repaint, the picture would be scaled anew for each sprite that moves over it,
// many times a second. The drawing is made once the label is repainted again and again, the sign
// that something moves in front of it (a sprite over a part of it, or an animation over the whole
// window at every frame): a screen on which nothing moves (the start screen) keeps no copy of its
// picture, nor does a hidden screen. The style sheet stays, so the label reads and looks as
// before, pixel for pixel: the drawing is the style's own.
class Background : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    bool event(QEvent* event) override
    {
        const bool handled = QLabel::event(event);
        // Polishing with the style sheet sets the label up to have its background drawn for it on
        // every repaint; it paints every pixel itself instead.
        if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange) {
            setAttribute(Qt::WA_OpaquePaintEvent);
            forget_drawing();
        }
        if (event->type() == QEvent::Resize)
            repaints = 0;
        return handled;
    }

    void paintEvent(QPaintEvent* event) override
    {
        const qreal ratio = devicePixelRatio();
        const bool drawn = drawing.size() == size() * ratio;
        QPainter painter(this);
        if (!drawn && !repainted_again_and_again()) {
            draw_with_style(painter); // as a screen shows itself
            return;
        }
        if (!drawn)
            make_drawing();
        // Rectangle by rectangle: a copy clipped to a region of several rectangles (a sprite here,
        // another there) takes the slow path of blending clipped pixel runs across the whole
        // bounding rectangle, while a copy clipped to one rectangle is a plain copy of its rows.
        for (const QRect& part : event->region()) {
            painter.setClipRect(part);
            painter.drawPixmap(
                part, drawing,
                QRectF(QPointF(part.topLeft()) * ratio, QSizeF(part.size()) * ratio));
        }
    }

    void hideEvent(QHideEvent* event) override
    {
        forget_drawing(); // drawn again once the label is back and something moves over it
        QLabel::hideEvent(event);
    }

private:
    // A screen shows itself, or comes back from under another one, with a few repaints at once;
    // one repainted more often than that within a second has something in front that keeps moving.
    static constexpr int repaints_drawn = 5;
    static constexpr qint64 repaints_ms = 1000;

    bool repainted_again_and_again()
    {
        if (repaints == 0 || burst.elapsed() > repaints_ms) {
            burst.start();
            repaints = 0;
        }
        return ++repaints >= repaints_drawn;
    }

    void forget_drawing()
    {
        drawing = QPixmap();
        repaints = 0;
    }

    void draw_with_style(QPainter& painter)
    {
        QStyleOption option;
        option.initFrom(this);
        style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    }

    void make_drawing()
    {
        const qreal ratio = devicePixelRatio();
        drawing = QPixmap(size() * ratio);
        drawing.setDevicePixelRatio(ratio);
        drawing.fill(palette().color(QPalette::Window));
        QPainter painter(&drawing);
        draw_with_style(painter);
    }

    QPixmap drawing;  // the style's drawing at the label's size, or null
    int repaints = 0; // repaints without a drawing since `burst` began
    QElapsedTimer burst;
};

// A picture button that lets the style draw its style sheet's picture once for each size and look
// (pressed, focused, under the pointer, its text and icon if it has any), and copies that drawing
// on every repaint: drawn by the style, the picture is scaled anew whenever a sprite moves over the
// button. It looks and behaves as a plain button with the same style sheet.
class PictureButton : public QPushButton
{
public:
    using QPushButton::QPushButton;

protected:
    bool event(QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Polish:
        case QEvent::StyleChange:
        case QEvent::PaletteChange:
        case QEvent::FontChange:
        case QEvent::Resize: drawings.clear(); break;
        default: break;
        }
        return QPushButton::event(event);
    }

    void paintEvent(QPaintEvent*) override
    {
        QStyleOptionButton option;
        initStyleOption(&option);
        QPainter painter(this);
        painter.drawPixmap(0, 0, drawing_for(option));
    }

private:
    const QPixmap& drawing_for(const QStyleOptionButton& option)
    {
        const QString look = QString::number(int(option.state)) + QLatin1Char(' ')
                             + QString::number(int(option.features)) + QLatin1Char(' ')
                             + QString::number(option.icon.cacheKey()) + QLatin1Char(' ')
                             + option.text;
        auto found = drawings.find(look);
        if (found != drawings.end())
            return found.value();
        const qreal ratio = devicePixelRatio();
        QPixmap drawing(size() * ratio);
        drawing.setDevicePixelRatio(ratio);
        drawing.fill(Qt::transparent);
        QPainter painter(&drawing);
        style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
        painter.end();
        return drawings.insert(look, drawing).value();
    }

    QHash<QString, QPixmap> drawings; // the style's drawing at the button's size, for each look
};

} // namespace

QLabel* make_background(QMainWindow* window, const QString& picture)
{
    auto* background = new Background(window);
    // Setting the style sheet reads the picture, the largest of a screen: while a screen's sprites
    // read theirs side by side, this one is read beside them.
    PicObject::ReadingTogether::meanwhile(
        background, [background, picture] { background->setStyleSheet(border_image(picture)); });
    window->setCentralWidget(background);
    background->show();
    return background;
}

void set_game_cursor(QWidget* window)
{
    window->setCursor(QCursor(QPixmap(QStringLiteral(":/resource/logo/cursor1.png")), 0, 0));
}

QPushButton* make_picture_button(QWidget* parent, const QString& picture, const QRect& geometry)
{
    auto* button = new PictureButton(parent);
    button->setStyleSheet(border_image(picture));
    button->move(geometry.topLeft());
    button->resize(geometry.size());
    return button;
}

QPushButton* make_back_button(QWidget* level, int w, int h)
{
    QPushButton* button = make_picture_button(level, QStringLiteral(":/resource/lev_01/return.png"),
                                              QRect(w / 30, h / 20, w / 20, h / 10));
    button->show();
    return button;
}

namespace {

// Every sound output the game has made and not yet deleted, so that a parent's key reaches them
// all, and whether the sound is off (see set_sound_off()).
QList<QPointer<QAudioOutput>>& outputs()
{
    static QList<QPointer<QAudioOutput>> made;
    return made;
}
bool all_sound_off = false;

void forget_output(QObject* output)
{
    outputs().removeIf([output](const QPointer<QAudioOutput>& o) { return !o || o == output; });
}

// How long a cut-off sound plays on, unheard, from its beginning before the player is stopped. Qt
// 6.4's Linux media back end stops a player by waiting, on the GUI thread, for it to hold a piece
// of sound ready; near the end of a sound it holds none and only the GUI thread's event loop can
// hand it more, so the whole game stood still for a second. Started again from its beginning, the
// sound is read anew by the event loop within a few milliseconds (measured: 5 ms is not always
// enough, 20 ms nearly always was), and stopping it then takes no time. The player waits again
// while its sound has not yet moved on from its beginning (see settle()).
constexpr int settle_ms = 20;

// True while the player's sound is loading: it can neither be stopped nor started again without the
// GUI thread's event loop, and is left to finish loading first.
bool loading(const QMediaPlayer* player)
{
    return player->mediaStatus() == QMediaPlayer::LoadingMedia;
}

void set_muted(QMediaPlayer* player, bool muted)
{
    if (QAudioOutput* output = player->audioOutput())
        output->setMuted(muted || all_sound_off);
}

// True while stopping the player, giving it another sound or deleting it would keep the game
// waiting for it to settle (see settle_ms).
bool busy(const QMediaPlayer* player)
{
    return player->playbackState() == QMediaPlayer::PlayingState || loading(player);
}

// How many times at most settle() waits, settle_ms each time, for a sound that is still loading or
// has not yet moved on from its beginning, before it stops the player all the same: a sound that
// never loads must not hold the player.
constexpr int settle_waits = 25;

// True once the player's sound, started again from its beginning, has played on a little, or
// once a sound that is not playing (only loaded, or with no device to play on) has loaded.
bool moving(const QMediaPlayer* player)
{
    if (loading(player))
        return false;
    return player->position() > 0 || player->playbackState() != QMediaPlayer::PlayingState;
}

// Stops the player once its sound moves, or after `waits_left` more waits; then runs `then`.
void wait_to_stop(QMediaPlayer* player, std::function<void()> then, int waits_left)
{
    QTimer::singleShot(settle_ms, player, [player, then = std::move(then), waits_left] {
        if (!moving(player) && waits_left > 0) {
            wait_to_stop(player, then, waits_left - 1);
            return;
        }
        player->stop();
        then();
    });
}

// Cuts off the sound that plays, unheard from here, and stops the player once it can be stopped
// without waiting; then runs `then`. A sound still loading is never started.
void settle(QMediaPlayer* player, std::function<void()> then)
{
    player->setProperty(start_on_load, QVariant());
    set_muted(player, true);
    if (!loading(player))
        player->setPosition(0);
    wait_to_stop(player, std::move(then), settle_waits);
}

void start_pending(QMediaPlayer* player)
{
    if (busy(player)) {
        if (player->property(cutting).isValid())
            return; // already on its way
        player->setProperty(cutting, true);
        settle(player, [player] {
            player->setProperty(cutting, QVariant());
            if (player->property(pending).isValid())
                start_pending(player);
        });
        return;
    }
    const QString sound = player->property(pending).toString();
    const bool start = !player->property(load_only).isValid();
    player->setProperty(pending, QVariant());
    player->setProperty(load_only, QVariant());
    player->setSource(QUrl(sound));
    set_muted(player, false);
    player->setProperty(reloaded, QVariant());
    if (start && sound_device())
        start_once_loaded(player);
}

// Gives a player whose sound failed to load the same sound once more (see start_once_loaded()).
void reload(QMediaPlayer* player)
{
    player->setProperty(reloaded, true);
    const QUrl sound = player->source();
    player->setSource(QUrl());
    player->setSource(sound);
}

void answer_loading(QMediaPlayer* player, QMediaPlayer::MediaStatus status)
{
    if (!player->property(start_on_load).isValid())
        return;
    if (status == QMediaPlayer::LoadedMedia) {
        player->setProperty(start_on_load, QVariant());
        player->setProperty(reloaded, QVariant());
        player->play();
    } else if (status == QMediaPlayer::InvalidMedia) {
        if (player->property(reloaded).isValid()) {
            player->setProperty(start_on_load, QVariant()); // twice: the sound stays silent
            player->setProperty(reloaded, QVariant());
            return;
        }
        reload(player);
    }
}

} // namespace

void start_once_loaded(QMediaPlayer* player)
{
    if (!loading(player)) {
        player->setProperty(start_on_load, QVariant());
        player->play();
        return;
    }
    player->setProperty(start_on_load, true);
}

void make_sound_player(QObject* owner, QMediaPlayer*& player, QAudioOutput*& output, float volume)
{
    player = new QMediaPlayer(owner);
    QObject::connect(
        player, &QMediaPlayer::mediaStatusChanged, player,
        [player](QMediaPlayer::MediaStatus status) { answer_loading(player, status); });
    output = new QAudioOutput();
    player->setAudioOutput(output);
    output->setVolume(volume);
    output->setMuted(all_sound_off);
    outputs().append(output);
    QObject::connect(output, &QObject::destroyed, &forget_output);
}

void release_stream(QMediaPlayer* player)
{
    if (!player)
        return;
    player->setProperty(pending, QVariant());
    player->setProperty(start_on_load, QVariant());
    player->stop();
    player->setSource(QUrl());
}

namespace {

// Owns the players let go of by retire_sound() until they have settled. Those still here when the
// application ends are let go of their streams before they are deleted: Qt 6.4's Linux media
// back end crashes when it tears down a player that still holds one.
class Retirement : public QObject
{
public:
    using QObject::QObject;
    ~Retirement() override
    {
        const QList<QMediaPlayer*> players =
            findChildren<QMediaPlayer*>(Qt::FindDirectChildrenOnly);
        for (QMediaPlayer* player : players)
            release_stream(player);
    }
};

QObject* retirement()
{
    static QPointer<Retirement> home;
    if (!home)
        home = new Retirement(QCoreApplication::instance());
    return home;
}

} // namespace

// A player that is busy goes on, unheard, until it has settled, and is deleted then, or when the
// application ends at the latest. Its output goes with it.
void retire_sound(QMediaPlayer*& player, QAudioOutput*& output)
{
    if (!player || !busy(player)) {
        release_stream(player);
        destroy(player, output);
        return;
    }
    QMediaPlayer* retired = std::exchange(player, nullptr);
    retired->setProperty(pending, QVariant());
    retired->setParent(retirement());
    if (output)
        std::exchange(output, nullptr)->setParent(retired); // deleted after the player lets go
    settle(retired, [retired] {
        release_stream(retired);
        retired->deleteLater();
    });
}

int retiring_sounds()
{
    return int(retirement()->findChildren<QMediaPlayer*>(Qt::FindDirectChildrenOnly).size());
}

// Sounds asked for within one turn of the event loop are merged into the last of them. That is
// the one a child hears anyway, since each new sound cuts off the one before; and Qt 6.4's Linux
// media back end holds the whole game for up to a second when a source is replaced before the
// event loop has let the previous one settle (as when a win follows the last right move at once).
void play(QMediaPlayer* player, const QString& url)
{
    const bool already_waiting = player->property(pending).isValid();
    player->setProperty(pending, url);
    player->setProperty(load_only, QVariant());
    if (already_waiting)
        return;
    QTimer::singleShot(0, player, [player] {
        if (player->property(pending).isValid()) // not let go of its stream in the meantime
            start_pending(player);
    });
}

void load_sound(QMediaPlayer* player, const QString& url)
{
    player->setProperty(pending, url);
    player->setProperty(load_only, true);
    start_pending(player);
}

// A sound that plays goes back to its beginning and plays on; one that has ended or was stopped
// starts again.
void replay(QMediaPlayer* player)
{
    if (!sound_device())
        return;
    set_muted(player, false);
    if (player->playbackState() == QMediaPlayer::PlayingState && !loading(player))
        player->setPosition(0);
    else
        start_once_loaded(player);
}

bool sound_waiting(const QMediaPlayer* player)
{
    return player->property(pending).isValid();
}

void set_sound_off(bool off)
{
    all_sound_off = off;
    for (const QPointer<QAudioOutput>& output : std::as_const(outputs())) {
        if (output)
            output->setMuted(off);
    }
}

bool sound_off()
{
    return all_sound_off;
}

// Without any output, Qt 6.4's Linux media back end plays into nowhere, and stopping, seeking or
// replacing such a sound can hold the GUI thread for a second while it waits for a change of state
// that comes late. So where there is no output the players are given their sounds as anywhere
// else, and the game goes on just the same, but never started. Looked up once and then kept up to
// date as outputs come and go (a sound server started, a headset plugged in).
bool sound_device()
{
    static QPointer<QMediaDevices> devices;
    static bool present = false;
    if (!devices) {
        devices = new QMediaDevices(QCoreApplication::instance());
        present = !QMediaDevices::audioOutputs().isEmpty();
        QObject::connect(devices, &QMediaDevices::audioOutputsChanged, devices,
                         [] { present = !QMediaDevices::audioOutputs().isEmpty(); });
    }
    return present;
}

PicObject* make_sprite(QWidget* parent, const QString& picture, QSize size)
{
    auto* sprite = new PicObject(picture, parent);
    sprite->resize_object(size.width(), size.height());
    return sprite;
}

PicObject* make_animation(QWidget* parent, const QString& picture, QSize size)
{
    auto* animation = new PicObject(picture, parent);
    animation->animation_start(size.width(), size.height());
    return animation;
}

PicObject* make_hand(QWidget* level, int w, int h)
{
    return make_hand(level, QSize(w / 25, h / 12));
}

PicObject* make_hand(QWidget* level, QSize size)
{
    PicObject* hand = make_sprite(level, QStringLiteral(":/resource/lev_01/ruka.png"), size);
    hand->setAttribute(Qt::WA_TransparentForMouseEvents);
    hand->show();
    return hand;
}

void centre_on(QWidget* sprite, QPointF pointer)
{
    sprite->move(corner_centred_on(sprite, pointer));
}

QPoint corner_centred_on(const QWidget* sprite, QPointF pointer)
{
    return QPoint(static_cast<int>(pointer.x() - sprite->width() / 2),
                  static_cast<int>(pointer.y() - sprite->height() / 2));
}

void land_on_arrival(PicObject* sprite, std::function<QPoint()> place)
{
    QObject::connect(sprite, &PicObject::move_end, sprite,
                     [sprite, place = std::move(place)] { sprite->move(place()); });
}

int rnd(int a, int b)
{
    return a + std::rand() % (b - a + 1);
}

namespace {

// The bytes of a sound, handed out again from the first as soon as the last has been read: a
// stream that never runs dry and never ends.
class EndlessSound : public QIODevice
{
public:
    EndlessSound(QByteArray sound, QObject* parent)
        : QIODevice(parent)
        , bytes(std::move(sound))
    {
        open(QIODevice::ReadOnly);
    }

    bool isSequential() const override { return true; }
    // Always a whole sound's worth, so that a reader is never told to wait for more.
    qint64 bytesAvailable() const override { return QIODevice::bytesAvailable() + bytes.size(); }

protected:
    qint64 readData(char* data, qint64 max) override
    {
        for (qint64 done = 0; done < max;) {
            const qint64 part = qMin(max - done, qint64(bytes.size() - next));
            std::memcpy(data + done, bytes.constData() + next, size_t(part));
            done += part;
            next = (next + part) % bytes.size();
        }
        return max;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    const QByteArray bytes;
    qsizetype next = 0; // the byte read next
};

// The bytes of a compiled-in sound. A sound stored as it is (an MP3 does not shrink) is read where
// it lies in the executable, not copied: the music's 2 MB would otherwise be held twice.
QByteArray sound_bytes(const QString& path)
{
    const QResource stored(path);
    if (stored.isValid() && stored.compressionAlgorithm() == QResource::NoCompression)
        return QByteArray::fromRawData(reinterpret_cast<const char*>(stored.data()),
                                       qsizetype(stored.size()));
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void load_endless_sound(QMediaPlayer* player, const QString& url)
{
    const QByteArray sound = sound_bytes(QLatin1Char(':') + QUrl(url).path());
    if (sound.isEmpty()) {
        player->setSource(QUrl(url));
        return;
    }
    player->setSourceDevice(new EndlessSound(sound, player), QUrl(url));
}

} // namespace levelkit
