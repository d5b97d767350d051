// The score format and the mix that the sounds of the game are made from.

#include "loudness.h"
#include "mixdown.h"
#include "score.h"
#include "synthvoices.h"

#include <QTest>

#include <cmath>

namespace {

// A part's notes as "beat/beats/key/velocity" words, the way a test can spell them out.
QString describeNotes(const ScorePart& part)
{
    QStringList words;
    for (const ScoreNote& note : part.notes)
        words << QStringLiteral("%1/%2/%3/%4")
                     .arg(note.beat)
                     .arg(note.beats)
                     .arg(note.key)
                     .arg(note.velocity);
    return words.join(QLatin1Char(' '));
}

double energy(const Stereo& audio, std::size_t from, std::size_t to)
{
    double sum = 0;
    for (std::size_t i = from; i < to; ++i)
        sum += double(audio.left[i]) * audio.left[i] + double(audio.right[i]) * audio.right[i];
    return sum;
}

} // namespace

class TestSound : public QObject
{
    Q_OBJECT

private slots:
    void notes_data();
    void notes();
    void errors_data();
    void errors();
    void loopLaysItsTailOverItsStart_data();
    void loopLaysItsTailOverItsStart();
    void everyVoiceDiesAwayBeforeItStops_data();
    void everyVoiceDiesAwayBeforeItStops();
    void loudness_data();
    void loudness();
    void truePeakFindsThePeakBetweenSamples();
};

void TestSound::notes_data()
{
    QTest::addColumn<QString>("score");
    QTest::addColumn<QString>("expected");

    QTest::newRow("lengths carry on") << "part p voice=knock\n c4:1/2 d4 e4:2 f4"
                                      << "0/0.5/60/90 0.5/0.5/62/90 1/2/64/90 3/2/65/90";
    QTest::newRow("octaves carry on, sharps and flats")
        << "part p voice=knock\n c5 d f# bb4 eb"
        << "0/1/72/90 1/1/74/90 2/1/78/90 3/1/70/90 4/1/63/90";
    QTest::newRow("chord, then rest") << "part p voice=knock\n [c4 e4 g4]:2 r:1 c4"
                                      << "0/2/60/90 0/2/64/90 0/2/67/90 3/1/60/90";
    QTest::newRow("a tie holds instead of striking again")
        << "part p voice=knock\n c4:2~ c4:1 c4 [c4 e4]~ [c4 e4]"
        << "0/3/60/90 3/1/60/90 4/2/60/90 4/2/64/90";
    QTest::newRow("velocity and accent") << "part p voice=knock\n v60 c4 d4> v120 e4>"
                                         << "0/1/60/60 1/1/62/76 2/1/64/127";
    QTest::newRow("phrases, transposed")
        << "phrase x\n c4:1 e4\npart p voice=knock\n @x @x+7 @x-12"
        << "0/1/60/90 1/1/64/90 2/1/67/90 3/1/71/90 4/1/48/90 5/1/52/90";
    QTest::newRow("bar lines may close several bars of rest")
        << "meter 3\npart p voice=knock\n | r:6 | c4:3 | # a comment\n"
        << "6/3/60/90";
}

void TestSound::notes()
{
    QFETCH(QString, score);
    QFETCH(QString, expected);
    Score parsed;
    QString error;
    QVERIFY2(parseScore(score, &parsed, &error), qPrintable(error));
    QCOMPARE(describeNotes(parsed.parts.first()), expected);
}

void TestSound::errors_data()
{
    QTest::addColumn<QString>("score");
    QTest::addColumn<QString>("expected");

    QTest::newRow("bar line inside a bar") << "meter 4\npart p voice=knock\n c4:3 | c4:1 |"
                                           << "line 3: part p: a bar line 3 beats into a bar of 4";
    QTest::newRow("unknown phrase") << "part p voice=knock\n c4 @tune"
                                    << "line 2: no phrase tune";
    QTest::newRow("unknown instrument") << "part p instrument=kazoo"
                                        << "line 1: part p: bad option";
    QTest::newRow("unknown voice") << "part p voice=kazoo"
                                   << "line 1: part p: bad option";
    QTest::newRow("part that makes no sound") << "part p gain=-3"
                                              << "line 1: part p needs";
    QTest::newRow("unreadable word") << "part p voice=knock\n\n c4 c4:x"
                                     << "line 3: cannot read 'c4:x'";
    QTest::newRow("notes outside a part") << "tempo 90\n c4"
                                          << "line 2: notes outside a part";
    QTest::newRow("velocity out of range") << "part p voice=knock\n v200 c4"
                                           << "line 2: velocity";
    QTest::newRow("a sound louder than the others") << "loudness 2\npart p voice=knock\n c4"
                                                    << "line 1: loudness 2 is out of range";
    QTest::newRow("phrase that plays itself") << "phrase x\n c4 @x\npart p voice=knock\n @x"
                                              << "line 2: phrases nest too deep";
}

