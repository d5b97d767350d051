// How fast the game answers a child's presses while its sounds come and go. A child presses at
// moments of its own; the press waits for as long as the game is busy with anything else, sounds
// included. The same presses are made with no sound device at all (as on the build machines and on
// some school computers) and, run by tests/with-null-sink.sh, with a sound server whose only
// output is a null sink: on both, every press is answered at once.

#include "level_02.h"
#include "levelkit.h"
#include "picobject.h"
#include "sound.h"
#include "testkit.h"

#include <QElapsedTimer>
#include <QMediaPlayer>
#include <QPointer>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

// How long a press may wait for its answer. A turn of the event loop takes a few milliseconds, a
// full repaint of the screen some ten more; the media back end held the game for a whole second
// whenever a sound was cut off while it still loaded, which in the presses below is every press
// that follows the one before within a few tens of milliseconds, over a third of them. A machine
// whose every core is busy with other work also makes a press wait for its turn now and then, one
// in many: once 346 ms, once 801 ms (with the sound server as starved as the game). So a run's
// waits are judged by how many lie beyond the bound, not by the longest: all but a machine's
// turns lie within it.
constexpr qint64 answer_bound_ms = 250;
constexpr int turns_allowed = 2;
// A wait measured once is a hold when it lasts the back end's second.
constexpr qint64 hold_ms = 1000;

// Empty when all of `waits` but `turns_allowed` lie within answer_bound_ms; else the waits beyond.
QString waits_beyond_the_bound(const QList<qint64>& waits)
{
    QStringList beyond;
    for (qint64 wait : waits) {
        if (wait > answer_bound_ms)
            beyond.append(QString::number(wait));
    }
    return beyond.size() <= turns_allowed ? QString() : beyond.join(QStringLiteral(" ms, "));
}

// A child's pauses between presses, in milliseconds, taken in turn: most presses come while the
// sound of the press before still plays (every sound lasts most of a second), at its start, in its
// middle or near its end; some after it has ended.
const QList<int> pauses = {30, 5, 120, 60, 400, 15, 250, 90, 700, 40, 550, 10, 180};

} // namespace

class TestAnswers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void toolsAnswerAtOnceWhileTheirSoundsPlay();
    void aLevelWonWhileItsSoundPlaysGoesAtOnce();
    void soundsStartOnlyWhereTheyCanBeHeard();
    void aSoundThatFailsToLoadHoldsNothing();
};

void TestAnswers::initTestCase()
{
    if (qEnvironmentVariableIsSet("PT_NO_NULL_SINK"))
        QSKIP("no PulseAudio server to start a null sink with (pulseaudio is not installed)");
}

// Sixty presses in the shed, each answered by a sound: every ninth takes the tool the grandfather
// wishes for, which shrinks at once to glide onto the shelf, and all others a tool he does not
// want yet, which changes nothing but the sound. A press is due once its pause is over, and its
// wait counts from then until the level has taken it.
void TestAnswers::toolsAnswerAtOnceWhileTheirSoundsPlay()
{
    auto level = testkit::make_level<Level_02>(2);
    level->showFullScreen();
    QVERIFY(QTest::qWaitForWindowExposed(level.get()));

    QList<qint64> waits;
    for (int press = 0; press < 60; ++press) {
        const bool right = press % 9 == 8;
        const int wished = level->value_m[level->STEP_NUMBER];
        PicObject* tool =
            level->instruments[right ? wished : level->value_m[level->STEP_NUMBER + 1]];
        const QSize size = tool->size();
        const int ms = pauses[press % pauses.size()];
        QElapsedTimer clock;
        clock.start();
        QTest::qWait(ms); // the event loop runs on, with the level's sounds and timers
        testkit::click(level.get(), testkit::grip(tool));
        waits.append(clock.elapsed() - ms);
        if (right)
            QVERIFY2(tool->size() != size, qPrintable(QStringLiteral("press %1").arg(press)));
    }
    QCOMPARE(level->STEP_NUMBER, 6);

    const qint64 longest = *std::max_element(waits.cbegin(), waits.cend());
    std::sort(waits.begin(), waits.end());
    qInfo("%d presses; waited for their answers: median %lld ms, longest %lld ms",
          int(waits.size()), waits[waits.size() / 2], longest);
    const QString beyond = waits_beyond_the_bound(waits);
    QVERIFY2(beyond.isEmpty(), qPrintable(beyond));
    testkit::let_sound_load(level->sound);
}

