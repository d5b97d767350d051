// What every animation of the game costs a frame, as its player shows it: the reader decoding the
// frame at the file's size, the frame made into a pixmap, and the pixmap stretched smoothly over
// the rectangle it covers on a 1920 x 1080 screen. At the animation's own frame rate that gives
// the share of one core it takes while it plays and decodes, beside the memory its frames would
// take if they were all kept (at the file's size, and at the size shown); then the processor time
// of storing its frames compactly as the sprite does for a large animation (which is all the
// decoding such an animation costs, once) and the memory of that store; and how the sprite plays
// it at 1080p: its frames kept after its first pass, from its store, or decoded on every pass.
//
//   pt-bench-animations [--runs N]
//
// Shows nothing (it runs on Qt's offscreen platform unless another is named); figures are medians
// of N runs (3 by default), the processor time of all threads of the process.

#include "animationstore.h"
#include "picobject.h"
#include "probe.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

// One animation of the catalogue: its file, its listed size and the rectangle it covers on a
// 3840 x 2160 screen, which is twice the one it covers on a 1920 x 1080 screen.
struct Animation
{
    QString path;
    QSize cover_at_4k;
    int frames = 0;
    int loop_ms = 0;
};

QSize size_of(const QString& text)
{
    const QStringList wh = text.split(QLatin1Char('x'));
    return wh.size() == 2 ? QSize(wh[0].toInt(), wh[1].toInt()) : QSize();
}

std::vector<Animation> animations_in(const QString& catalogue)
{
    std::vector<Animation> found;
    QFile file(catalogue);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return found;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields =
            line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (fields.size() < 3 || fields[1] != QLatin1String("animation"))
            continue;
        Animation a;
        a.path = QStringLiteral(":/resource/") + fields[0];
        a.cover_at_4k = size_of(fields[2]);
        for (const QString& field : fields.mid(3)) {
            const QString key = field.section(QLatin1Char('='), 0, 0);
            const QString value = field.section(QLatin1Char('='), 1);
            if (key == QLatin1String("cover"))
                a.cover_at_4k = size_of(value);
            else if (key == QLatin1String("frames"))
                a.frames = value.toInt();
            else if (key == QLatin1String("loop"))
                a.loop_ms = value.toInt();
        }
        found.push_back(a);
    }
    return found;
}

// Milliseconds of processor time `work` takes, per frame, over `frames` frames.
double cpu_ms_per_frame(int frames, const std::function<void()>& work)
{
    const double before = probe::cpu_seconds();
    work();
    return (probe::cpu_seconds() - before) * 1000.0 / std::max(frames, 1);
}

struct Costs
{
    double decode = 0, pixmap = 0, stretch = 0;
};

Costs measure(const Animation& a)
{
    Costs c;
    std::vector<QImage> images;
    c.decode = cpu_ms_per_frame(a.frames, [&] {
        QImageReader reader(a.path);
        for (QImage frame = reader.read(); !frame.isNull(); frame = reader.read())
            images.push_back(frame);
    });
    std::vector<QPixmap> pixmaps;
    c.pixmap = cpu_ms_per_frame(int(images.size()), [&] {
        for (QImage& frame : images)
            pixmaps.push_back(QPixmap::fromImage(std::move(frame)));
    });
    const QSize shown = a.cover_at_4k / 2;
    QImage window(shown, QImage::Format_RGB32);
    window.fill(Qt::white);
    c.stretch = cpu_ms_per_frame(int(pixmaps.size()), [&] {
        for (const QPixmap& frame : pixmaps) {
            QPainter painter(&window);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawPixmap(QRect(QPoint(0, 0), shown), frame);
        }
    });
    return c;
}

// Processor time a frame of storing every frame compactly, as the sprite does for a large
// animation, and the bytes the store then takes.
std::pair<double, qint64> store_costs(const Animation& a)
{
    const AnimationSource source(a.path);
    const double before = probe::cpu_seconds();
    const std::shared_ptr<AnimationStore> store = AnimationStore::start(source.file());
    while (store->frame_count() > 0 && !store->has(store->frame_count() - 1))
        QThread::msleep(1);
    const double ms = (probe::cpu_seconds() - before) * 1000.0 / std::max(1, store->frame_count());
    const qint64 bytes = store->stored_bytes();
    store->stop();
    return {ms, bytes};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

double mib(qint64 bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 3;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[i + 1]));
    }
    // Nothing is shown: without a platform named, the offscreen one does.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const std::vector<Animation> all = animations_in(QStringLiteral(PT_CATALOGUE_FILE));
    if (all.empty()) {
        std::fprintf(stderr, "no animation in %s\n", PT_CATALOGUE_FILE);
        return 1;
    }
    std::printf("Processor time a frame, ms (median of %d runs); share of one core at the frame "
                "rate while every frame is decoded; memory of all frames kept; processor time a "
                "frame of storing them compactly, and the store's memory; how the sprite plays "
                "it at 1080p (its frames kept, from its store, or decoded on every pass).\n\n",
                runs);
    std::printf("| %-26s | %-9s | %-9s | %-5s | %-6s | %-6s | %-7s | %-6s | %-8s | %-8s | %-5s | "
                "%-9s | %-7s |\n",
                "animation", "file", "1080p", "fps", "decode", "pixmap", "stretch", "% core",
                "file MiB", "1080 MiB", "store", "store MiB", "played");
    std::printf("|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|\n", "----------------------------",
                "-----------", "-----------", "-------", "--------", "--------", "---------",
                "--------", "----------", "----------", "-------", "-----------", "---------");
    for (const Animation& a : all) {
        std::vector<double> decode, pixmap, stretch, storing;
        qint64 store_bytes = 0;
        for (int r = 0; r < runs; ++r) {
            const Costs c = measure(a);
            decode.push_back(c.decode);
            pixmap.push_back(c.pixmap);
            stretch.push_back(c.stretch);
            const auto [ms, bytes] = store_costs(a);
            storing.push_back(ms);
            store_bytes = bytes;
        }
        const QSize own = QImageReader(a.path).size();
        const QSize shown = a.cover_at_4k / 2;
        // A frame delay of 0 is played as 100 ms, as the player does.
        const double frame_ms = a.loop_ms > 0 ? double(a.loop_ms) / a.frames : 100.0;
        const double fps = 1000.0 / frame_ms;
        const double per_frame = median(decode) + median(pixmap) + median(stretch);
        const QString file = QStringLiteral("%1x%2").arg(own.width()).arg(own.height());
        const QString at = QStringLiteral("%1x%2").arg(shown.width()).arg(shown.height());
        const char* played = PicObject::plays_from_store(a.frames, own, shown) ? "store"
                             : PicObject::keeps_frames(a.frames, shown)        ? "kept"
                                                                               : "decoded";
        std::printf("| %-26s | %-9s | %-9s | %5.1f | %6.2f | %6.2f | %7.2f | %6.1f | %8.1f | %8.1f "
                    "| %5.2f | %9.1f | %-7s |\n",
                    qPrintable(a.path.mid(int(std::strlen(":/resource/")))), qPrintable(file),
                    qPrintable(at), fps, median(decode), median(pixmap), median(stretch),
                    per_frame * fps / 10.0, mib(qint64(own.width()) * own.height() * 4 * a.frames),
                    mib(qint64(shown.width()) * shown.height() * 4 * a.frames), median(storing),
                    mib(store_bytes), played);
    }
    return 0;
}
