#include "pictures.h"

#include "gifwriter.h"
#include "svgsource.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QSvgRenderer>

namespace {

// The grey of the silhouettes: a flat, slightly warm stone grey that reads as "a shape to fill".
const QColor silhouetteGrey(150, 146, 140);

QString sourceOf(const Job& job, const QString& name)
{
    return job.entry.folder() + '/' + name + QStringLiteral(".svg");
}

bool writeImage(Job* job, const QImage& image)
{
    const QString file = job->outFile();
    const QString ext = job->entry.extension();
    QImageWriter writer(file, ext == QLatin1String("png") ? "png" : "jpeg");
    QImage out;
    if (ext == QLatin1String("png")) {
        // A tile is as opaque as the picture it was cut from.
        const bool opaque = job->entry.has(QStringLiteral("opaque")) || !image.hasAlphaChannel();
        out = image.convertToFormat(opaque ? QImage::Format_RGB888 : QImage::Format_ARGB32);
        if (job->entry.recipe == QLatin1String("uniform"))
            writer.setCompression(0); // stored plainly; the bundle compresses such files itself
    } else {
        // JPEG has no transparency: whatever the drawing leaves open shows warm paper white.
        out = QImage(image.size(), QImage::Format_RGB888);
        out.fill(QColor(250, 244, 230));
        QPainter p(&out);
        p.drawImage(0, 0, image);
        p.end();
        writer.setQuality(92);
    }
    if (!writer.write(out)) {
        job->error = QStringLiteral("cannot write %1: %2").arg(file, writer.errorString());
        return false;
    }
    return true;
}

bool writeBytes(Job* job, const QByteArray& bytes)
{
    QFile file(job->outFile());
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        job->error = QStringLiteral("cannot write %1").arg(job->outFile());
        return false;
    }
    return true;
}

const QString iconSource = QStringLiteral("icon.svg");

// The drawing of the application icon at `size`: icon.svg, or icon-<width>.svg where there is one
// drawn pixel by pixel for a size too small for the big drawing to keep its rim sharp.
QString iconSourceFor(const Job& job, QSize size)
{
    const QString small = QStringLiteral("icon-%1.svg").arg(size.width());
    return QFileInfo::exists(QDir(job.artDir).filePath(small)) ? small : iconSource;
}

// A Windows icon file holding one 32-bit picture, as the executable's resource script expects.
bool writeIco(Job* job, const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    const QSize size = image.size();
    QByteArray dib;
    QDataStream d(&dib, QIODevice::WriteOnly);
    d.setByteOrder(QDataStream::LittleEndian);
    const quint32 maskRow = ((size.width() + 31) / 32) * 4;
    d << quint32(40) << qint32(size.width()) << qint32(size.height() * 2) << quint16(1)
      << quint16(32) << quint32(0)
      << quint32(size.width() * size.height() * 4 + maskRow * size.height()) << qint32(0)
      << qint32(0) << quint32(0) << quint32(0);
    for (int y = size.height() - 1; y >= 0; --y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < size.width(); ++x)
            d << quint8(qBlue(row[x])) << quint8(qGreen(row[x])) << quint8(qRed(row[x]))
              << quint8(qAlpha(row[x]));
    }
    for (quint32 i = 0; i < maskRow * size.height(); ++i)
        d << quint8(0);

    QByteArray ico;
    QDataStream s(&ico, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::LittleEndian);
    s << quint16(0) << quint16(1) << quint16(1);
    s << quint8(size.width() >= 256 ? 0 : size.width())
      << quint8(size.height() >= 256 ? 0 : size.height()) << quint8(0) << quint8(0) << quint16(1)
      << quint16(32) << quint32(dib.size()) << quint32(22);
    ico.append(dib);
    return writeBytes(job, ico);
}

// The drawing itself for the desktop's scalable icon: one plain SVG file, its includes expanded,
// so that any SVG renderer draws it as the game does.
bool writeIconSvg(Job* job)
{
    SvgSource source(job->artDir);
    const Variables vars = {{QStringLiteral("w"), double(job->entry.size.width())},
                            {QStringLiteral("h"), double(job->entry.size.height())}};
    const QByteArray body = source.expand(iconSource, vars);
    job->inputs += source.inputs();
    if (body.isEmpty()) {
        job->error = source.error();
        return false;
    }
    return writeBytes(job, QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")
                               + body.trimmed() + '\n');
}

QString sizeText(QSizeF size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// Why a drawing of `viewBox` does not suit the picture of `entry`, or nothing if it does. It must
// be made for the shape the catalogue says it is drawn for, to within the 2 % by which a
// silhouette's listed size may differ from its picture's; the file's own shape passes too where no
// screen shows the picture more than 5 % out of it. A drawing for the file's shape that a screen
// stretches more is refused unless its line is marked fileshape, so that none is left stretched
// unnoticed.
QString refusalOf(const CatalogueEntry& entry, const QString& svg, QSizeF viewBox)
{
    const auto same = [viewBox](QSize shape) {
        const double ratio =
            (viewBox.width() * shape.height()) / (viewBox.height() * shape.width());
        return qAbs(ratio - 1) <= 0.02;
    };
    const QSize wanted = entry.drawingShape();
    if (!viewBox.isEmpty() && same(wanted))
        return QString();
    const bool forTheFile = !viewBox.isEmpty() && same(entry.size);
    if (forTheFile && !entry.shownOutOfShape())
        return QString();
    if (forTheFile)
        return QStringLiteral(
                   "%1 is drawn for the file's shape %2, but shown in %3: draw it for %3, "
                   "or mark its catalogue line fileshape and say why above it")
            .arg(svg, sizeText(entry.size), sizeText(wanted));
    return QStringLiteral("%1 is drawn for %2, not for %3 (the file is %4)")
        .arg(svg, sizeText(viewBox), sizeText(wanted), sizeText(entry.size));
}

} // namespace

