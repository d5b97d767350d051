// The game's sounds played through a sound server's null sink (run by tests/with-null-sink.sh) in
// every way the game plays them: to their end, cut off by the next one early, midway and just
// before their end, started again after their end, stopped, restarted while they play, and let go
// of with their screen, also while they are being cut off. Whatever the moment, the game never
// stands still: a watchdog finds any hold of the GUI thread.

#include "sound.h"
#include "testkit.h"
#include "watchdog.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QObject>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

const QString yes = QStringLiteral("qrc:/resource/sound/yes.mp3");   // 0.81 s
const QString nea = QStringLiteral("qrc:/resource/sound/nea.wav");   // 0.73 s
const QString tuk = QStringLiteral("qrc:/resource/sound/tuk.mp3");   // 0.44 s
const QString bark = QStringLiteral("qrc:/resource/sound/lay.mp3");  // 5.59 s

// One thing a screen does with its player, and how long the game then runs on before the next.
struct Step
{
    enum Kind { play, load, replay, start, stop, retire } kind;
    QString url;
    int then_ms;
};
using Steps = QList<Step>;

} // namespace

Q_DECLARE_METATYPE(Steps)

class TestSoundPlay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void neverHoldsTheGame_data();
    void neverHoldsTheGame();
    void aTestRunCanListenToNothing();
    void aSoundGivenBeforeTheServerCameBackIsGivenAnew_data();
    void aSoundGivenBeforeTheServerCameBackIsGivenAnew();
};

void TestSoundPlay::initTestCase()
{
    if (qEnvironmentVariableIsSet("PT_NO_NULL_SINK"))
        QSKIP("no PulseAudio server to start a null sink with (pulseaudio is not installed)");
}

void TestSoundPlay::cleanup()
{
    Sound::set_media_off(false);
    QTRY_COMPARE_WITH_TIMEOUT(Sound::retiring(), 0, 5000);
}

void TestSoundPlay::neverHoldsTheGame_data()
{
    QTest::addColumn<Steps>("steps");
    using S = Step;
    QTest::newRow("to their end") << Steps{{S::play, yes, 1300}, {S::play, nea, 1200},
                                           {S::play, tuk, 900}, {S::play, yes, 1300}};
    QTest::newRow("cut off at once")
        << Steps{{S::play, yes, 0}, {S::play, nea, 5}, {S::play, yes, 30}, {S::play, nea, 800}};
    QTest::newRow("cut off midway") << Steps{{S::play, yes, 400}, {S::play, nea, 350},
                                             {S::play, yes, 400}, {S::play, nea, 900}};
    QTest::newRow("cut off just before their end")
        << Steps{{S::play, yes, 760}, {S::play, nea, 690}, {S::play, yes, 790},
                 {S::play, nea, 720}, {S::play, yes, 1200}};
    QTest::newRow("cut off just after their end")
        << Steps{{S::play, yes, 840}, {S::play, nea, 760}, {S::play, yes, 830}, {S::play, nea, 900}};
    QTest::newRow("the bark started again after its end, then stopped")
        << Steps{{S::play, bark, 3000}, {S::start, {}, 3000}, {S::start, {}, 3000},
                 {S::start, {}, 0}, {S::stop, {}, 500}};
    QTest::newRow("stopped while playing")
        << Steps{{S::play, yes, 300}, {S::stop, {}, 300}, {S::play, nea, 700}, {S::stop, {}, 300}};
    QTest::newRow("the knock restarted again and again")
        << Steps{{S::load, tuk, 200}, {S::replay, {}, 100}, {S::replay, {}, 300},
                 {S::replay, {}, 420}, {S::replay, {}, 440}, {S::replay, {}, 1000}};
    QTest::newRow("let go of while playing")
        << Steps{{S::play, yes, 300}, {S::retire, {}, 1000}};
    QTest::newRow("let go of while being cut off")
        << Steps{{S::play, yes, 300}, {S::stop, {}, 10}, {S::retire, {}, 1000}};
    QTest::newRow("let go of just before the end")
        << Steps{{S::play, nea, 700}, {S::retire, {}, 1000}};
}

