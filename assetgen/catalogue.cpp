/*
 * Reads the catalogue's text into entries and works out the pixel sizes that follow from them.
 * readCatalogue splits each line and passes it to parseCatalogueFields, stopping at the first bad
 * one. Options are kept as raw text and converted anew each time an accessor is called, so a
 * malformed value shows up there and not while reading. drawnSize picks the size of a whole
 * picture, and drawnCut maps a tile's listed rectangle into a picture drawn at such a size.
 */
#include "catalogue.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <algorithm>
#include <cmath>

QString CatalogueEntry::folder() const
{
    return path.section('/', 0, 0);
}

// Cuts at the first dot of the file name, while extension() takes what follows the last:
// "birds/owl.still.png" gives "owl" and "png".
QString CatalogueEntry::baseName() const
{
    return path.section('/', -1).section('.', 0, 0);
}

QString CatalogueEntry::extension() const
{
    return path.section('.', -1).toLower();
}

// A missing key reads as an empty string, which fails to convert, so it gives the fallback just as
// a malformed number does.
int CatalogueEntry::intValue(const QString& key, int fallback) const
{
    bool ok = false;
    const int v = options.value(key).toInt(&ok);
    return ok ? v : fallback;
}

double CatalogueEntry::doubleValue(const QString& key, double fallback) const
{
    bool ok = false;
    const double v = options.value(key).toDouble(&ok);
    return ok ? v : fallback;
}

// Empty parts are dropped and a part that is no number becomes 0, so "4,x,,7" gives 4, 0, 7. A
// missing key gives an empty list.
QList<int> CatalogueEntry::intList(const QString& key) const
{
    QList<int> numbers;
    const QStringList parts = options.value(key).split(',', Qt::SkipEmptyParts);
    for (const QString& part : parts)
        numbers.append(part.toInt());
    return numbers;
}

namespace {

// "WxH" as a size; invalid unless it is two whole numbers joined by an x.
QSize parseSize(const QString& text)
{
    static const QRegularExpression wxh(QStringLiteral("^(\\d+)x(\\d+)$"));
    const QRegularExpressionMatch m = wxh.match(text);
    return m.hasMatch() ? QSize(m.captured(1).toInt(), m.captured(2).toInt()) : QSize();
}

// One edge of a cut, from the listed picture's pixels to the drawn picture's, rounded to nearest.
int scaledEdge(int edge, int listed, int drawn)
{
    // Adding half the divisor before dividing rounds to nearest in whole numbers: edge 5 of 8
    // drawn at 4 is (40 + 8) / 16 = 3. The 64-bit product cannot overflow; listed must not be 0.
    return int((2 * qint64(edge) * drawn + listed) / (2 * qint64(listed)));
}

} // namespace

QSize CatalogueEntry::sizeValue(const QString& key) const
{
    return parseSize(options.value(key));
}

QList<QSize> CatalogueEntry::shownShapes() const
{
    QList<QSize> shapes;
    const QStringList parts = options.value(QStringLiteral("shown")).split(',', Qt::SkipEmptyParts);
    for (const QString& part : parts)
        shapes.append(parseSize(part));
    return shapes;
}

QSize CatalogueEntry::drawingShape() const
{
    const QList<QSize> shapes = shownShapes();
    if (has(QStringLiteral("fileshape")))
        return size;
    if (shapes.size() < 2)
        return shapes.isEmpty() ? size : shapes.first();
    // One drawing serves every shape: made for the one halfway (by ratio) between the widest and
    // the narrowest, it is squeezed alike in the two that suffer most, and no more than that in
    // any other.
    const auto aspect = [](QSize s) { return double(s.width()) / s.height(); };
    const auto [narrowest, widest] = std::minmax_element(
        shapes.cbegin(), shapes.cend(), [&](QSize a, QSize b) { return aspect(a) < aspect(b); });
    // The geometric mean is equally far from both by ratio. For 1600x400 and 400x400 the aspects
    // are 4 and 1, the middle is 2, and the result 800x400 is off by a factor of two in each.
    const double middle = std::sqrt(aspect(*narrowest) * aspect(*widest));
    const int height = shapes.first().height();
    return QSize(qRound(height * middle), height);
}

bool CatalogueEntry::shownOutOfShape() const
{
    // Without a width and a height there is no ratio to compare.
    if (size.isEmpty())
        return false;
    const double own = double(size.width()) / size.height();
    const QList<QSize> shapes = shownShapes();
    return std::any_of(shapes.cbegin(), shapes.cend(), [own](QSize shape) {
        // Relative to the file's own ratio: for a file of ratio 2, a shape of 2.08 is 4 % off and
        // passes, while 2.2 is 10 % off and counts.
        return qAbs(double(shape.width()) / shape.height() / own - 1) > 0.05;
    });
}

