// Reads screen dumps made by xwd (of a 24- or 32-bit true-colour screen) for the real-window test,
// or PNG screenshots such as a Wayland compositor takes for the Wayland test, which find out what
// is on screen from the screen's pixels alone:
//   xwdprobe colours DUMP X Y W H        the number of different colours in the rectangle
//   xwdprobe share DUMP RRGGBB X Y W H   the percentage of the rectangle's pixels of that colour
//   xwdprobe changed DUMP1 DUMP2 X Y W H the number of the rectangle's pixels that differ
//   xwdprobe png DUMP FILE               the dump as a PNG picture, to look at
//   xwdprobe size DUMP                   the screen's width and height, as WxH
// Prints the answer on standard output; fails with a message on standard error.

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QRect>
#include <QSet>

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char* message)
{
    std::fprintf(stderr, "xwdprobe: %s\n", message);
    std::exit(1);
}

quint32 big_endian(const QByteArray& bytes, int offset)
{
    const auto* b = reinterpret_cast<const uchar*>(bytes.constData() + offset);
    return quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | quint32(b[3]);
}

// The header's fields are 32-bit words, most significant byte first; the pixels follow the header
// and the colour map (12 bytes an entry).
QImage read_dump(const char* path)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        fail("cannot read the dump");
    const QByteArray bytes = file.readAll();
    if (bytes.startsWith("\x89PNG")) {
        const QImage picture = QImage::fromData(bytes, "PNG");
        if (picture.isNull())
            fail("the PNG picture cannot be read");
        return picture.convertToFormat(QImage::Format_RGB32);
    }
    if (bytes.size() < 100)
        fail("the dump is too short");
    const auto field = [&bytes](int index) { return big_endian(bytes, index * 4); };
    const quint32 header_size = field(0);
    const int width = int(field(4));
    const int height = int(field(5));
    const quint32 byte_order = field(7); // of the pixels: 0 least significant byte first
    const quint32 bits_per_pixel = field(11);
    const int bytes_per_line = int(field(12));
    const quint32 colours = field(19);
    if (bits_per_pixel != 32 || field(13) != 4 /* TrueColor */ || field(14) != 0xff0000
        || field(15) != 0xff00 || field(16) != 0xff)
        fail("only dumps of a true-colour screen of 32 bits a pixel are read");
    const qint64 pixels = qint64(header_size) + qint64(colours) * 12;
    if (bytes.size() < pixels + qint64(bytes_per_line) * height)
        fail("the dump holds fewer pixels than its header says");
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const auto* line =
            reinterpret_cast<const uchar*>(bytes.constData() + pixels + qint64(bytes_per_line) * y);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const uchar* p = line + x * 4;
            const quint32 value = byte_order == 0
                                      ? quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16
                                      : quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
            out[x] = 0xff000000u | value;
        }
    }
    return image;
}

QRect rectangle(char** words, const QImage& image)
{
    const QRect rect(std::atoi(words[0]), std::atoi(words[1]), std::atoi(words[2]),
                     std::atoi(words[3]));
    if (rect.isEmpty() || !image.rect().contains(rect))
        fail("the rectangle does not lie inside the screen");
    return rect;
}

template <class Visit>
void for_each_pixel(const QImage& image, const QRect& rect, Visit visit)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = rect.left(); x <= rect.right(); ++x)
            visit(x, y, line[x]);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const QByteArray command = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (command == "colours" && argc == 7) {
        const QImage image = read_dump(argv[2]);
        QSet<QRgb> seen;
        for_each_pixel(image, rectangle(argv + 3, image), [&seen](int, int, QRgb c) { seen << c; });
        std::printf("%lld\n", static_cast<long long>(seen.size()));
    } else if (command == "share" && argc == 8) {
        const QImage image = read_dump(argv[2]);
        const QRgb colour = 0xff000000u | QRgb(std::strtoul(argv[3], nullptr, 16));
        const QRect rect = rectangle(argv + 4, image);
        qint64 same = 0;
        for_each_pixel(image, rect, [&](int, int, QRgb c) { same += c == colour; });
        std::printf("%lld\n",
                    static_cast<long long>(same * 100 / (qint64(rect.width()) * rect.height())));
    } else if (command == "changed" && argc == 8) {
        const QImage before = read_dump(argv[2]);
        const QImage after = read_dump(argv[3]);
        if (before.size() != after.size())
            fail("the two dumps are of different screens");
        qint64 changed = 0;
        for_each_pixel(before, rectangle(argv + 4, before),
                       [&](int x, int y, QRgb c) { changed += c != after.pixel(x, y); });
        std::printf("%lld\n", static_cast<long long>(changed));
    } else if (command == "png" && argc == 4) {
        if (!read_dump(argv[2]).save(QString::fromLocal8Bit(argv[3]), "PNG"))
            fail("cannot write the picture");
    } else if (command == "size" && argc == 3) {
        const QImage image = read_dump(argv[2]);
        std::printf("%dx%d\n", image.width(), image.height());
    } else {
        fail("usage: xwdprobe colours|share|changed|png|size ... (see the source)");
    }
    return 0;
}
