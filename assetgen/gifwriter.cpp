/*
 * Writes images of one size as an animated GIF with a single palette for all frames. writeGif
 * first reduces every frame to on/off alpha, quantise lets libimagequant choose colours from all
 * frames together, and only then is the file opened. Through giflib it then puts the screen
 * description with the palette, the loop count, and for each frame a control block followed by its
 * pixels as palette indices from remap. One colour cache serves all frames, so equal colours get
 * equal indices throughout. spreadDelays shares out a total duration among frames.
 */
#include "gifwriter.h"

#include <QByteArray>
#include <QHash>

#include <gif_lib.h>
#include <libimagequant.h>

#include <memory>
#include <vector>

namespace {

// One deleter for both libimagequant types; the pointer's type picks the overload.
struct LiqFree
{
    void operator()(liq_attr* a) const { liq_attr_destroy(a); }
    void operator()(liq_histogram* h) const { liq_histogram_destroy(h); }
};

// transparent is an index into colours, or -1 if no entry is see-through.
struct Palette
{
    std::vector<GifColorType> colours;
    int transparent = -1;
};

// Straight (non-premultiplied) RGBA bytes with the alpha reduced to GIF's on/off.
QByteArray binaryAlphaRgba(const QImage& frame)
{
    const QImage image = frame.convertToFormat(QImage::Format_RGBA8888);
    // Zero-filled, so a pixel below half alpha stays at 0,0,0,0 and all transparent pixels count
    // as one colour for the palette.
    QByteArray bytes(image.width() * image.height() * 4, 0);
    uchar* out = reinterpret_cast<uchar*>(bytes.data());
    for (int y = 0; y < image.height(); ++y) {
        const uchar* in = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x, in += 4, out += 4) {
            if (in[3] >= 128) {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
                out[3] = 255;
            }
        }
    }
    return bytes;
}

bool quantise(const std::vector<QByteArray>& frames, QSize size, Palette* palette, QString* error)
{
    const std::unique_ptr<liq_attr, LiqFree> attr(liq_attr_create());
    liq_set_max_colors(attr.get(), 256);
    liq_set_speed(attr.get(), 4);
    const std::unique_ptr<liq_histogram, LiqFree> histogram(liq_histogram_create(attr.get()));
    for (const QByteArray& rgba : frames) {
        // The image reads the frame's bytes in place, so rgba must live until liq_image_destroy.
        // The last 0 selects the library's default gamma.
        liq_image* image =
            liq_image_create_rgba(attr.get(), rgba.constData(), size.width(), size.height(), 0);
        liq_histogram_add_image(histogram.get(), attr.get(), image);
        liq_image_destroy(image);
    }
    liq_result* result = nullptr;
    if (liq_histogram_quantize(histogram.get(), attr.get(), &result) != LIQ_OK) {
        *error = QStringLiteral("cannot find a palette");
        return false;
    }
    // The palette belongs to result, so its entries are copied out before result is destroyed.
    const liq_palette* p = liq_get_palette(result);
    for (unsigned i = 0; i < p->count; ++i) {
        const liq_color c = p->entries[i];
        // The first entry below half alpha becomes the transparent one. It is still appended,
        // which keeps the indices unbroken.
        if (c.a < 128 && palette->transparent < 0)
            palette->transparent = int(palette->colours.size());
        palette->colours.push_back(GifColorType{c.r, c.g, c.b});
    }
    liq_result_destroy(result);
    // A GIF colour table holds a power of two entries, and n & (n - 1) is 0 only for those (and
    // 0): 5 colours are padded with black to 8.
    while (palette->colours.size() < 256
           && (palette->colours.size() & (palette->colours.size() - 1)))
        palette->colours.push_back(GifColorType{0, 0, 0});
    // A single colour passes the test above, but the smallest table has two entries.
    if (palette->colours.size() < 2)
        palette->colours.resize(2, GifColorType{0, 0, 0});
    return true;
}

// Nearest palette entry of every pixel (remembered per colour: drawings have few).
std::vector<GifByteType> remap(const QByteArray& rgba, const Palette& palette,
                               QHash<quint32, GifByteType>* cache)
{
    const int count = rgba.size() / 4;
    std::vector<GifByteType> indices(count);
    const uchar* px = reinterpret_cast<const uchar*>(rgba.constData());
    for (int i = 0; i < count; ++i, px += 4) {
        // Alpha is 0 or 255 by now. If the palette has no transparent entry, a clear pixel goes on
        // and is matched as black.
        if (px[3] == 0 && palette.transparent >= 0) {
            indices[i] = GifByteType(palette.transparent);
            continue;
        }
        // Packs the colour without its alpha, so 255,128,0 becomes 0xFF8000. The cached answers
        // hold only for the palette they were found with.
        const quint32 key = (quint32(px[0]) << 16) | (quint32(px[1]) << 8) | px[2];
        auto hit = cache->constFind(key);
        if (hit != cache->constEnd()) {
            indices[i] = *hit;
            continue;
        }
        int best = 0;
        int bestDistance = INT_MAX;
        for (int c = 0; c < int(palette.colours.size()); ++c) {
            // An opaque pixel must not land on the transparent entry, or it would become a hole.
            if (c == palette.transparent)
                continue;
            const GifColorType& e = palette.colours[c];
            const int dr = e.Red - px[0], dg = e.Green - px[1], db = e.Blue - px[2];
            // Green differences weigh most and blue least: being 10 off costs 400 in green, 300 in
            // red and 200 in blue. The largest sum, 9 * 255 * 255, fits an int, and a tie keeps
            // the lower index.
            const int distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
            if (distance < bestDistance) {
                bestDistance = distance;
                best = c;
            }
        }
        cache->insert(key, GifByteType(best));
        indices[i] = GifByteType(best);
    }
    return indices;
}