void TestSound::errors()
{
    QFETCH(QString, score);
    QFETCH(QString, expected);
    Score parsed;
    QString error;
    QVERIFY(!parseScore(score, &parsed, &error));
    QVERIFY2(error.startsWith(expected), qPrintable(error));
}

// A knock struck just before the end of a one-second sound rings on for a while: a loop must
// bring that ring back at its start, a sound that ends must not.
void TestSound::loopLaysItsTailOverItsStart_data()
{
    QTest::addColumn<QString>("loop");
    QTest::addColumn<bool>("ringsAtStart");
    QTest::newRow("loop") << "loop" << true;
    QTest::newRow("one shot") << "" << false;
}

void TestSound::loopLaysItsTailOverItsStart()
{
    QFETCH(QString, loop);
    QFETCH(bool, ringsAtStart);
    const double rate = 8000;
    Score score;
    QString error;
    QVERIFY2(
        parseScore(
            QStringLiteral("tempo 60\n%1\npart p voice=knock reverb=0\n r:15/16 c5:1/16").arg(loop),
            &score, &error),
        qPrintable(error));
    Stereo mix;
    QVERIFY2(mixScore(score, rate, std::size_t(rate), QString(), &mix, &error), qPrintable(error));
    QCOMPARE(mix.frames(), std::size_t(rate));
    QVERIFY(energy(mix, 7500, 7600) > 0);
    QCOMPARE(energy(mix, 0, 800) > 0, ringsAtStart);
}

// A voice that stops while it still rings leaves a step into silence, heard as a click: every
// voice has faded to nothing by its last sample.
void TestSound::everyVoiceDiesAwayBeforeItStops_data()
{
    QTest::addColumn<QString>("voice");
    for (const char* voice : {"knock", "whoosh", "launch", "pop", "crackle", "sparkle", "bark"})
        QTest::newRow(voice) << QString::fromLatin1(voice);
}

void TestSound::everyVoiceDiesAwayBeforeItStops()
{
    QFETCH(QString, voice);
    const double rate = 44100;
    Stereo out(std::size_t(3 * rate));
    VoiceNote note;
    note.start = 0.1;
    note.length = 0.4;
    note.frequency = 392;
    note.seed = 42;
    playSynthVoice(voice, note, rate, &out);
    float peak = 0;
    std::size_t last = 0;
    for (std::size_t i = 0; i < out.frames(); ++i) {
        const float here = std::max(std::fabs(out.left[i]), std::fabs(out.right[i]));
        peak = std::max(peak, here);
        if (here > 0)
            last = i;
    }
    QVERIFY(peak > 0);
    QVERIFY(last + 1 < out.frames());
    const float step = std::max(std::fabs(out.left[last]), std::fabs(out.right[last]));
    QVERIFY2(
        step <= peak * 1e-4f, // 80 dB down
        qPrintable(QStringLiteral("stops %1 dB under its peak").arg(20 * std::log10(step / peak))));
}

// The loudness scale: a full-scale 1 kHz sine in one channel of two measures -3 dB (the weighting
// leaves 1 kHz as it is); a mono sound plays on both speakers and so measures 3 dB more than
// that one channel alone; silence after a sound hardly makes it softer (a plain average over the
// four seconds would take 6 dB off).
void TestSound::loudness_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<double>("amplitude");
    QTest::addColumn<double>("silenceAfter"); // seconds, after one second of the tone
    QTest::addColumn<double>("expected");
    QTest::addColumn<double>("tolerance");
    QTest::newRow("full scale, left only") << 2 << 1.0 << 0.0 << -3.01 << 0.05;
    QTest::newRow("mono at -20 dB") << 1 << 0.1 << 0.0 << -20.0 << 0.05;
    QTest::newRow("followed by three seconds of silence") << 2 << 1.0 << 3.0 << -3.01 << 1.0;
}

void TestSound::loudness()
{
    QFETCH(int, channels);
    QFETCH(double, amplitude);
    QFETCH(double, silenceAfter);
    QFETCH(double, expected);
    QFETCH(double, tolerance);
    const double rate = 48000;
    Stereo audio(std::size_t((1 + silenceAfter) * rate));
    for (std::size_t i = 0; i < std::size_t(rate); ++i)
        audio.left[i] = float(amplitude * std::sin(2 * pi * 1000 * double(i) / rate));
    const Loudness measured = measureLoudness(audio, channels, rate);
    QVERIFY2(std::fabs(measured.loudness - expected) <= tolerance,
             qPrintable(QString::number(measured.loudness)));
    QVERIFY(std::fabs(measured.samplePeak - 20 * std::log10(amplitude)) < 0.01);
}

// A sine at a quarter of the sample rate, sampled 45 degrees off its crests: no sample is
// louder than 0.71, but the wave between them reaches 1.
void TestSound::truePeakFindsThePeakBetweenSamples()
{
    std::vector<float> samples(4000);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(std::sin(pi / 2 * double(i) + pi / 4));
    QVERIFY(std::fabs(truePeakDb(samples)) < 0.2);
}

QTEST_GUILESS_MAIN(TestSound)
#include "tst_sound.moc"