QString Job::outFile() const
{
    return QDir(outDir).filePath(entry.path);
}

const CatalogueEntry* Job::catalogueEntry(const QString& path) const
{
    for (const CatalogueEntry& e : catalogue)
        if (e.path == path)
            return &e;
    return nullptr;
}

QImage drawSvg(Job* job, const QString& svg, QSize size, double t, int frame, int frames)
{
    SvgSource source(job->artDir);
    const Variables vars = {{QStringLiteral("t"), t},
                            {QStringLiteral("f"), double(frame)},
                            {QStringLiteral("n"), double(frames)},
                            {QStringLiteral("w"), double(size.width())},
                            {QStringLiteral("h"), double(size.height())}};
    const QByteArray bytes = source.expand(svg, vars);
    for (const QString& input : source.inputs())
        if (!job->inputs.contains(input))
            job->inputs.append(input);
    if (bytes.isEmpty()) {
        job->error = source.error();
        return QImage();
    }
    QSvgRenderer renderer(bytes);
    if (!renderer.isValid()) {
        job->error = QStringLiteral("%1 is not a drawing Qt can read").arg(svg);
        return QImage();
    }
    // The drawing is stretched over the whole file: made for the shape the screens show it in, it
    // is squeezed here and stretched back there.
    // The drawing is stretched over the whole file: made for the shape the screens show it in, it
    // is squeezed here and stretched back there.
    job->error = refusalOf(job->entry, svg, renderer.viewBoxF().size());
    if (!job->error.isEmpty())
        return QImage();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    return image;
}

bool makePicture(Job* job)
{
    const QImage image =
        drawSvg(job, sourceOf(*job, job->entry.baseName()), drawnSize(job->entry), 0, 0, 1);
    return !image.isNull() && writeImage(job, image);
}

bool makeSilhouette(Job* job)
{
    QImage image = drawSvg(job, sourceOf(*job, job->entry.value(QStringLiteral("from"))),
                           drawnSize(job->entry), 0, 0, 1);
    if (image.isNull())
        return false;
    // Keep the outline's coverage, drop its colours.
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), silhouetteGrey);
    painter.end();
    return writeImage(job, image);
}

bool makeUniform(Job* job)
{
    const QList<int> c = job->entry.intList(QStringLiteral("rgba"));
    if (c.size() != 4) {
        job->error = QStringLiteral("uniform needs rgba=r,g,b,a");
        return false;
    }
    QImage image(drawnSize(job->entry), QImage::Format_ARGB32);
    image.fill(QColor(c[0], c[1], c[2], c[3]));
    return writeImage(job, image);
}

bool makeTile(Job* job)
{
    const QString from = job->entry.folder() + '/' + job->entry.value(QStringLiteral("from"))
                         + QStringLiteral(".png");
    const QString whole = QDir(job->outDir).filePath(from);
    const QImage source(whole);
    const CatalogueEntry* listed = job->catalogueEntry(from);
    if (source.isNull() || !listed || job->entry.intList(QStringLiteral("at")).size() != 2) {
        job->error =
            QStringLiteral("tile needs the picture %1, its catalogue line and at=x,y").arg(whole);
        return false;
    }
    // The tile's place is listed in the whole picture's listed pixels; the whole may be drawn
    // smaller, and the tile is cut from it at the same place.
    const QRect cut = drawnCut(job->entry, listed->size, source.size());
    if (cut.isEmpty() || !source.rect().contains(cut)) {
        job->error = QStringLiteral("tile %1 lies outside %2").arg(job->entry.path, whole);
        return false;
    }
    job->inputs.append(whole);
    return writeImage(job, source.copy(cut));
}

bool makeAnimation(Job* job)
{
    const int frames = job->entry.intValue(QStringLiteral("frames"));
    const int loopMs = job->entry.intValue(QStringLiteral("loop"));
    const int repeat = job->entry.intValue(QStringLiteral("repeat"));
    if (frames <= 0 || loopMs % 10 != 0) {
        job->error = QStringLiteral("animation needs frames>0 and a loop in whole centiseconds");
        return false;
    }
    const QString svg = sourceOf(*job, job->entry.baseName());
    QList<QImage> images;
    for (int f = 0; f < frames; ++f) {
        images.append(drawSvg(job, svg, drawnSize(job->entry), double(f) / frames, f, frames));
        if (images.last().isNull())
            return false;
    }
    if (!writeGif(job->outFile(), images, spreadDelays(loopMs / 10, frames), repeat, &job->error))
        return false;
    // giflib creates its files private to the user; the bundle needs them readable like the rest.
    return QFile::setPermissions(job->outFile(), QFile::ReadOwner | QFile::WriteOwner
                                                     | QFile::ReadGroup | QFile::ReadOther);
}

// The application icon, drawn from art/icon.svg in the form its file name asks for: .ico for the
// Windows executable's resource, .png at one size of the desktop's icon theme, .svg for the theme's
// scalable size.
bool makeIcon(Job* job)
{
    const QString ext = job->entry.extension();
    if (ext == QLatin1String("svg"))
        return writeIconSvg(job);
    if (ext != QLatin1String("ico") && ext != QLatin1String("png")) {
        job->error = QStringLiteral("an icon is an .ico, a .png or an .svg file");
        return false;
    }
    const QSize size = job->entry.size;
    const QImage image = drawSvg(job, iconSourceFor(*job, size), size, 0, 0, 1);
    if (image.isNull())
        return false;
    return ext == QLatin1String("ico") ? writeIco(job, image) : writeImage(job, image);
}
