/*
 * Turns WAV or MP3 bytes into float samples, full scale being 1. The file is probed first, and
 * both decoders take the start, size and channel count from those facts; an invalid file comes
 * back before any decoding.
 */
#include "sounddecode.h"

#include <lame/lame.h>

#include <QtEndian>

#include <memory>

namespace {

// The decoder inside LAME lags its input by this many samples.
const int decoderDelay = 529;

struct HipCloser
{
    void operator()(hip_global_flags* hip) const { hip_decode_exit(hip); }
};

void decodeWav(const QByteArray& bytes, DecodedSound* sound)
{
    const int channels = sound->facts.channels;
    // Whole sample frames only: 10 bytes of stereo make 2 frames.
    const std::size_t frames = std::size_t(sound->facts.audioBytes / (2 * channels));
    sound->audio = Stereo(frames);
    const char* data = bytes.constData() + sound->facts.audioStart;
    for (std::size_t i = 0; i < frames; ++i) {
        const char* frame = data + 2 * channels * i;
        sound->audio.left[i] = qFromLittleEndian<qint16>(frame) / 32768.0f;
        if (channels == 2)
            sound->audio.right[i] = qFromLittleEndian<qint16>(frame + 2) / 32768.0f;
    }
}

void decodeMp3(const QByteArray& bytes, DecodedSound* sound)
{
    std::unique_ptr<hip_global_flags, HipCloser> hip(hip_decode_init());
    std::vector<short> left, right;
    // Small slices, so that one call never returns more than a few frames.
    const int slice = 512;
    std::vector<short> pcmLeft(1152 * 8), pcmRight(1152 * 8);
    // The range begins at the first audio frame, so the decoder is not fed the info frame.
    const int end = sound->facts.audioStart + sound->facts.audioBytes;
    for (int at = sound->facts.audioStart; at < end; at += slice) {
        auto* input = reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.constData()) + at);
        const int n = hip_decode(hip.get(), input, std::size_t(std::min(slice, end - at)),
                                 pcmLeft.data(), pcmRight.data());
        // A decoding error leaves the audio unassigned while the facts stay valid.
        if (n < 0)
            return;
        left.insert(left.end(), pcmLeft.begin(), pcmLeft.begin() + n);
        right.insert(right.end(), pcmRight.begin(), pcmRight.begin() + n);
    }
    // Both delays come before the sound: an encoder delay of 576 skips 1105 samples.
    const std::size_t skip = std::size_t(sound->facts.encoderDelay + decoderDelay);
    // The probe's seconds already leave out delay and padding, so rounding gives back its sample
    // count and cuts the padding off the end.
    const std::size_t frames =
        std::size_t(std::llround(sound->facts.seconds * sound->facts.sampleRate));
    sound->audio = Stereo(frames);
    // The second condition stops the copy where the decoded samples run out.
    for (std::size_t i = 0; i < frames && skip + i < left.size(); ++i) {
        sound->audio.left[i] = left[skip + i] / 32768.0f;
        if (sound->facts.channels == 2)
            sound->audio.right[i] = right[skip + i] / 32768.0f;
    }
}

} // namespace

DecodedSound decodeSound(const QByteArray& bytes, bool wav)
{
    DecodedSound sound;
    sound.facts = wav ? probeWav(bytes) : probeMp3(bytes);
    if (!sound.facts.valid)
        return sound;
    if (wav)
        decodeWav(bytes, &sound);
    else
        decodeMp3(bytes, &sound);
    return sound;
}
