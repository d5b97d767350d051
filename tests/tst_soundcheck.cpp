// Every sound of the game as a child hears it: each file decoded from the executable's bundles the
// way the game's players decode it, at the volume the game plays it. No sound clips; the effects
// are all about as loud as each other; a miss is answered more softly than a success; the music
// sits well under all of them; and the music's loop flows from its end back into its start with
// no jump, click or gap.

#include "catalogue.h"
#include "fft.h"
#include "level_01.h"
#include "loudness.h"
#include "mainwindow.h"
#include "sounddecode.h"
#include "testkit.h"

#include <QAudioOutput>
#include <QFile>
#include <QMediaPlayer>
#include <QTest>

#include <algorithm>
#include <complex>
#include <map>

namespace {

const QString right_sound = QStringLiteral("qrc:/resource/sound/yes.mp3");
const QString wrong_sound = QStringLiteral("qrc:/resource/sound/nea.wav");

// How near the effects stand to each other, how far a miss stays under a success, how far the
// music stays under the softest effect, and how far every wave stays from full scale.
const double effect_spread_db = 1;
const double miss_under_success_db = 2;
const double music_under_effects_db = 6;
const double true_peak_limit_db = -0.5;

struct HeardSound
{
    QString url;
    DecodedSound decoded;
    Loudness measured;
};

double to_db(double amplitude)
{
    return 20 * std::log10(amplitude);
}

// --- The loop seam: the last sample of the music is followed by its first. -------------------

// Sample `k` frames from the seam of a loop: negative before it (the end), 0 and up after it.
float around_seam(const std::vector<float>& channel, long k)
{
    const long n = long(channel.size());
    return channel[std::size_t(((k % n) + n) % n)];
}

// The step from the last sample to the first must be no bigger than the steps that the music
// takes just before and after it: a bigger one is a jump the ear hears as a click.
QString jump_at_seam(const std::vector<float>& channel, double rate)
{
    const long nearby = long(0.05 * rate);
    double largest = 0;
    for (long k = -nearby + 1; k < nearby; ++k)
        if (k != 0)
            largest = std::max(
                largest, double(std::fabs(around_seam(channel, k) - around_seam(channel, k - 1))));
    const double jump = std::fabs(around_seam(channel, 0) - around_seam(channel, -1));
    if (jump <= 1.5 * largest + 1e-4)
        return QString();
    return QStringLiteral("the wave jumps by %1 at the seam, its largest step nearby is %2")
        .arg(jump)
        .arg(largest);
}

// No stretch of 5 ms within 50 ms of the seam is near silence next to the music around it.
QString gap_at_seam(const std::vector<float>& channel, double rate)
{
    const auto rms = [&](long from, long to) {
        double sum = 0;
        for (long k = from; k < to; ++k)
            sum += double(around_seam(channel, k)) * around_seam(channel, k);
        return std::sqrt(sum / double(to - from));
    };
    const long window = long(0.005 * rate);
    const long half_second = long(0.5 * rate);
    const double around = rms(-half_second, half_second);
    for (long from = -10 * window; from < 10 * window; from += window) {
        const double here = rms(from, from + window);
        if (here < around * 0.03) // 30 dB down
            return QStringLiteral("the music falls silent %1 ms from the seam (%2 dB)")
                .arg(1000.0 * from / rate)
                .arg(to_db(here / around));
    }
    return QString();
}

// Energy above 4 kHz in 1024 samples under a Hann window centred `centre` frames from the seam.
double treble_energy(const std::vector<float>& channel, double rate, long centre)
{
    const long n = 1024;
    std::vector<std::complex<double>> spectrum(n);
    for (long i = 0; i < n; ++i)
        spectrum[std::size_t(i)] = around_seam(channel, centre - n / 2 + i)
                                   * (0.5 - 0.5 * std::cos(2 * pi * double(i) / double(n)));
    fft(spectrum);
    double energy = 0;
    for (long bin = long(4000 * n / rate); bin < n / 2; ++bin)
        energy += std::norm(spectrum[std::size_t(bin)]);
    return energy;
}

// A click spreads over the whole spectrum: across the seam, the treble of the window that holds
// it must not rise above the treble of the windows before and after it.
QString click_at_seam(const std::vector<float>& channel, double rate)
{
    double neighbours = 0;
    for (long j = -8; j <= 8; ++j)
        if (j != 0)
            neighbours = std::max(neighbours, treble_energy(channel, rate, 512 * j));
    const double seam = treble_energy(channel, rate, 0);
    if (seam <= 2 * neighbours + 1e-9) // 3 dB
        return QString();
    return QStringLiteral("the treble rises %1 dB at the seam")
        .arg(10 * std::log10(seam / neighbours));
}

QStringList seam_faults(const Stereo& audio, int channels, double rate)
{
    QStringList faults;
    for (const std::vector<float>* channel : {&audio.left, &audio.right}) {
        if (channel == &audio.right && channels == 1)
            break;
        for (const QString& fault : {gap_at_seam(*channel, rate), jump_at_seam(*channel, rate),
                                     click_at_seam(*channel, rate)})
            if (!fault.isEmpty())
                faults.append(fault);
    }
    return faults;
}

} // namespace

class TestSoundCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void noSoundClips_data();
    void noSoundClips();
    void effectsAreAboutEquallyLoud();
    void aMissIsAnsweredMoreSoftlyThanASuccess();
    void musicSitsUnderTheEffects();
    void musicLoopFlowsFromItsEndIntoItsStart_data();
    void musicLoopFlowsFromItsEndIntoItsStart();
    void seamCheckHearsEveryFault_data();
    void seamCheckHearsEveryFault();

private:
    void hearEverySound();
    void learnHowTheGamePlays();
    void printFigures() const;
    double heardLoudness(const HeardSound& sound) const;
    double heardRms(const HeardSound& sound) const;
    const HeardSound& sound(const QString& url) const { return sounds.at(url); }

    std::map<QString, HeardSound> sounds;
    QStringList loopingMusic;
    float musicVolume = 0;
    float effectVolume = 0;
};

void TestSoundCheck::initTestCase()
{
    hearEverySound();
    learnHowTheGamePlays();
    QVERIFY(sounds.count(right_sound) && sounds.count(wrong_sound));
    QVERIFY(!loopingMusic.isEmpty());
    printFigures();
}

void TestSoundCheck::hearEverySound()
{
    QList<CatalogueEntry> entries;
    QString error;
    QVERIFY2(readCatalogue(qEnvironmentVariable("PT_CATALOGUE"), &entries, &error),
             qPrintable(error));
    for (const CatalogueEntry& e : qAsConst(entries)) {
        if (e.recipe != QLatin1String("sound"))
            continue;
        QFile file(QStringLiteral(":/resource/") + e.path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(e.path));
        HeardSound heard;
        heard.url = QStringLiteral("qrc:/resource/") + e.path;
        heard.decoded = decodeSound(file.readAll(), e.extension() == QLatin1String("wav"));
        QVERIFY2(heard.decoded.facts.valid, qPrintable(heard.decoded.facts.problem));
        heard.measured = measureLoudness(heard.decoded.audio, heard.decoded.facts.channels,
                                         heard.decoded.facts.sampleRate);
        sounds[heard.url] = heard;
    }
}

// The start screen plays the looping music at its volume, and the levels play their effects at
// theirs: both are read from the game's own players.
void TestSoundCheck::learnHowTheGamePlays()
{
    MainWindow shell(nullptr);
    const QList<QMediaPlayer*> players = shell.findChildren<QMediaPlayer*>();
    for (QMediaPlayer* player : players) {
        testkit::let_sound_load(player);
        if (player->loops() == QMediaPlayer::Infinite) {
            loopingMusic.append(player->source().toString());
            musicVolume = player->audioOutput()->volume();
        }
    }
    const std::unique_ptr<Level_01> hub = testkit::make_level<Level_01>(1);
    auto* effects = hub->findChild<QMediaPlayer*>();
    QVERIFY(effects && effects->audioOutput());
    effectVolume = effects->audioOutput()->volume();
}

void TestSoundCheck::printFigures() const
{
    for (const auto& [url, heard] : sounds)
        qInfo("%-34s loudness %6.1f dB  RMS %6.1f dB  peak %6.1f dB  true peak %6.1f dB  (heard "
              "%6.1f dB)",
              qPrintable(url), heard.measured.loudness, heard.measured.rms,
              heard.measured.samplePeak, heard.measured.truePeak, heardLoudness(heard));
}

double TestSoundCheck::heardLoudness(const HeardSound& sound) const
{
    const bool music = loopingMusic.contains(sound.url);
    return sound.measured.loudness + to_db(music ? musicVolume : effectVolume);
}

double TestSoundCheck::heardRms(const HeardSound& sound) const
{
    const bool music = loopingMusic.contains(sound.url);
    return sound.measured.rms + to_db(music ? musicVolume : effectVolume);
}

void TestSoundCheck::noSoundClips_data()
{
    QTest::addColumn<QString>("url");
    for (const auto& entry : sounds)
        QTest::newRow(qPrintable(entry.first)) << entry.first;
}

// No sample reaches full scale, and the wave between the samples keeps some room below it too,
// which a player's resampling needs.
void TestSoundCheck::noSoundClips()
{
    QFETCH(QString, url);
    const HeardSound& heard = sound(url);
    const Stereo& audio = heard.decoded.audio;
    QVERIFY(audio.frames() > 0);
    int atFullScale = 0;
    for (std::size_t i = 0; i < audio.frames(); ++i)
        for (float sample : {audio.left[i], audio.right[i]})
            atFullScale += std::fabs(sample) >= 32767 / 32768.0f;
    QCOMPARE(atFullScale, 0);
    QVERIFY2(heard.measured.truePeak <= true_peak_limit_db,
             qPrintable(QStringLiteral("peaks at %1 dB").arg(heard.measured.truePeak)));
}

