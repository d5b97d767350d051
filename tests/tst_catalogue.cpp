// Every file that the game names is compiled into the executable and has the kind, shape, frames,
// loop and length that its screen relies on, drawn no larger than the game ever shows it. The list
// is resource/catalogue.tsv, the same list the build draws the assets from.

#include "audioprobe.h"
#include "catalogue.h"
#include "gifprobe.h"

#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QPushButton>
#include <QResource>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <numeric>

// Checks the compiled-in resources against the catalogue in both directions. The list is read once
// into a shared member before any test or data function runs, and the main test then makes one row
// per entry and sends it by its recipe to the picture, animation or sound check. Tiles are
// compared with the piece cut from their whole picture, which is decoded once and kept between
// rows. References and pointers into the list pass between the helpers, so it must not change
// after loading. A failed check inside a helper leaves that helper alone, and its caller goes on.
class TestCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyFileIsCompiledInAsListed_data();
    void everyFileIsCompiledInAsListed();
    void drawnSizeKeepsTheShapeWithinTheShownRectangle_data();
    void drawnSizeKeepsTheShapeWithinTheShownRectangle();
    void tilesCutTheirWholePictureWithoutGapOrOverlap();
    void bundlesHoldOnlyListedFiles();
    void styleSheetShowsACompiledInPicture();

private:
    void checkDrawnSize(const CatalogueEntry& e, QSize drawn);
    void checkPicture(const CatalogueEntry& e);
    void checkAnimation(const CatalogueEntry& e);
    void checkSound(const CatalogueEntry& e);
    const CatalogueEntry& wholeOf(const CatalogueEntry& tile) const;
    QImage wholePicture(const QString& path);
    QList<const CatalogueEntry*> tilesOf(const CatalogueEntry& whole) const;

    // Filled in initTestCase and left alone afterwards: wholeOf and tilesOf hand out addresses of
    // its elements, which growing or reordering the list would invalidate.
    QList<CatalogueEntry> entries;
    // Decoded whole pictures, keyed by the catalogue path without the ":/resource/" prefix.
    QHash<QString, QImage> wholes;
};

static QString resourcePath(const QString& path)
{
    return QStringLiteral(":/resource/") + path;
}

void TestCatalogue::initTestCase()
{
    QString error;
    // The list is found through the environment, so a run by hand has to set PT_CATALOGUE.
    QVERIFY2(readCatalogue(qEnvironmentVariable("PT_CATALOGUE"), &entries, &error),
             qPrintable(error));
    // The rows come from the list itself, so a list cut short would merely test fewer files; this
    // bound makes that a failure.
    QVERIFY(entries.size() > 200);
}

void TestCatalogue::everyFileIsCompiledInAsListed_data()
{
    QTest::addColumn<int>("index");
    // A row carries the index instead of the entry, which spares registering the entry type with
    // Qt's meta-types, and is named by its path so that a failure tells which file is meant.
    for (int i = 0; i < entries.size(); ++i)
        QTest::newRow(qPrintable(entries.at(i).path)) << i;
}

void TestCatalogue::everyFileIsCompiledInAsListed()
{
    QFETCH(int, index);
    const CatalogueEntry& e = entries.at(index);
    const QResource resource(resourcePath(e.path));
    QVERIFY2(resource.isValid(), "not compiled in");
    // Only the big uniform pictures are worth compressing; everything else is stored as drawn.
    const bool uniform = e.recipe == QLatin1String("uniform");
    QCOMPARE(resource.compressionAlgorithm(),
             uniform ? QResource::ZlibCompression : QResource::NoCompression);

    if (e.recipe == QLatin1String("sound"))
        checkSound(e);
    else if (e.recipe == QLatin1String("animation"))
        checkAnimation(e);
    else
        checkPicture(e);
}