// The shell deletes a level inside the report of its win, often while the level's last sound
// still plays: the deletion must not hold the game, and the player goes a moment later.
void TestAnswers::aLevelWonWhileItsSoundPlaysGoesAtOnce()
{
    QList<qint64> waits;
    for (int run = 0; run < 12; ++run) {
        auto level = testkit::make_level<Level_02>(2);
        level->showFullScreen();
        QVERIFY(QTest::qWaitForWindowExposed(level.get()));
        testkit::click(level.get(), testkit::grip(level->instruments[level->value_m[1]]));
        QTRY_VERIFY(level->sound->source().isValid()); // the refusing sound has started
        QTest::qWait(pauses[run % pauses.size()]);
        const QPointer<QMediaPlayer> player = level->sound;
        QElapsedTimer clock;
        clock.start();
        level.reset();
        waits.append(clock.elapsed());
        QTRY_VERIFY(!player);
    }
    const qint64 longest = *std::max_element(waits.cbegin(), waits.cend());
    qInfo("%d levels deleted while their sound played; the longest deletion took %lld ms",
          int(waits.size()), longest);
    const QString beyond = waits_beyond_the_bound(waits);
    QVERIFY2(beyond.isEmpty(), qPrintable(beyond));
}

// Where the machine has no sound output the refusing sound is given to the level's player, so the
// level goes on as anywhere else, but never started; through the null sink it plays.
void TestAnswers::soundsStartOnlyWhereTheyCanBeHeard()
{
    auto level = testkit::make_level<Level_02>(2);
    level->showFullScreen();
    QVERIFY(QTest::qWaitForWindowExposed(level.get()));
    testkit::click(level.get(), testkit::grip(level->instruments[level->value_m[1]]));
    QTRY_COMPARE(level->sound->source(), QUrl(levelkit::wrong_sound));
    testkit::let_sound_load(level->sound);
    const bool playing = level->sound->playbackState() == QMediaPlayer::PlayingState;
    QCOMPARE(playing, Sound::device());
    testkit::let_sound_load(level->sound);
}

// Now and then, on a busy machine, the media back end fails to load a sound that is fine. A sound
// that cannot load at all stands in for it here: it is loaded once more, then left silent, and the
// next press is answered at once, with its own sound.
void TestAnswers::aSoundThatFailsToLoadHoldsNothing()
{
    if (!Sound::device())
        QSKIP("with no sound output, no sound is ever started, so none is loaded again");
    QTemporaryFile broken;
    QVERIFY(broken.open());
    broken.write(QByteArray(4096, 'x'));
    broken.flush();
    const QUrl url = QUrl::fromLocalFile(broken.fileName());

    auto level = testkit::make_level<Level_02>(2);
    level->showFullScreen();
    QVERIFY(QTest::qWaitForWindowExposed(level.get()));
    QSignalSpy sources(level->sound, &QMediaPlayer::sourceChanged);
    Sound::of(level->sound)->play(url.toString());
    QTRY_COMPARE(sources.size(), 3); // given, let go of, given again
    QCOMPARE(sources.at(2).at(0).toUrl(), url);
    QTRY_COMPARE(level->sound->mediaStatus(), QMediaPlayer::InvalidMedia);
    QCOMPARE(level->sound->playbackState(), QMediaPlayer::StoppedState);

    QElapsedTimer clock;
    clock.start();
    testkit::click(level.get(), testkit::grip(level->instruments[level->value_m[1]]));
    QTRY_COMPARE(level->sound->source(), QUrl(levelkit::wrong_sound));
    QVERIFY2(clock.elapsed() < hold_ms, qPrintable(QString::number(clock.elapsed())));
    QTRY_COMPARE(level->sound->playbackState(), QMediaPlayer::PlayingState);
    testkit::let_sound_load(level->sound);
}

QTEST_MAIN(TestAnswers)
#include "tst_answers.moc"
