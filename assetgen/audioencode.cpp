/*
 * Turns a float sample buffer into a finished WAV or MP3 file. Both writers build the whole file
 * in memory and hand it to writeFile last, so a failed encode never touches the disk. The WAV path
 * writes a header and then passes the samples through one dithering quantizer. The MP3 path sets
 * up LAME, encodes everything in one call, flushes, and then overwrites the first frame with the
 * info tag. Failures return false with a reason in *error.
 */
#include "audioencode.h"

#include <lame/lame.h>

#include <QByteArray>
#include <QDataStream>
#include <QFile>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// LAME's VBR scale runs from 0 (largest) to 9 (smallest); 3 keeps flutes and bells clean.
const float vbrQuality = 3;
// LAME's algorithm quality, 0 (best, slowest) to 9; 2 is its recommended "high quality".
const int encoderQuality = 2;

// A write that stores fewer bytes than given counts as a failure, just like a failed open.
bool writeFile(const QString& fileName, const QByteArray& bytes, QString* error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(bytes) != bytes.size()) {
        *error = QStringLiteral("cannot write %1").arg(fileName);
        return false;
    }
    return true;
}

// Rounds to 16 bits with triangular dither (two uniform draws), so that quiet fades stay smooth
// instead of falling into steps.
class Quantizer
{
public:
    qint16 operator()(float sample)
    {
        // The difference of two draws lies strictly between -1 and 1 and is most often near 0, so
        // the dither moves a sample by less than about one 16-bit step.
        const double dither = (random.uniform() - random.uniform()) / 32768.0;
        // The clamp comes after the dither, so a full-scale sample cannot wrap round in qint16:
        // 1.0 ends at 32767 and -1.0 at -32767.
        const double scaled = std::clamp(sample + dither, -1.0, 1.0) * 32767.0;
        return qint16(std::lround(scaled));
    }

private:
    // Each writeWav call starts a new Quantizer from this seed, so equal audio gives equal bytes.
    Random random{0x5EED};
};

// Lets unique_ptr close the encoder on every early return of writeMp3.
struct LameDeleter
{
    void operator()(lame_global_flags* lame) const { lame_close(lame); }
};

} // namespace

bool writeWav(const QString& fileName, const Stereo& audio, int channels, int rate, QString* error)
{
    // Two bytes a sample: 1000 stereo frames make 4000 data bytes, and a RIFF size of 4036 below.
    const quint32 dataBytes = quint32(audio.frames() * channels * 2);
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + dataBytes);
    out.writeRawData("WAVEfmt ", 8);
    // Chunk length, PCM format, channels, rate, bytes per second, bytes per frame, bits per
    // sample. At 44100 Hz stereo that is 176400 bytes per second and 4 per frame.
    out << quint32(16) << quint16(1) << quint16(channels) << quint32(rate)
        << quint32(rate * channels * 2) << quint16(channels * 2) << quint16(16);
    out.writeRawData("data", 4);
    out << dataBytes;
    Quantizer quantize;
    for (std::size_t i = 0; i < audio.frames(); ++i) {
        out << quantize(audio.left[i]);
        if (channels == 2)
            out << quantize(audio.right[i]);
    }
    return writeFile(fileName, bytes, error);
}

bool writeMp3(const QString& fileName, const Stereo& audio, int channels, int rate, int kbps,
              QString* error)
{
    std::unique_ptr<lame_global_flags, LameDeleter> lame(lame_init());
    lame_t gf = lame.get();
    lame_set_in_samplerate(gf, rate);
    lame_set_out_samplerate(gf, rate);
    lame_set_num_channels(gf, channels);
    lame_set_mode(gf, channels == 1 ? MONO : JOINT_STEREO);
    if (kbps > 0) {
        lame_set_VBR(gf, vbr_off);
        lame_set_brate(gf, kbps);
    } else {
        lame_set_VBR(gf, vbr_default);
        lame_set_VBR_quality(gf, vbrQuality);
    }
    lame_set_quality(gf, encoderQuality);
    // Makes LAME reserve the first frame for the tag that is copied in at the end. Like the other
    // settings, it has to precede lame_init_params.
    lame_set_bWriteVbrTag(gf, 1);
    lame_set_write_id3tag_automatic(gf, 0);
    if (lame_init_params(gf) < 0) {
        *error = QStringLiteral("LAME refuses %1 Hz, %2 channels, %3 kbit/s")
                     .arg(rate)
                     .arg(channels)
                     .arg(kbps);
        return false;
    }

    const int frames = int(audio.frames());
    // LAME's worst case for one encode call is 1.25 bytes per frame plus 7200; the rest leaves
    // room for the flush.
    QByteArray mp3(int(1.25 * frames) + 7200 + 8192, Qt::Uninitialized);
    auto* buffer = reinterpret_cast<unsigned char*>(mp3.data());
    // For mono the right pointer merely repeats the left channel.
    const float* right = channels == 2 ? audio.right.data() : audio.left.data();
    const int encoded = lame_encode_buffer_ieee_float(gf, audio.left.data(), right, frames, buffer,
                                                      int(mp3.size()));
    // The flush appends after the encoded bytes. It is skipped on an error, since a negative count
    // would put the pointer before the buffer.
    const int flushed =
        encoded < 0 ? -1 : lame_encode_flush(gf, buffer + encoded, int(mp3.size()) - encoded);
    if (encoded < 0 || flushed < 0) {
        *error = QStringLiteral("LAME failed to encode (%1)").arg(std::min(encoded, flushed));
        return false;
    }
    mp3.resize(encoded + flushed);

    // LAME left an empty first frame for the info tag, now that it knows the whole stream.
    unsigned char tag[2880];
    const std::size_t tagSize = lame_get_lametag_frame(gf, tag, sizeof tag);
    if (tagSize == 0 || tagSize > sizeof tag || int(tagSize) > mp3.size()) {
        *error = QStringLiteral("LAME wrote no info tag");
        return false;
    }
    // The tag replaces the reserved frame in place, so the stream keeps its length.
    std::memcpy(mp3.data(), tag, tagSize);
    return writeFile(fileName, mp3, error);
}