void TestCatalogue::checkPicture(const CatalogueEntry& e)
{
    QImageReader reader(resourcePath(e.path));
    // Any extension other than png has to be read as JPEG, so a picture saved under the wrong
    // extension fails even if it decodes.
    QCOMPARE(QString::fromLatin1(reader.format()), e.extension() == QLatin1String("png")
                                                       ? QStringLiteral("png")
                                                       : QStringLiteral("jpeg"));
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    // A tile names no size of its own to be drawn at; it is measured below against the cut from
    // its whole.
    if (e.recipe != QLatin1String("tile"))
        checkDrawnSize(e, image.size());

    // Whether a tile is opaque is listed with its whole picture, not with the tile.
    const CatalogueEntry& drawn = e.recipe == QLatin1String("tile") ? wholeOf(e) : e;
    const bool opaque =
        e.extension() != QLatin1String("png") || drawn.has(QStringLiteral("opaque"));
    // This asks about the pixel format, not the pixels: a PNG not listed as opaque must have an
    // alpha channel even if no pixel happens to be transparent.
    QCOMPARE(image.hasAlphaChannel(), !opaque);

    if (e.recipe == QLatin1String("uniform")) {
        const QList<int> c = e.intList(QStringLiteral("rgba"));
        // One known format with plain, unmultiplied alpha lets the pixels be compared directly
        // with qRgba.
        const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
        const QRgb expected = qRgba(c[0], c[1], c[2], c[3]);
        // Two opposite corners and a point inside stand for the whole area, which avoids reading
        // each pixel of a big picture.
        for (const QPoint& p : {QPoint(0, 0), QPoint(image.width() / 2, image.height() / 3),
                                QPoint(image.width() - 1, image.height() - 1)})
            QCOMPARE(pixels.pixel(p), expected);
    }
    if (e.recipe == QLatin1String("tile")) {
        const QImage whole = wholePicture(wholeOf(e).path);
        // The whole may be drawn smaller than listed, so the tile's listed place is first
        // converted to the pixels of the drawn whole.
        const QRect cut = drawnCut(e, wholeOf(e).size, whole.size());
        QCOMPARE(image.size(), cut.size());
        // Images of different formats compare as unequal, and tile and whole are decoded
        // separately, so the tile is brought to the whole's format first.
        QVERIFY(image.convertToFormat(whole.format()) == whole.copy(cut));
    }
}

// A picture keeps its listed shape, to within the pixel that rounding a side may cost. Drawn
// smaller than listed, it is exactly as large as its rectangle needs: fitted into it, it touches two
// of its sides; covering it, it fills it in one direction and overlaps it in the other. Larger than
// listed only a still picture is drawn, exactly as large as a 1920x1080 screen (half the
// rectangle) needs it. A picture that names no rectangle is drawn at its listed size.
void TestCatalogue::checkDrawnSize(const CatalogueEntry& e, QSize drawn)
{
    const QSize listed = e.size;
    // Multiplying crosswise compares the two ratios without division, in 64 bits so that the
    // products cannot overflow. For 1564x2190 drawn as 256x358 it gives 560640 - 559912 = 728,
    // below the limit of 2190; a height of 357 would give 2292 and fail.
    const qint64 skew =
        qint64(drawn.width()) * listed.height() - qint64(drawn.height()) * listed.width();
    QVERIFY2(qAbs(skew) < qMax(listed.width(), listed.height()),
             qPrintable(QStringLiteral("%1x%2 is not the shape of %3x%4")
                            .arg(drawn.width())
                            .arg(drawn.height())
                            .arg(listed.width())
                            .arg(listed.height())));
    const QSize fit = e.sizeValue(QStringLiteral("fit"));
    const QSize cover = e.sizeValue(QStringLiteral("cover"));
    QVERIFY2(!(fit.isValid() && cover.isValid()), "a picture is either fitted or stretched");
    if (!fit.isValid() && !cover.isValid()) {
        QCOMPARE(drawn, listed);
        return;
    }
    const bool larger = drawn.width() > listed.width() || drawn.height() > listed.height();
    QVERIFY(!larger || e.recipe != QLatin1String("animation"));
    // An enlarged picture is measured against half the rectangle. Listed 72x92 with fit=384x360
    // and drawn 140x180, it is held to 192x180: it is narrower than that and touches it in height.
    const QSize rect = larger ? (fit.isValid() ? fit : cover) / 2 : (fit.isValid() ? fit : cover);
    if (fit.isValid())
        QVERIFY(drawn.width() <= rect.width() && drawn.height() <= rect.height());
    else if (drawn != listed)
        QVERIFY(drawn.width() >= rect.width() && drawn.height() >= rect.height());
    // One side has to match exactly, which rules out a picture drawn needlessly small or large.
    // The listed size is exempt, since nothing was scaled to meet the rectangle.
    QVERIFY(drawn == listed || drawn.width() == rect.width() || drawn.height() == rect.height());
}