void TestSoundPlay::neverHoldsTheGame()
{
    QFETCH(Steps, steps);
    const Watchdog watchdog;
    QObject screen;
    QMediaPlayer* player = nullptr;
    QAudioOutput* output = nullptr;
    Sound::make(&screen, player, output, 1.0f);
    std::unique_ptr<QAudioOutput> owned(output);
    for (const Step& step : std::as_const(steps)) {
        Sound* sound = Sound::of(player);
        switch (step.kind) {
        case Step::play: sound->play(step.url); break;
        case Step::load: sound->load(step.url); break;
        case Step::replay: sound->replay(); break;
        case Step::start: sound->start(); break;
        case Step::stop: sound->stop(); break;
        case Step::retire:
            output = owned.release();
            Sound::retire(player, output);
            break;
        }
        if (!player)
            break;
        QTest::qWait(step.then_ms);
    }
    QTest::qWait(200);
    if (player) {
        Sound::retire(player, output);
        owned.release();
    }
    qInfo("longest hold: %s", qPrintable(watchdog.longest_per_screen().trimmed()));
    QVERIFY2(watchdog.fault().isEmpty(), qPrintable(watchdog.fault()));
}

// Switched off for a test run, the players are given nothing at all: the back end loads no sound,
// and each Sound still tells what it was asked for.
void TestSoundPlay::aTestRunCanListenToNothing()
{
    Sound::set_media_off(true);
    QObject screen;
    QMediaPlayer* player = nullptr;
    QAudioOutput* output = nullptr;
    Sound::make(&screen, player, output, 1.0f);
    std::unique_ptr<QAudioOutput> owned(output);
    Sound::of(player)->play(yes);
    QCOMPARE(Sound::of(player)->asked(), QUrl(yes));
    Sound::of(player)->load_endless(nea);
    Sound::of(player)->start();
    QCOMPARE(Sound::of(player)->asked(), QUrl(nea));
    QTest::qWait(50);
    QCOMPARE(player->source(), QUrl());
    QCOMPARE(player->playbackState(), QMediaPlayer::StoppedState);
    QVERIFY(!Sound::of(player)->waiting());
}

// After the sound server has come back, a sound the player was given before is played on a new way
// to the server, whether it is replayed (level 3's knock) or started again (level 5's bark): the
// player is given it afresh, and it plays.
void TestSoundPlay::aSoundGivenBeforeTheServerCameBackIsGivenAnew_data()
{
    QTest::addColumn<bool>("replayed");
    QTest::addColumn<QString>("url");
    QTest::newRow("replayed") << true << tuk;
    QTest::newRow("started again") << false << yes;
}

void TestSoundPlay::aSoundGivenBeforeTheServerCameBackIsGivenAnew()
{
    QFETCH(bool, replayed);
    QFETCH(QString, url);
    if (!Sound::device())
        QSKIP("no sound output to play through");
    QObject screen;
    QMediaPlayer* player = nullptr;
    QAudioOutput* output = nullptr;
    Sound::make(&screen, player, output, 1.0f);
    std::unique_ptr<QAudioOutput> owned(output);
    Sound* sound = Sound::of(player);
    sound->load(url);
    QTRY_COMPARE_WITH_TIMEOUT(player->mediaStatus(), QMediaPlayer::LoadedMedia, 5000);

    Sound::server_back();
    QSignalSpy given(player, &QMediaPlayer::sourceChanged);
    replayed ? sound->replay() : sound->start();
    QTRY_VERIFY_WITH_TIMEOUT(given.size() >= 2, 5000);
    QCOMPARE(given.at(0).at(0).toUrl(), QUrl());
    QCOMPARE(given.last().at(0).toUrl(), QUrl(url));
    QTRY_COMPARE_WITH_TIMEOUT(player->playbackState(), QMediaPlayer::PlayingState, 5000);
    QCOMPARE(sound->asked(), QUrl(url));
    output = owned.release();
    Sound::retire(player, output);
}

QTEST_MAIN(TestSoundPlay)
#include "tst_soundplay.moc"
