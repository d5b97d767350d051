#include "sound.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QFile>
#include <QIODevice>
#include <QList>
#include <QLocalSocket>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPointer>
#include <QResource>
#include <QTimer>

#include <cstring>
#include <utility>

namespace {

// Every sound output the game has made and not yet deleted, so that the parent's key reaches them
// all, and whether the sound is off (see Sound::set_all_off()).
QList<QPointer<QAudioOutput>>& outputs()
{
    static QList<QPointer<QAudioOutput>> made;
    return made;
}
bool all_sound_off = false;
bool no_media = false;

void forget_output(QObject* output)
{
    outputs().removeIf([output](const QPointer<QAudioOutput>& o) { return !o || o == output; });
}

// How long a cut-off sound is held paused, unheard, before the player is stopped. Qt 6.4's Linux
// media back end stops a player by pausing it and then waiting, on the GUI thread, until the pause
// has taken hold, which it only does once a piece of sound has reached the output; on a busy
// machine, and near the end of a sound, where only the GUI thread's event loop can hand it more,
// the whole game stood still for up to a second. A pause asked for with pause() is not waited for:
// the event loop goes on handing the player its sound, the pause takes hold within a few turns,
// and stopping a player whose pause has taken hold takes no time.
constexpr int pause_ms = 40;
// The same for a player let go of with its screen: nothing waits for it, so it is given more time.
constexpr int retire_pause_ms = 300;

// How long, and how many times at most, the player waits again for a sound that is still loading
// before it is stopped all the same: a sound that never loads must not hold the player.
constexpr int load_wait_ms = 20;
constexpr int load_waits = 25;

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

// Owns the players let go of by Sound::retire() until they have settled. Those still here when the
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
            Sound::release(player);
    }
};

class OutputWatch;
OutputWatch* output_watch();

QObject* retirement()
{
    static QPointer<Retirement> home;
    if (!home)
        home = new Retirement(QCoreApplication::instance());
    return home;
}

} // namespace

Sound::Sound(QMediaPlayer* player)
    : QObject(player)
    , player(player)
{
    connect(player, &QMediaPlayer::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus status) { answer_loading(status); });
    all().append(this);
    output_watch(); // from the first player on
}

Sound::~Sound()
{
    all().removeOne(this);
}

// Gives the player the sound at `url`; an empty URL lets go of the sound.
void Sound::give(const QUrl& url)
{
    const QPointer<QIODevice> old = stream;
    player->setSource(url);
    if (old)
        old->deleteLater(); // the player has let go of it
}

Sound* Sound::make(QObject* owner, QMediaPlayer*& player, QAudioOutput*& output, float volume)
{
    player = new QMediaPlayer(owner);
    auto* sound = new Sound(player);
    output = new QAudioOutput();
    player->setAudioOutput(output);
    output->setVolume(volume);
    output->setMuted(all_sound_off);
    outputs().append(output);
    connect(output, &QObject::destroyed, &forget_output);
    return sound;
}

