// Finds a sound of the game in a recording of the sound server's sink, for the real-window test,
// by the sound's own waveform: whatever else plays beside it (the music, loud or soft) hardly
// changes how well the sound's samples line up with the recording where it starts.
//   recordingprobe find RECORDING SOUND FROM TO
//     RECORDING  raw 16-bit little-endian stereo at 44100 Hz, as parec records it
//     SOUND      a 16-bit stereo WAV file at 44100 Hz, one of the game's sounds
//     FROM TO    the span of the recording (s) where the sound may start
// Prints where it starts best (s), at what gain (1 is the file's own loudness) and how much of the
// recording's energy over the sound's length it makes up (0 to 1).
// Fails with a message on standard error.

#include "audioprobe.h"
#include "fft.h"

#include <QByteArray>
#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int rate = 44100;

[[noreturn]] void fail(const char* message)
{
    std::fprintf(stderr, "recordingprobe: %s\n", message);
    std::exit(1);
}

QByteArray read_file(const char* path)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        fail("cannot read a file");
    return file.readAll();
}

// The two channels of interleaved 16-bit stereo samples.
struct Channels
{
    std::vector<double> left, right;
};

Channels split(const char* samples, int bytes)
{
    Channels c;
    for (int at = 0; at + 4 <= bytes; at += 4) {
        c.left.push_back(qFromLittleEndian<qint16>(samples + at) / 32768.0);
        c.right.push_back(qFromLittleEndian<qint16>(samples + at + 2) / 32768.0);
    }
    return c;
}

Channels read_sound(const char* path)
{
    const QByteArray bytes = read_file(path);
    const AudioFacts facts = probeWav(bytes);
    if (!facts.valid || facts.sampleRate != rate || facts.channels != 2
        || facts.bitsPerSample != 16)
        fail("the sound is not a 16-bit stereo WAV file at 44100 Hz");
    return split(bytes.constData() + facts.audioStart, facts.audioBytes);
}

using Spectrum = std::vector<std::complex<double>>;

// For every start `lag` in the recording, the sum over the sound of recording[lag + i] * sound[i].
std::vector<double> cross_correlation(const std::vector<double>& recording,
                                      const std::vector<double>& sound)
{
    std::size_t n = 1;
    while (n < recording.size() + sound.size())
        n <<= 1;
    Spectrum r(n), s(n);
    std::copy(recording.begin(), recording.end(), r.begin());
    std::copy(sound.begin(), sound.end(), s.begin());
    fft(r);
    fft(s);
    for (std::size_t i = 0; i < n; ++i)
        r[i] *= std::conj(s[i]);
    fft(r, true);
    std::vector<double> out(recording.size());
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = r[i].real();
    return out;
}

// energy[i]: the sum of the squares of the first i samples of both channels.
std::vector<double> running_energy(const Channels& c)
{
    std::vector<double> sum(c.left.size() + 1, 0.0);
    for (std::size_t i = 0; i < c.left.size(); ++i)
        sum[i + 1] = sum[i] + c.left[i] * c.left[i] + c.right[i] * c.right[i];
    return sum;
}

void find(const char* recording_path, const char* sound_path, double from, double to)
{
    const QByteArray raw = read_file(recording_path);
    const Channels recording = split(raw.constData(), int(raw.size()));
    const Channels sound = read_sound(sound_path);
    const std::size_t length = sound.left.size();
    if (length == 0 || recording.left.size() < length)
        fail("the recording is shorter than the sound");

    const std::vector<double> left = cross_correlation(recording.left, sound.left);
    const std::vector<double> right = cross_correlation(recording.right, sound.right);
    const double sound_energy = running_energy(sound).back();
    const std::vector<double> recorded = running_energy(recording);
    const std::size_t first = std::size_t(std::max(0.0, from) * rate);
    const std::size_t last = std::min(std::size_t(to * rate), recording.left.size() - length);

    // The start where the sound explains the largest share of what was recorded over its length.
    double best_share = -1, best_gain = 0;
    std::size_t best = first;
    for (std::size_t lag = first; lag <= last; ++lag) {
        const double there = recorded[lag + length] - recorded[lag];
        if (there <= 0)
            continue;
        const double c = left[lag] + right[lag];
        const double share = c > 0 ? c * c / (sound_energy * there) : 0;
        if (share > best_share) {
            best_share = share;
            best_gain = c / sound_energy;
            best = lag;
        }
    }
    std::printf("%.3f %.2f %.2f\n", double(best) / rate, best_gain, std::max(0.0, best_share));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 6 && QByteArray(argv[1]) == "find") {
        find(argv[2], argv[3], std::atof(argv[4]), std::atof(argv[5]));
        return 0;
    }
    fail("usage: recordingprobe find RECORDING SOUND FROM TO");
}
