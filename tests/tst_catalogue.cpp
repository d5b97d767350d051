// Every file that the game names is compiled into the executable and has the kind, size, frames,
// loop and length that its screen relies on. The list is resource/catalogue.tsv, the same list
// the build draws the assets from.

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

#include <numeric>

class TestCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyFileIsCompiledInAsListed_data();
    void everyFileIsCompiledInAsListed();
    void bundlesHoldOnlyListedFiles();
    void styleSheetShowsACompiledInPicture();

private:
    void checkPicture(const CatalogueEntry& e);
    void checkAnimation(const CatalogueEntry& e);
    void checkSound(const CatalogueEntry& e);
    const CatalogueEntry& wholeOf(const CatalogueEntry& tile) const;
    QImage wholePicture(const QString& path);

    QList<CatalogueEntry> entries;
    QHash<QString, QImage> wholes;
};

static QString resourcePath(const QString& path)
{
    return QStringLiteral(":/resource/") + path;
}

void TestCatalogue::initTestCase()
{
    QString error;
    QVERIFY2(readCatalogue(qEnvironmentVariable("PT_CATALOGUE"), &entries, &error),
             qPrintable(error));
    QVERIFY(entries.size() > 200);
}

void TestCatalogue::everyFileIsCompiledInAsListed_data()
{
    QTest::addColumn<int>("index");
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
    QCOMPARE(QString::fromLatin1(reader.format()), e.extension() == QLatin1String("png")
                                                       ? QStringLiteral("png")
                                                       : QStringLiteral("jpeg"));
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(image.size(), e.size);

    const CatalogueEntry& drawn = e.recipe == QLatin1String("tile") ? wholeOf(e) : e;
    const bool opaque =
        e.extension() != QLatin1String("png") || drawn.has(QStringLiteral("opaque"));
    QCOMPARE(image.hasAlphaChannel(), !opaque);

    if (e.recipe == QLatin1String("uniform")) {
        const QList<int> c = e.intList(QStringLiteral("rgba"));
        const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
        const QRgb expected = qRgba(c[0], c[1], c[2], c[3]);
        for (const QPoint& p : {QPoint(0, 0), QPoint(e.size.width() / 2, e.size.height() / 3),
                                QPoint(e.size.width() - 1, e.size.height() - 1)})
            QCOMPARE(pixels.pixel(p), expected);
    }
    if (e.recipe == QLatin1String("tile")) {
        const QList<int> at = e.intList(QStringLiteral("at"));
        const QImage whole = wholePicture(wholeOf(e).path);
        QVERIFY(image.convertToFormat(whole.format())
                == whole.copy(QRect(QPoint(at[0], at[1]), e.size)));
    }
}

const CatalogueEntry& TestCatalogue::wholeOf(const CatalogueEntry& tile) const
{
    const QString path = tile.folder() + '/' + tile.value(QStringLiteral("from")) + ".png";
    for (const CatalogueEntry& e : entries)
        if (e.path == path)
            return e;
    return tile;
}

QImage TestCatalogue::wholePicture(const QString& path)
{
    if (!wholes.contains(path))
        wholes.insert(path, QImage(resourcePath(path)));
    return wholes.value(path);
}

void TestCatalogue::checkAnimation(const CatalogueEntry& e)
{
    QImageReader reader(resourcePath(e.path));
    QCOMPARE(QString::fromLatin1(reader.format()), QStringLiteral("gif"));
    QVERIFY(reader.supportsAnimation());
    QCOMPARE(reader.size(), e.size);
    const int repeat = e.intValue(QStringLiteral("repeat"));
    QCOMPARE(reader.loopCount(), repeat == 0 ? -1 : repeat);

    int frames = 0;
    while (reader.canRead() && !reader.read().isNull())
        ++frames;
    QCOMPARE(frames, e.intValue(QStringLiteral("frames")));

    // The delays as stored: a reader shows a delay of 0 as some default, the file keeps the 0.
    QFile file(resourcePath(e.path));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<int> delays = gifFrameDelaysMs(file.readAll());
    QCOMPARE(delays.size(), frames);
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
    QCOMPARE(facts.channels, e.has(QStringLiteral("mono")) ? 1 : 2);
    const double length = e.doubleValue(QStringLiteral("length"));
    QVERIFY2(qAbs(facts.seconds - length) <= length * 0.02,
             qPrintable(QStringLiteral("plays %1 s, wanted %2 s").arg(facts.seconds).arg(length)));
    if (wav) {
        QCOMPARE(facts.bitsPerSample, 16);
    } else if (e.value(QStringLiteral("bitrate")) == QLatin1String("vbr")) {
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
    button.setStyleSheet(QStringLiteral("border-image: url(:/resource/lev_01/return.png);"));
    button.resize(picture.size());
    const QImage shown = button.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QPoint middle(picture.width() / 2, picture.height() / 2);
    QCOMPARE(qAlpha(picture.pixel(middle)), 255);
    QCOMPARE(shown.pixel(middle), picture.pixel(middle));
}

QTEST_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