bool putLoopCount(GifFileType* gif, int repeat)
{
    static const char netscape[] = "NETSCAPE2.0";
    // The count goes low byte first, so 300 is sent as 44, 1. A count of 0 means looping for ever.
    const GifByteType loop[3] = {1, GifByteType(repeat & 0xff), GifByteType((repeat >> 8) & 0xff)};
    return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK
           && EGifPutExtensionBlock(gif, 11, netscape) == GIF_OK
           && EGifPutExtensionBlock(gif, 3, loop) == GIF_OK
           && EGifPutExtensionTrailer(gif) == GIF_OK;
}

bool putFrame(GifFileType* gif, const std::vector<GifByteType>& indices, QSize size, int delayCs,
              int transparent)
{
    GraphicsControlBlock gcb;
    // With transparency, each frame is cleared before the next, or its pixels would show through
    // the holes. Opaque frames cover everything and can stay.
    gcb.DisposalMode = transparent >= 0 ? DISPOSE_BACKGROUND : DISPOSE_DO_NOT;
    gcb.UserInputFlag = false;
    gcb.DelayTime = delayCs;
    gcb.TransparentColor = transparent >= 0 ? transparent : NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&gcb, extension);
    // A control block applies to the image that follows it, so it is put before the image
    // description.
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) != GIF_OK)
        return false;
    // No colour map of its own: the frame uses the global one from the screen description.
    if (EGifPutImageDesc(gif, 0, 0, size.width(), size.height(), false, nullptr) != GIF_OK)
        return false;
    for (int y = 0; y < size.height(); ++y) {
        // giflib asks for a writable row, hence the cast. Rows go from top to bottom, as the image
        // is not interlaced.
        GifPixelType* row = const_cast<GifPixelType*>(indices.data() + y * size.width());
        if (EGifPutLine(gif, row, size.width()) != GIF_OK)
            return false;
    }
    return true;
}

} // namespace

QList<int> spreadDelays(int totalCs, int frames)
{
    QList<int> delays;
    const int base = totalCs / frames;
    const int extra = totalCs % frames;
    // Hands out the remainder evenly instead of all at one end: 10 over 4 frames has base 2 and
    // remainder 2 and gives 2, 3, 2, 3. The differences of the running share add up to extra, so
    // the sum is exactly totalCs. frames must not be 0.
    for (int i = 0; i < frames; ++i)
        delays.append(base + ((i + 1) * extra / frames - i * extra / frames));
    return delays;
}

bool writeGif(const QString& fileName, const QList<QImage>& frames, const QList<int>& delaysCs,
              int repeat, QString* error)
{
    // Needs at least one frame, all of this size, and a delay for each.
    const QSize size = frames.first().size();
    std::vector<QByteArray> rgba;
    for (const QImage& frame : frames)
        rgba.push_back(binaryAlphaRgba(frame));
    Palette palette;
    // Done before the file is opened, so a failure here leaves an existing file as it was.
    if (!quantise(rgba, size, &palette, error))
        return false;

    int code = 0;
    GifFileType* gif = EGifOpenFileName(fileName.toLocal8Bit().constData(), false, &code);
    if (!gif) {
        *error = QStringLiteral("cannot write %1: %2").arg(fileName, GifErrorString(code));
        return false;
    }
    // The extensions for looping, delay and transparency need GIF89a, and the version has to be
    // chosen before the screen description is written.
    EGifSetGifVersion(gif, true);
    ColorMapObject* map = GifMakeMapObject(int(palette.colours.size()), palette.colours.data());
    bool ok = EGifPutScreenDesc(gif, size.width(), size.height(), 8, 0, map) == GIF_OK
              && putLoopCount(gif, repeat);
    QHash<quint32, GifByteType> cache;
    // Stops at the first failure, so gif->Error still tells its cause below.
    for (int i = 0; ok && i < int(rgba.size()); ++i)
        ok = putFrame(gif, remap(rgba[i], palette, &cache), size, delaysCs.at(i),
                      palette.transparent);
    // giflib keeps its own copy of the map, so this one is freed whether or not the writing
    // worked.
    GifFreeMapObject(map);
    if (!ok)
        *error = QStringLiteral("cannot write %1: %2").arg(fileName, GifErrorString(gif->Error));
    // Closes the file after a failure too, but reports a closing error only if nothing went wrong
    // before, so the first reason is kept.
    if (EGifCloseFile(gif, &code) != GIF_OK && ok) {
        *error = QStringLiteral("cannot finish %1: %2").arg(fileName, GifErrorString(code));
        ok = false;
    }
    return ok;
}
