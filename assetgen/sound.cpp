// The "sound" recipe: plays art/sound/<name>.score (its format: art/sound/README.md) into the
// WAV or MP3 file that the catalogue describes, at the catalogue's length, rate and channels.
// Instruments come from a General MIDI soundfont (PT_SOUNDFONT, set by the build); everything an
// instrument cannot do is synthesized (synthvoices.h).

#include "sound.h"

#include "audioencode.h"
#include "loudness.h"
#include "mixdown.h"
#include "pictures.h"
#include "score.h"

#include <QDir>

#include <algorithm>
#include <cmath>

#ifndef PT_SOUNDFONT
#error "PT_SOUNDFONT, the path of the soundfont, is set by assetgen/CMakeLists.txt"
#endif

namespace {

// What the catalogue asks of the file.
struct SoundFormat
{
    double seconds = 0;
    int rate = 0;
    int channels = 0;
    int kbps = 0; // MP3 only; 0 for variable bit rate
    bool mp3 = false;
};

bool readFormat(const CatalogueEntry& entry, SoundFormat* format, QString* error)
{
    format->seconds = entry.doubleValue(QStringLiteral("length"));
    format->rate = entry.intValue(QStringLiteral("rate"));
    format->channels = entry.has(QStringLiteral("stereo")) ? 2
                       : entry.has(QStringLiteral("mono")) ? 1
                                                           : 0;
    format->mp3 = entry.extension() == QLatin1String("mp3");
    const QString bitrate = entry.value(QStringLiteral("bitrate"));
    format->kbps = bitrate == QLatin1String("vbr") ? 0 : bitrate.toInt();
    if (format->seconds <= 0 || format->rate < 8000 || format->channels == 0) {
        *error = QStringLiteral("a sound needs length=seconds, rate=Hz and mono or stereo");
        return false;
    }
    if (format->mp3 ? (format->kbps == 0 && bitrate != QLatin1String("vbr"))
                    : entry.extension() != QLatin1String("wav")) {
        *error = QStringLiteral("a sound is a .wav, or a .mp3 with bitrate=vbr or kbit/s");
        return false;
    }
    return true;
}

void mixToMono(Stereo* audio)
{
    for (std::size_t i = 0; i < audio->frames(); ++i)
        audio->left[i] = audio->right[i] = 0.5f * (audio->left[i] + audio->right[i]);
}

// Every sound of the game is made equally loud to the ear, so that no effect stands out from
// another; a score may make its own sound softer from there (`loudness` in the score), as the
// answer to a miss and the music do. The levels play their effects at full volume, the start
// screen its music at 0.3 of it: the music is heard well under the effects.
const double gameLoudness = -18;
// No point of the wave, between the samples too, comes nearer full scale than this: the MP3
// encoder's ringing and a player's resampling then cannot clip.
const double truePeakCeiling = -1;

// Brings the sound to its loudness, or refuses when its wave would then come too near full scale.
bool levelLoudness(Stereo* audio, int channels, double rate, double scoreLoudness, QString* error)
{
    const Loudness measured = measureLoudness(*audio, channels, rate);
    if (measured.loudness <= -100) {
        *error = QStringLiteral("the sound is silent");
        return false;
    }
    const double gainDb = gameLoudness + scoreLoudness - measured.loudness;
    if (measured.truePeak + gainDb > truePeakCeiling) {
        *error = QStringLiteral("at its loudness the sound would peak at %1 dB, above %2 dB: "
                                "soften its loudest moment")
                     .arg(measured.truePeak + gainDb, 0, 'f', 1)
                     .arg(truePeakCeiling);
        return false;
    }
    const float gain = float(dbToGain(gainDb));
    for (std::size_t i = 0; i < audio->frames(); ++i) {
        audio->left[i] *= gain;
        audio->right[i] *= gain;
    }
    return true;
}

} // namespace

bool makeSound(Job* job)
{
    SoundFormat format;
    if (!readFormat(job->entry, &format, &job->error))
        return false;
    const QString source = QDir(job->artDir)
                               .filePath(job->entry.folder() + QLatin1Char('/')
                                         + job->entry.baseName() + QStringLiteral(".score"));
    job->inputs.append(source);
    Score score;
    if (!readScore(source, &score, &job->error))
        return false;
    const QString soundfont = QStringLiteral(PT_SOUNDFONT);
    if (score.usesInstruments())
        job->inputs.append(soundfont);

    const std::size_t frames = std::size_t(std::llround(format.seconds * format.rate));
    Stereo audio;
    if (!mixScore(score, format.rate, frames, soundfont, &audio, &job->error))
        return false;
    if (format.channels == 1)
        mixToMono(&audio);
    if (!levelLoudness(&audio, format.channels, format.rate, score.loudnessDb, &job->error))
        return false;
    return format.mp3 ? writeMp3(job->outFile(), audio, format.channels, format.rate, format.kbps,
                                 &job->error)
                      : writeWav(job->outFile(), audio, format.channels, format.rate, &job->error);
}