void TestCatalogue::drawnSizeKeepsTheShapeWithinTheShownRectangle_data()
{
    // Each line is written as in the catalogue: path, recipe, size, then the named values. The
    // rows need no such file to exist, because only the calculation is tested.
    QTest::addColumn<QString>("line");
    QTest::addColumn<QSize>("drawn");
    QTest::newRow("fitted, the height decides")
        << "lev_01/grusha.png picture 1564x2190 fit=256x360" << QSize(256, 358);
    QTest::newRow("fitted, the width decides")
        << "lev_02/fon.png picture 1827x1233 fit=1920x216" << QSize(320, 216);
    // Covering takes the larger of the two scales: 270/366 is about 0.738 and 274/650 about 0.42,
    // so the height becomes 270. The width comes to 479.5 and the fraction is dropped.
    QTest::newRow("covering a rectangle of another shape")
        << "lev_03/kar.gif animation 650x366 cover=274x270" << QSize(479, 270);
    QTest::newRow("shown larger than listed: as large as at 1920x1080")
        << "lev_01/myshka.png picture 72x92 fit=384x360" << QSize(140, 180);
    // Half the rectangle is 1920x1080. The width needs a scale of 1.67 and the height only 1.21,
    // so the larger gives 1920 by 1493.3, cut to 1493.
    QTest::newRow("a background: covering a 1920x1080 screen")
        << "lev_07/dvor.jpg picture 1152x896 cover=3840x2160" << QSize(1920, 1493);
    // Half the rectangle is 380x540, which the listed 380 already fills in width, so nothing is
    // enlarged although the full rectangle is twice as wide.
    QTest::newRow("listed large enough for 1920x1080: the listed size")
        << "lev_01/babka.png picture 380x532 fit=760x1080" << QSize(380, 532);
    QTest::newRow("an animation shown larger than listed: never enlarged")
        << "lev_01/victory.gif animation 832x464 cover=1920x1080" << QSize(832, 464);
    QTest::newRow("shown at its own size") << "logo/cursor1.png picture 60x61" << QSize(60, 61);
    // A default QSize is invalid, and that is the expected answer for entries with no drawn size
    // of their own.
    QTest::newRow("a tile's size comes from its whole picture")
        << "lev_05/01-0.png tile 1500x1500 from=00-0 at=0,0" << QSize();
    QTest::newRow("a sound has none") << "sound/yes.mp3 sound - length=0.81" << QSize();
}

void TestCatalogue::drawnSizeKeepsTheShapeWithinTheShownRectangle()
{
    QFETCH(QString, line);
    QFETCH(QSize, drawn);
    CatalogueEntry e;
    QString error;
    QVERIFY2(parseCatalogueFields(line.split(' '), &e, &error), qPrintable(error));
    QCOMPARE(drawnSize(e), drawn);
}

