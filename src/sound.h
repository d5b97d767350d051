#ifndef SOUND_H
#define SOUND_H

#include <QIODevice>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class QAudioOutput;
class QMediaPlayer;

// How the game plays its sounds. Every player of the game, a level's effects as well as the
// music, is kept by one Sound, made with it and living in it as its child: the Sound alone gives
// the player its sounds, starts, cuts off and stops them, and lets go of the player when it goes.
// The screens keep the player and its output as their own members and ask the Sound of that
// player, Sound::of(sound), for what they want heard.
//
// Beside the players: the game-wide switch of every sound (the parent's key), the watch of the
// machine's sound outputs, and a switch for test runs that need no sound at all.
class Sound : public QObject
{
    Q_OBJECT

public:
    // Makes `player`, a child of `owner`, with its own `output`, which has no parent and belongs to
    // the caller, at `volume` (0.0 to 1.0), and the Sound that keeps the player. The output is
    // muted while the game's sound is off.
    static Sound* make(QObject* owner, QMediaPlayer*& player, QAudioOutput*& output, float volume);

    // The Sound that keeps `player`; null for a null player or one made otherwise.
    static Sound* of(const QMediaPlayer* player);

    // Plays the sound at `url` (a qrc URL), cutting off whatever the player was playing. The sound
    // starts as soon as the event loop runs again; of several asked for before that, the last plays.
    // A sound that still plays is cut off at once but let go of a little later, when the player can
    // do so without keeping the game waiting.
    void play(const QString& url);

    // Gives the player `url` to play later (replay()), without starting it; a sound asked for with
    // play() and not yet started is forgotten.
    void load(const QString& url);

    // Plays the player's sound again from its beginning.
    void replay();

    // Cuts off the sound that plays, at once; the player itself is stopped a moment later, when it
    // can be without keeping the game waiting. A sound asked for and not yet started is forgotten.
    void stop();

    // Cuts off the sound as stop() does and then lets go of it: the player is left with no sound,
    // nothing is asked for (asked()), and the next one asked for shows in its source.
    void forget();

    // Gives the player the sound at `url` (a qrc URL) to play over and over without end, as a
    // stream that never ends (see sound.cpp), without starting it. For a player that plays only
    // this sound, the music.
    void load_endless(const QString& url);

    // start() plays the player's sound on from where it stands: from its beginning once it has
    // ended, on where it plays (an effect only where there is a sound output, the endless sound
    // anywhere); pause() holds it where it is.
    void start();
    void pause();

    // True while a sound asked for with play() or load() has not yet been given to the player.
    bool waiting() const;

    // The sound last asked for, whether or not it has reached the player yet.
    QUrl asked() const { return asked_for; }

    // Stops the player and lets go of its stream, so that it can then be deleted safely: the Linux
    // media back end of Qt 6.4 can crash when it tears down a player that still holds a stream.
    // Null is let be.
    static void release(QMediaPlayer* player);

    // What a screen's destructor does with its player and output: both are deleted and their
    // pointers set to null. A player whose sound still plays is silenced at once and deleted a
    // moment later, once it can let go of its sound without keeping the game waiting.
    static void retire(QMediaPlayer*& player, QAudioOutput*& output);
    // How many players let go of by retire() are still settling.
    static int retiring();

    // Turns every sound of the game off (true) or on again: the outputs of all players, those made
    // later included, are muted or not.
    static void set_all_off(bool off);
    static bool all_off();

    // True while the machine has an output to play sound through. Where it has none, the players
    // are given their sounds but never started, so that nothing waits on a sound that cannot be
    // heard.
    static bool device();

    // The machine's sound server has come, or come back: every player finds it (see sound.cpp).
    static void server_back();

    // For test runs that listen to nothing: while on, no player is given any sound, so the media
    // back end loads nothing and plays nothing; each Sound still keeps what it was asked for
    // (asked()), and the game goes on as it does without a sound device. Set it before the players
    // are made.
    static void set_media_off(bool off);
    static bool media_off();

private:
    explicit Sound(QMediaPlayer* player);
    ~Sound() override;
    static QList<Sound*>& all();

    void give(const QUrl& url);
    void find_server();
    bool renew_way();
    void start_pending();
    void cut_off();
    void start_once_loaded();
    void answer_loading(int status);
    void reload();
    void settle(std::function<void()> then, int delay_ms);
    void wait_to_stop(std::function<void()> then, int delay_ms, int waits_left);
    void set_muted(bool muted);
    void forget_pending();
    bool busy() const;
    bool loading() const;

    QMediaPlayer* const player; // the parent

    QString pending;                // the sound to give the player once the event loop runs again
    bool has_pending = false;       // whether `pending` is waiting to be given
    bool load_only = false;         // the pending sound is only to be loaded, not started
    bool cutting = false;           // the sound that plays is being cut off to make way for it
    bool start_on_load = false;     // the sound starts as soon as it has loaded
    bool reloaded = false;          // a sound that failed to load has been given once more
    bool endless = false;           // the player plays the endless sound (load_endless())
    bool stale = false;             // made before the sound server came back
    bool hushed = false;            // muted by the Sound itself while its sound is cut off
    QPointer<QIODevice> stream;     // the endless sound's stream
    QUrl asked_for;
};

#endif // SOUND_H
