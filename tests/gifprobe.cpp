#include "gifprobe.h"

namespace {

// Skips a chain of data sub-blocks; returns the position after its terminator, or -1.
int skipSubBlocks(const QByteArray& b, int pos)
{
    while (pos < b.size()) {
        const int length = uchar(b.at(pos));
        pos += 1 + length;
        if (length == 0)
            return pos;
    }
    return -1;
}

int colourTableBytes(uchar packed)
{
    return (packed & 0x80) ? 3 * (1 << ((packed & 0x07) + 1)) : 0;
}

} // namespace

QList<int> gifFrameDelaysMs(const QByteArray& b)
{
    if (b.size() < 13 || !b.startsWith("GIF8"))
        return {};
    int pos = 13 + colourTableBytes(uchar(b.at(10)));
    int pendingDelay = 0;
    QList<int> delays;
    while (pos >= 0 && pos < b.size()) {
        const uchar block = uchar(b.at(pos));
        if (block == 0x3B) // trailer
            return delays;
        if (block == 0x21 && pos + 2 < b.size()) { // extension
            const uchar label = uchar(b.at(pos + 1));
            if (label == 0xF9 && pos + 6 < b.size()) // graphic control: delay in centiseconds
                pendingDelay = 10 * (uchar(b.at(pos + 4)) | (uchar(b.at(pos + 5)) << 8));
            pos = skipSubBlocks(b, pos + 2);
        } else if (block == 0x2C && pos + 10 < b.size()) { // image
            pos += 10 + colourTableBytes(uchar(b.at(pos + 9)));
            pos = skipSubBlocks(b, pos + 1); // after the LZW minimum code size
            delays.append(pendingDelay);
            pendingDelay = 0;
        } else {
            return {};
        }
    }
    return {};
}