// The tiles of a whole picture, however small the whole is drawn, still cover every pixel of it
// exactly once, each tile where its listed place puts it to within a pixel.
void TestCatalogue::tilesCutTheirWholePictureWithoutGapOrOverlap()
{
    // This counter hides the member map of the same name; the pictures are reached through
    // wholePicture.
    int wholes = 0;
    for (const CatalogueEntry& whole : qAsConst(entries)) {
        const QList<const CatalogueEntry*> tiles = tilesOf(whole);
        // An entry that no tile refers to is not a whole picture.
        if (tiles.isEmpty())
            continue;
        ++wholes;
        const QSize drawn = wholePicture(whole.path).size();
        QVERIFY2(!drawn.isEmpty(), qPrintable(whole.path));
        // One counter per drawn pixel, row after row, so pixel (x, y) is at y * width + x.
        QList<int> cover(drawn.width() * drawn.height(), 0);
        for (const CatalogueEntry* tile : tiles) {
            const QRect cut = drawnCut(*tile, whole.size, drawn);
            // Besides being a rule for the tiles, this keeps the counting below inside the list.
            QVERIFY2(QRect(QPoint(0, 0), drawn).contains(cut), qPrintable(tile->path));
            const QList<int> at = tile->intList(QStringLiteral("at"));
            const double sx = double(drawn.width()) / whole.size.width();
            const double sy = double(drawn.height()) / whole.size.height();
            // The corner is rounded to the nearest pixel, hence at most half a pixel off. A side
            // lies between two rounded edges, so it may be off by nearly one: edges at 10.4 and
            // 20.6 become 10 and 21, a width of 11 for 10.2.
            QVERIFY(qAbs(cut.x() - at[0] * sx) <= 0.5 && qAbs(cut.y() - at[1] * sy) <= 0.5);
            QVERIFY(qAbs(cut.width() - tile->size.width() * sx) < 1.0
                    && qAbs(cut.height() - tile->size.height() * sy) < 1.0);
            // QRect's bottom and right are the last pixels inside it, so both loops include them.
            for (int y = cut.top(); y <= cut.bottom(); ++y)
                for (int x = cut.left(); x <= cut.right(); ++x)
                    ++cover[y * drawn.width() + x];
        }
        // A count of 0 is a gap and 2 or more an overlap.
        QVERIFY2(std::all_of(cover.cbegin(), cover.cend(), [](int n) { return n == 1; }),
                 qPrintable(whole.path));
    }
    // Wholes without tiles are skipped silently above, so the number found has to be checked as
    // well.
    QCOMPARE(wholes, 10); // six puzzles of the dog, four paths of the mouse
}

QList<const CatalogueEntry*> TestCatalogue::tilesOf(const CatalogueEntry& whole) const
{
    QList<const CatalogueEntry*> tiles;
    for (const CatalogueEntry& e : entries)
        if (e.recipe == QLatin1String("tile") && &wholeOf(e) == &whole)
            tiles.append(&e);
    return tiles;
}

const CatalogueEntry& TestCatalogue::wholeOf(const CatalogueEntry& tile) const
{
    // A tile names its whole without folder or extension: from=00-0 in folder lev_05 means
    // lev_05/00-0.png.
    const QString path = tile.folder() + '/' + tile.value(QStringLiteral("from")) + ".png";
    for (const CatalogueEntry& e : entries)
        if (e.path == path)
            return e;
    // With no such entry the tile stands for its own whole, which gives the returned reference
    // something that lives on.
    return tile;
}

QImage TestCatalogue::wholePicture(const QString& path)
{
    // Many tiles share a whole, so it is decoded at the first request. A picture that fails to
    // load is kept too, as a null image.
    if (!wholes.contains(path))
        wholes.insert(path, QImage(resourcePath(path)));
    return wholes.value(path);
}