// Every effect but the miss's answer stands within a decibel of the others' middle.
void TestSoundCheck::effectsAreAboutEquallyLoud()
{
    std::vector<double> levels;
    for (const auto& [url, heard] : sounds)
        if (!loopingMusic.contains(url) && url != wrong_sound)
            levels.push_back(heardLoudness(heard));
    QVERIFY(levels.size() >= 5);
    std::sort(levels.begin(), levels.end());
    const double middle = levels[levels.size() / 2];
    for (const auto& [url, heard] : sounds) {
        if (loopingMusic.contains(url) || url == wrong_sound)
            continue;
        QVERIFY2(std::fabs(heardLoudness(heard) - middle) <= effect_spread_db,
                 qPrintable(QStringLiteral("%1 is %2 dB loud, the effects' middle %3 dB")
                                .arg(url)
                                .arg(heardLoudness(heard))
                                .arg(middle)));
    }
}

// Softer by the ear's weighting and by plain RMS alike: a bright chime and a low "uh-oh" weigh
// differently in the two, and the miss must be the softer in both.
void TestSoundCheck::aMissIsAnsweredMoreSoftlyThanASuccess()
{
    const HeardSound& miss = sound(wrong_sound);
    const HeardSound& success = sound(right_sound);
    QVERIFY2(heardLoudness(miss) <= heardLoudness(success) - miss_under_success_db,
             qPrintable(QStringLiteral("loudness: miss %1 dB, success %2 dB")
                            .arg(heardLoudness(miss))
                            .arg(heardLoudness(success))));
    QVERIFY2(heardRms(miss) <= heardRms(success) - miss_under_success_db,
             qPrintable(QStringLiteral("RMS: miss %1 dB, success %2 dB")
                            .arg(heardRms(miss))
                            .arg(heardRms(success))));
}

// As it is played, the music stays well under every effect, the soft answer to a miss included.
void TestSoundCheck::musicSitsUnderTheEffects()
{
    for (const QString& music : qAsConst(loopingMusic)) {
        QVERIFY2(sounds.count(music), qPrintable(music));
        for (const auto& [url, heard] : sounds) {
            if (loopingMusic.contains(url))
                continue;
            QVERIFY2(heardLoudness(sound(music)) <= heardLoudness(heard) - music_under_effects_db,
                     qPrintable(QStringLiteral("%1 is heard at %2 dB, %3 at %4 dB")
                                    .arg(music)
                                    .arg(heardLoudness(sound(music)))
                                    .arg(url)
                                    .arg(heardLoudness(heard))));
            QVERIFY2(heardRms(sound(music)) <= heardRms(heard) - music_under_effects_db,
                     qPrintable(url));
        }
    }
}

void TestSoundCheck::musicLoopFlowsFromItsEndIntoItsStart_data()
{
    QTest::addColumn<QString>("url");
    for (const QString& music : qAsConst(loopingMusic))
        QTest::newRow(qPrintable(music)) << music;
}

void TestSoundCheck::musicLoopFlowsFromItsEndIntoItsStart()
{
    QFETCH(QString, url);
    const DecodedSound& music = sound(url).decoded;
    const QStringList faults =
        seam_faults(music.audio, music.facts.channels, music.facts.sampleRate);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

// One second of a loop that fits its length exactly, and the faults a seam can have.
void TestSoundCheck::seamCheckHearsEveryFault_data()
{
    QTest::addColumn<double>("cycles"); // of the tone in the second: whole ones loop cleanly
    QTest::addColumn<int>("silentFrames");
    QTest::addColumn<double>("noiseAtSeam");
    QTest::addColumn<QString>("fault");
    QTest::newRow("seamless") << 441.0 << 0 << 0.0 << QString();
    QTest::newRow("the tone stops a quarter into a cycle") << 440.25 << 0 << 0.0 << "jumps";
    QTest::newRow("a decoder's silence at the start") << 441.0 << 1105 << 0.0 << "silent";
    QTest::newRow("a crackle across the seam") << 441.0 << 0 << 0.05 << "treble";
}

void TestSoundCheck::seamCheckHearsEveryFault()
{
    QFETCH(double, cycles);
    QFETCH(int, silentFrames);
    QFETCH(double, noiseAtSeam);
    QFETCH(QString, fault);
    const double rate = 44100;
    const long frames = long(rate);
    Stereo loop{std::size_t(frames)};
    Random random(7);
    for (long i = 0; i < frames; ++i) {
        const double t = double(i) / double(frames);
        double x = 0.3 * std::sin(2 * pi * cycles * t) + 0.1 * std::sin(2 * pi * 3 * cycles * t);
        const long fromSeam = std::min(i, frames - i);
        if (fromSeam < 100) // 2 ms either side of the seam
            x += noiseAtSeam * random.noise();
        if (i < silentFrames)
            x = 0;
        loop.left[std::size_t(i)] = loop.right[std::size_t(i)] = float(x);
    }
    const QString faults = seam_faults(loop, 2, rate).join(QStringLiteral("; "));
    if (fault.isEmpty())
        QVERIFY2(faults.isEmpty(), qPrintable(faults));
    else
        QVERIFY2(faults.contains(fault), qPrintable(faults));
}

QTEST_MAIN(TestSoundCheck)
#include "tst_soundcheck.moc"