Sound* Sound::of(const QMediaPlayer* player)
{
    return player ? player->findChild<Sound*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// True while the player's sound is loading: it can neither be stopped nor started again without the
// GUI thread's event loop, and is left to finish loading first.
bool Sound::loading() const
{
    return player->mediaStatus() == QMediaPlayer::LoadingMedia;
}

// True while stopping the player, giving it another sound or deleting it would keep the game
// waiting for it to settle (see pause_ms): a sound that is being cut off is paused, but its pause
// may not have taken hold yet.
bool Sound::busy() const
{
    return player->playbackState() == QMediaPlayer::PlayingState || loading() || cutting;
}

void Sound::set_muted(bool muted)
{
    hushed = muted;
    if (QAudioOutput* output = player->audioOutput())
        output->setMuted(muted || all_sound_off);
}

void Sound::forget_pending()
{
    has_pending = false;
    load_only = false;
    pending.clear();
}

// Stops the player after `delay_ms`, or once its sound has loaded, at most `waits_left` waits later;
// then runs `then`.
void Sound::wait_to_stop(std::function<void()> then, int delay_ms, int waits_left)
{
    QTimer::singleShot(delay_ms, this, [this, then = std::move(then), waits_left] {
        if (loading() && waits_left > 0) {
            wait_to_stop(then, load_wait_ms, waits_left - 1);
            return;
        }
        player->stop();
        then();
    });
}

// Cuts off the sound that plays, unheard from here, by pausing it, and stops the player once its
// pause has taken hold (see pause_ms); then runs `then`. A sound still loading is never started.
void Sound::settle(std::function<void()> then, int delay_ms)
{
    start_on_load = false;
    set_muted(true);
    if (player->playbackState() == QMediaPlayer::PlayingState)
        player->pause();
    wait_to_stop(std::move(then), delay_ms, load_waits);
}

// The sound that plays is cut off, and the pending one, if any, given once that is done.
void Sound::cut_off()
{
    if (cutting)
        return; // already on its way
    cutting = true;
    settle(
        [this] {
            cutting = false;
            if (has_pending)
                start_pending();
        },
        pause_ms);
}

void Sound::start_pending()
{
    if (busy()) {
        cut_off();
        return;
    }
    const QString url = pending;
    const bool start = !load_only;
    forget_pending();
    if (std::exchange(stale, false))
        give(QUrl());
    give(QUrl(url));
    set_muted(false);
    reloaded = false;
    if (start && device())
        start_once_loaded();
}

// Starts the player's sound, at once where it has loaded, or else as soon as it has. Started while
// it loads, a sound that then fails to load (as Qt 6.4's Linux media back end now and then does
// with a sound that is fine, on a busy machine) is left playing nothing, and stopping or replacing
// it then holds the whole game for a second. A sound that fails is loaded once more.
void Sound::start_once_loaded()
{
    if (!loading()) {
        start_on_load = false;
        player->play();
        return;
    }
    start_on_load = true;
}

// Gives a player whose sound failed to load the same sound once more (see start_once_loaded()).
void Sound::reload()
{
    reloaded = true;
    const QUrl url = player->source();
    give(QUrl());
    give(url);
}

void Sound::answer_loading(int status)
{
    if (!start_on_load)
        return;
    if (status == QMediaPlayer::LoadedMedia) {
        start_on_load = false;
        reloaded = false;
        player->play();
    } else if (status == QMediaPlayer::InvalidMedia) {
        if (reloaded) {
            start_on_load = false; // twice: the sound stays silent
            reloaded = false;
            return;
        }
        reload();
    }
}

// Sounds asked for within one turn of the event loop are merged into the last of them. That is
// the one a child hears anyway, since each new sound cuts off the one before; and Qt 6.4's Linux
// media back end holds the whole game for up to a second when a source is replaced before the
// event loop has let the previous one settle (as when a win follows the last right move at once).
void Sound::play(const QString& url)
{
    asked_for = QUrl(url);
    if (no_media)
        return;
    const bool already_waiting = has_pending;
    pending = url;
    has_pending = true;
    load_only = false;
    if (already_waiting)
        return;
    QTimer::singleShot(0, this, [this] {
        if (has_pending) // not let go of its stream in the meantime
            start_pending();
    });
}

void Sound::load(const QString& url)
{
    asked_for = QUrl(url);
    if (no_media)
        return;
    pending = url;
    has_pending = true;
    load_only = true;
    start_pending();
}

// A sound that plays goes back to its beginning and plays on; one that has ended or was stopped
// starts again.
void Sound::replay()
{
    if (no_media || !device() || renew_way())
        return;
    set_muted(false);
    if (player->playbackState() == QMediaPlayer::PlayingState && !loading())
        player->setPosition(0);
    else
        start_once_loaded();
}

void Sound::forget()
{
    forget_pending();
    asked_for = QUrl();
    if (no_media)
        return;
    if (!busy()) {
        give(QUrl());
        return;
    }
    // Given once the player has settled: a sound asked for meanwhile is given instead.
    cut_off();
    has_pending = true;
    load_only = true;
    pending.clear();
}

void Sound::stop()
{
    forget_pending();
    if (!no_media && busy())
        cut_off();
}

// The sound is given as a stream without end, the sound's bytes over and over. A player reading it
// never reaches the end of its sound and so never jumps back to its start: at every such jump Qt
// 6.4's Linux media back end falls silent for about a tenth of a second, and now and then for good,
// its clock counting on with nothing heard. Where the bytes meet again, an MP3 leaves only its own
// lead-in and padding, some 20 ms of quiet. A sound that is missing is given as it is, to fail as
// any missing sound does.
void Sound::load_endless(const QString& url)
{
    asked_for = QUrl(url);
    if (no_media)
        return;
    const QByteArray bytes = sound_bytes(QLatin1Char(':') + QUrl(url).path());
    if (bytes.isEmpty()) {
        give(QUrl(url));
        return;
    }
    const QPointer<QIODevice> old = stream;
    stream = new EndlessSound(bytes, player);
    player->setSourceDevice(stream, QUrl(url));
    if (old)
        old->deleteLater();
    player->setLoops(QMediaPlayer::Infinite);
    endless = true;
}

// The endless sound plays whether or not there is an output: it is never stopped, sought or
// replaced, which is what would hold the game with a sound that plays into nowhere.
void Sound::start()
{
    if (no_media || !(endless || device()) || renew_way())
        return;
    player->play();
}

// A player given its sound before the sound server came back holds a way to a server that is gone
// or was never there: replaying or starting that sound on it stays silent. Such a sound is played
// afresh instead, from its beginning, on a new way (start_pending()). True where it is.
bool Sound::renew_way()
{
    if (!stale || endless || asked_for.isEmpty())
        return false;
    play(asked_for.toString());
    return true;
}

void Sound::pause()
{
    if (!no_media)
        player->pause();
}

bool Sound::waiting() const
{
    return has_pending;
}

void Sound::release(QMediaPlayer* player)
{
    if (!player)
        return;
    Sound* sound = of(player);
    if (sound) {
        sound->forget_pending();
        sound->start_on_load = false;
    }
    player->stop();
    if (sound)
        sound->give(QUrl());
    else
        player->setSource(QUrl());
}

// A player that is busy goes on, unheard, until it has settled, and is deleted then, or when the
// application ends at the latest. Its output goes with it.
void Sound::retire(QMediaPlayer*& player, QAudioOutput*& output)
{
    Sound* sound = of(player);
    if (!player || !sound || !sound->busy()) {
        release(player);
        delete std::exchange(player, nullptr);
        delete std::exchange(output, nullptr);
        return;
    }
    QMediaPlayer* retired = std::exchange(player, nullptr);
    sound->forget_pending();
    retired->setParent(retirement());
    if (output)
        std::exchange(output, nullptr)->setParent(retired); // deleted after the player lets go
    sound->settle(
        [retired] {
            release(retired);
            retired->deleteLater();
        },
        retire_pause_ms);
}

int Sound::retiring()
{
    return int(retirement()->findChildren<QMediaPlayer*>(Qt::FindDirectChildrenOnly).size());
}

// A sound being cut off stays unheard when the sound comes on again: it plays on, from its
// beginning, only until its player can be stopped.
void Sound::set_all_off(bool off)
{
    all_sound_off = off;
    for (const QPointer<QAudioOutput>& output : std::as_const(outputs())) {
        if (output)
            output->setMuted(off);
    }
    for (Sound* sound : std::as_const(all())) {
        if (sound->hushed)
            sound->set_muted(true);
    }
}

bool Sound::all_off()
{
    return all_sound_off;
}

// Every Sound there is, so that a sound server that comes back reaches them all.
QList<Sound*>& Sound::all()
{
    static QList<Sound*> made;
    return made;
}

namespace {

// Where a PulseAudio server (or PipeWire standing in for one) listens on this machine: the socket
// PULSE_SERVER names, or else the one in the user's runtime folder; empty where there is none to
// look for.
QString sound_server_socket()
{
#if defined(Q_OS_LINUX)
    QString server = qEnvironmentVariable("PULSE_SERVER");
    if (server.startsWith(QLatin1String("unix:")))
        server = server.mid(5);
    if (server.startsWith(QLatin1Char('/')))
        return server;
    if (!server.isEmpty())
        return QString(); // a server elsewhere, reached otherwise
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return runtime.isEmpty() ? QString() : runtime + QStringLiteral("/pulse/native");
#else
    return QString();
#endif
}

// Keeps up with the machine's sound outputs. Qt 6.4's QMediaDevices asks the sound server once:
// started before the server, the game would hear of no output for ever after, and once the server
// was killed and started again, of a stale one, and its change signal never fires. So the server's
// socket is also knocked at every two seconds, without waiting for the answer: when a server
// answers where none did, the sound has come (back), and every player is made to find it.
class OutputWatch : public QObject
{
public:
    OutputWatch()
        : QObject(QCoreApplication::instance())
        , socket(sound_server_socket())
    {
        auto* devices = new QMediaDevices(this);
        present = !QMediaDevices::audioOutputs().isEmpty();
        connect(devices, &QMediaDevices::audioOutputsChanged, this,
                [this] { present = !QMediaDevices::audioOutputs().isEmpty(); });
        if (socket.isEmpty())
            return;
        auto* knocks = new QTimer(this);
        connect(knocks, &QTimer::timeout, this, &OutputWatch::knock);
        knocks->start(knock_ms);
        knock();
    }

    bool present = false;

private:
    static constexpr int knock_ms = 2000;

    void knock()
    {
        if (door)
            return; // the last knock is still unanswered
        door = new QLocalSocket(this);
        connect(door, &QLocalSocket::connected, this, [this] { answered(true); });
        connect(door, &QLocalSocket::errorOccurred, this, [this] { answered(false); });
        door->connectToServer(socket);
    }

    // The first answer only tells how things stand; which of the two the game starts with is
    // QMediaDevices' word (a machine may have sound without any such server).
    void answered(bool server)
    {
        if (!door)
            return;
        door->abort();
        door->deleteLater();
        door = nullptr;
        const bool before = std::exchange(server_answers, server);
        if (!knocked) {
            knocked = true;
            return;
        }
        if (server == before)
            return;
        present = server;
        if (server)
            Sound::server_back();
    }

    const QString socket;
    QLocalSocket* door = nullptr;
    bool knocked = false;
    bool server_answers = false;
};

OutputWatch* output_watch()
{
    static QPointer<OutputWatch> watch;
    if (!watch)
        watch = new OutputWatch;
    return watch;
}

} // namespace

// Without any output, Qt 6.4's Linux media back end plays into nowhere, and stopping, seeking or
// replacing such a sound can hold the GUI thread for a second while it waits for a change of state
// that comes late. So where there is no output the players are given their sounds as anywhere
// else, and the game goes on just the same, but never started.
bool Sound::device()
{
    return output_watch()->present;
}

// The players made before the server came play into nowhere or into a server that is gone: each is
// given its sound anew, on a new way to the server; the music starts again from its beginning.
void Sound::server_back()
{
    for (Sound* sound : std::as_const(all()))
        sound->find_server();
}

void Sound::find_server()
{
    if (no_media)
        return;
    if (!endless) {
        stale = true; // the next sound goes the new way
        return;
    }
    const bool playing = player->playbackState() == QMediaPlayer::PlayingState;
    player->stop();
    const QString url = asked_for.toString();
    give(QUrl());
    load_endless(url);
    if (playing)
        player->play();
}

void Sound::set_media_off(bool off)
{
    no_media = off;
}

bool Sound::media_off()
{
    return no_media;
}