bool parseCatalogueFields(const QStringList& fields, CatalogueEntry* entry, QString* error)
{
    if (fields.size() < 3) {
        *error = QStringLiteral("expected: path recipe size [key=value...]");
        return false;
    }
    entry->path = fields.at(0);
    entry->recipe = fields.at(1);
    // Clears what a reused entry may still hold; "-" then leaves the size invalid.
    entry->size = QSize();
    entry->options.clear();
    const QString size = fields.at(2);
    if (size != QLatin1String("-")) {
        entry->size = parseSize(size);
        if (!entry->size.isValid()) {
            *error = QStringLiteral("bad size '%1'").arg(size);
            return false;
        }
    }
    for (int i = 3; i < fields.size(); ++i) {
        const QString& field = fields.at(i);
        // Only the first '=' splits, so a value may contain more of them. A repeated key keeps its
        // last value.
        const int eq = field.indexOf('=');
        if (eq < 0)
            entry->options.insert(field, QString());
        else
            entry->options.insert(field.left(eq), field.mid(eq + 1));
    }
    if (!entry->path.contains('/')) {
        *error = QStringLiteral("path '%1' has no folder").arg(entry->path);
        return false;
    }
    return true;
}

bool readCatalogue(const QString& fileName, QList<CatalogueEntry>* entries, QString* error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("cannot read %1").arg(fileName);
        return false;
    }
    QTextStream in(&file);
    int lineNumber = 0;
    while (!in.atEnd()) {
        // Trimming first keeps the split below from yielding an empty field at either end.
        const QString line = in.readLine().trimmed();
        // Counted before the skip, so that error messages give the line's true place in the file.
        ++lineNumber;
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        CatalogueEntry entry;
        QString reason;
        if (!parseCatalogueFields(line.split(QRegularExpression(QStringLiteral("\\s+"))), &entry,
                                  &reason)) {
            *error = QStringLiteral("%1:%2: %3").arg(fileName).arg(lineNumber).arg(reason);
            return false;
        }
        // Entries are appended to what the list already holds, and those read before a bad line
        // stay in it.
        entries->append(entry);
    }
    return true;
}

QSize drawnSize(const CatalogueEntry& entry)
{
    if (!entry.size.isValid() || entry.recipe == QLatin1String("tile"))
        return QSize();
    const QSize fit = entry.sizeValue(QStringLiteral("fit"));
    const QSize cover = entry.sizeValue(QStringLiteral("cover"));
    // fit wins when a line gives both.
    const QSize rect = fit.isValid() ? fit : cover;
    if (!rect.isValid())
        return entry.size;
    const Qt::AspectRatioMode mode =
        fit.isValid() ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding;
    const auto within = [&entry](QSize s) {
        return s.width() <= entry.size.width() && s.height() <= entry.size.height();
    };
    // The listed shape at the rectangle's scale: 400x200 with fit=200x200 becomes 200x100, which
    // is within the listed size and is returned.
    const QSize largest = entry.size.scaled(rect, mode);
    if (within(largest))
        return largest;
    // An animation keeps its listed size: most are decoded frame by frame on every pass, and a
    // larger file costs every one of those frames.
    if (entry.recipe == QLatin1String("animation"))
        return entry.size;
    // Reached when the screen shows more than is listed. 400x200 with cover=1000x1000 needs
    // 1000x500 for half the rectangle and is drawn so; with cover=600x300 half needs only 300x150,
    // so the listed size stands.
    const QSize sharp = entry.size.scaled(rect / 2, mode);
    return within(sharp) ? entry.size : sharp;
}

QRect drawnCut(const CatalogueEntry& tile, QSize wholeListed, QSize drawn)
{
    const QList<int> at = tile.intList(QStringLiteral("at"));
    if (at.size() != 2 || wholeListed.isEmpty())
        return QRect();
    // Edges are scaled, not widths, so neighbours compute their common edge from the same number.
    // With a whole of 8 drawn at 4, tiles at 0 (width 5) and 5 (width 3) both put it at 3 and
    // cover columns 0 to 2 and 3.
    const int left = scaledEdge(at[0], wholeListed.width(), drawn.width());
    const int top = scaledEdge(at[1], wholeListed.height(), drawn.height());
    const int right = scaledEdge(at[0] + tile.size.width(), wholeListed.width(), drawn.width());
    const int bottom = scaledEdge(at[1] + tile.size.height(), wholeListed.height(), drawn.height());
    // QRect's corner constructor includes the bottom right pixel, hence the -1.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}
