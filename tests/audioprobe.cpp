/*
 * Reads the headers of WAV and MP3 bytes held in memory and reports format, length and where the
 * audio lies, without decoding a sample. Both probes walk the file from front to back, one chunk
 * by chunk and the other frame by frame. The facts are marked valid only as the last step; a
 * failure returns fresh facts holding just the problem, so half-filled ones never get out.
 */
#include "audioprobe.h"

#include <QtEndian>

namespace {

quint32 le32(const QByteArray& b, int at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

quint16 le16(const QByteArray& b, int at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

AudioFacts failed(const QString& why)
{
    AudioFacts f;
    f.problem = why;
    return f;
}

struct Mp3Frame
{
    int length = 0;
    int kbps = 0;
    int rate = 0;
    int channels = 0;
};

// Decodes an MPEG-1 Layer III frame header at `at`; length 0 when there is none.
Mp3Frame frameAt(const QByteArray& b, int at)
{
    static const int kbpsTable[16] = {0,   32,  40,  48,  56,  64,  80,  96,
                                      112, 128, 160, 192, 224, 256, 320, 0};
    static const int rateTable[4] = {44100, 48000, 32000, 0};
    Mp3Frame f;
    if (at + 4 > b.size())
        return f;
    const uchar* h = reinterpret_cast<const uchar*>(b.constData() + at);
    // The mask drops the lowest bit, which tells whether a checksum follows, so 0xFA and 0xFB both
    // pass.
    const bool mpeg1Layer3 = h[0] == 0xFF && (h[1] & 0xFE) == 0xFA;
    if (!mpeg1Layer3)
        return f;
    f.kbps = kbpsTable[h[2] >> 4];
    f.rate = rateTable[(h[2] >> 2) & 3];
    // Indexes without a usable rate hold 0 in the tables; leaving here also keeps the division
    // below from dividing by zero.
    if (f.kbps == 0 || f.rate == 0)
        return Mp3Frame();
    f.channels = (h[3] >> 6) == 3 ? 1 : 2;
    // 1152 samples a frame make 144 bytes per bit of rate: 128 kbps at 44100 Hz gives 417 bytes,
    // or 418 with the padding bit.
    f.length = 144000 * f.kbps / f.rate + ((h[2] >> 1) & 1);
    return f;
}

// The LAME info frame (first frame, "Xing" or "Info") gives the encoder delay and padding.
bool infoFrameGap(const QByteArray& b, int at, const Mp3Frame& f, int* delay, int* padding)
{
    const int side = f.channels == 1 ? 17 : 32;
    const int tag = at + 4 + side;
    const QByteArray id = b.mid(tag, 4);
    if (id != "Xing" && id != "Info")
        return false;
    const quint32 flags = qFromBigEndian<quint32>(b.constData() + tag + 4);
    int pos = tag + 8;
    pos += (flags & 1) ? 4 : 0;   // frames
    pos += (flags & 2) ? 4 : 0;   // bytes
    pos += (flags & 4) ? 100 : 0; // seek table
    pos += (flags & 8) ? 4 : 0;   // quality
    *delay = *padding = 0;
    if (b.mid(pos, 4) == "LAME" && pos + 24 <= b.size()) {
        // Two 12-bit numbers share three bytes: 0x24 0x04 0x50 gives a delay of 0x240 (576) and a
        // padding of 0x450 (1104).
        const uchar* d = reinterpret_cast<const uchar*>(b.constData() + pos + 21);
        *delay = (d[0] << 4) | (d[1] >> 4);
        *padding = ((d[1] & 0x0F) << 8) | d[2];
    }
    // True even without a LAME tag: the frame still holds no sound and must not be counted.
    return true;
}

} // namespace

AudioFacts probeWav(const QByteArray& b)
{
    if (b.size() < 44 || !b.startsWith("RIFF") || b.mid(8, 4) != "WAVE")
        return failed(QStringLiteral("not a RIFF WAVE file"));
    AudioFacts facts;
    int pos = 12;
    int dataBytes = -1;
    int blockAlign = 0;
    while (pos + 8 <= b.size()) {
        const QByteArray id = b.mid(pos, 4);
        const int size = int(le32(b, pos + 4));
        if (id == "fmt ") {
            if (le16(b, pos + 8) != 1)
                return failed(QStringLiteral("not PCM"));
            facts.channels = le16(b, pos + 10);
            facts.sampleRate = int(le32(b, pos + 12));
            blockAlign = le16(b, pos + 20);
            facts.bitsPerSample = le16(b, pos + 22);
        } else if (id == "data") {
            dataBytes = qMin(size, int(b.size()) - pos - 8);
            facts.audioStart = pos + 8;
        }
        // Chunks start at even offsets, so a chunk of 5 bytes moves on by 8 + 5 + 1 = 14.
        pos += 8 + size + (size & 1);
    }
    if (dataBytes < 0 || blockAlign == 0 || facts.sampleRate == 0)
        return failed(QStringLiteral("no fmt or data chunk"));
    facts.seconds = double(dataBytes / blockAlign) / facts.sampleRate;
    facts.audioBytes = dataBytes;
    facts.valid = true;
    return facts;
}

AudioFacts probeMp3(const QByteArray& b)
{
    int pos = 0;
    if (b.startsWith("ID3") && b.size() > 10) {
        const uchar* s = reinterpret_cast<const uchar*>(b.constData() + 6);
        // The tag's size has 7 bits a byte and leaves out its own 10-byte header: 0 0 2 1 means
        // 257, so frames start at 267.
        pos = 10 + ((s[0] << 21) | (s[1] << 14) | (s[2] << 7) | s[3]);
    }
    AudioFacts facts;
    int frames = 0;
    bool first = true;
    bool sameRate = true;
    while (true) {
        const Mp3Frame f = frameAt(b, pos);
        if (f.length == 0)
            break;
        if (first) {
            facts.sampleRate = f.rate;
            facts.channels = f.channels;
        }
        if (!(first && infoFrameGap(b, pos, f, &facts.encoderDelay, &facts.padding))) {
            if (frames == 0) {
                facts.kbps = f.kbps;
                facts.audioStart = pos;
            } else if (f.kbps != facts.kbps) {
                sameRate = false;
            }
            ++frames;
        }
        first = false;
        pos += f.length;
    }
    if (frames == 0)
        return failed(QStringLiteral("no MPEG-1 Layer III frames"));
    // The walk must end at the end of the file or at a 128-byte ID3v1 tag; anything else counts as
    // damage.
    const bool id3v1Tail = b.size() - pos == 128 && b.mid(pos, 3) == "TAG";
    if (pos != b.size() && !id3v1Tail)
        return failed(QStringLiteral("stray bytes after the last frame"));
    if (!sameRate)
        facts.kbps = 0;
    facts.audioBytes = pos - facts.audioStart;
    // 100 frames with delay 576 and padding 1104 leave 115200 - 1680 = 113520 samples, about 2.574
    // s at 44100 Hz.
    facts.seconds = double(frames * 1152 - facts.encoderDelay - facts.padding) / facts.sampleRate;
    facts.valid = true;
    return facts;
}