void TestCatalogue::checkAnimation(const CatalogueEntry& e)
{
    QImageReader reader(resourcePath(e.path));
    QCOMPARE(QString::fromLatin1(reader.format()), QStringLiteral("gif"));
    QVERIFY(reader.supportsAnimation());
    checkDrawnSize(e, reader.size());
    const int repeat = e.intValue(QStringLiteral("repeat"));
    // The catalogue writes endless repetition as 0, while QImageReader reports it as -1.
    QCOMPARE(reader.loopCount(), repeat == 0 ? -1 : repeat);

    int frames = 0;
    // A frame that cannot be decoded ends the count, so a damaged file comes out with fewer frames
    // than listed.
    while (reader.canRead() && !reader.read().isNull())
        ++frames;
    QCOMPARE(frames, e.intValue(QStringLiteral("frames")));

    // The delays as stored: a reader shows a delay of 0 as some default, the file keeps the 0.
    QFile file(resourcePath(e.path));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<int> delays = gifFrameDelaysMs(file.readAll());
    QCOMPARE(delays.size(), frames);
    // The delays of one pass, in milliseconds, add up to the listed loop.
    QCOMPARE(std::accumulate(delays.begin(), delays.end(), 0), e.intValue(QStringLiteral("loop")));
}

void TestCatalogue::checkSound(const CatalogueEntry& e)
{
    QFile file(resourcePath(e.path));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const bool wav = e.extension() == QLatin1String("wav");
    const AudioFacts facts = wav ? probeWav(bytes) : probeMp3(bytes);
    QVERIFY2(facts.valid, qPrintable(facts.problem));
    QCOMPARE(facts.sampleRate, e.intValue(QStringLiteral("rate")));
    // Two channels are expected unless the entry says mono.
    QCOMPARE(facts.channels, e.has(QStringLiteral("mono")) ? 1 : 2);
    const double length = e.doubleValue(QStringLiteral("length"));
    // Two per cent of leeway: a listed 0.81 s may play between about 0.794 and 0.826 s.
    QVERIFY2(qAbs(facts.seconds - length) <= length * 0.02,
             qPrintable(QStringLiteral("plays %1 s, wanted %2 s").arg(facts.seconds).arg(length)));
    if (wav) {
        QCOMPARE(facts.bitsPerSample, 16);
    } else if (e.value(QStringLiteral("bitrate")) == QLatin1String("vbr")) {
        // A variable bit rate has no single figure, and the probe is expected to report 0 for it.
        QCOMPARE(facts.kbps, 0);
    } else {
        QCOMPARE(facts.kbps, e.intValue(QStringLiteral("bitrate")));
    }
}

void TestCatalogue::bundlesHoldOnlyListedFiles()
{
    QSet<QString> listed;
    for (const CatalogueEntry& e : qAsConst(entries))
        listed.insert(resourcePath(e.path));
    // The strays are gathered before the check so that one failure names them together.
    QStringList unlisted;
    QDirIterator it(QStringLiteral(":/resource"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!listed.contains(path))
            unlisted.append(path);
    }
    QVERIFY2(unlisted.isEmpty(), qPrintable(unlisted.join(' ')));
}

// Buttons and backgrounds take their pictures through style sheets, straight from the bundles:
// a button of the picture's own size shows the picture's own pixels.
void TestCatalogue::styleSheetShowsACompiledInPicture()
{
    const QImage picture = QImage(QStringLiteral(":/resource/lev_01/return.png"))
                               .convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!picture.isNull());
    QPushButton button;
    // A border image is stretched over the whole button, so at the picture's own size it is shown
    // unscaled.
    button.setStyleSheet(QStringLiteral("border-image: url(:/resource/lev_01/return.png);"));
    button.resize(picture.size());
    const QImage shown = button.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QPoint middle(picture.width() / 2, picture.height() / 2);
    // A see-through pixel would mix with what lies behind it, and the comparison below would then
    // prove nothing.
    QCOMPARE(qAlpha(picture.pixel(middle)), 255);
    QCOMPARE(shown.pixel(middle), picture.pixel(middle));
}

// Creates the application object before the tests run, which the button above needs.
QTEST_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
