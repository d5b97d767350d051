// A picture's drawing is made for the shape the screens show it in and is stretched over the whole
// file. One made for the file's own shape passes only where the screens show the picture within
// 5 % of that shape, or where the catalogue marks it as drawn so on purpose.

#include "catalogue.h"
#include "pictures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A catalogue line's entry; the test's own lines are always well formed.
CatalogueEntry entryOf(const QString& line)
{
    CatalogueEntry entry;
    QString error;
    parseCatalogueFields(line.split(QLatin1Char(' ')), &entry, &error);
    return entry;
}

// The smallest rectangle holding every pixel of `image` that is not transparent.
QRect drawnPart(const QImage& image)
{
    QRect part;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 128)
                part |= QRect(x, y, 1, 1);
    return part;
}

} // namespace

class TestPictures : public QObject
{
    Q_OBJECT

private slots:
    void drawingIsStretchedOverTheFile_data();
    void drawingIsStretchedOverTheFile();
};

void TestPictures::drawingIsStretchedOverTheFile_data()
{
    QTest::addColumn<QString>("viewBox");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QRect>("disc");     // where the disc lands in the file; null: refused
    QTest::addColumn<QString>("wanted"); // the shape a refusal asks for

    // A disc of radius 40 in the middle of its drawing.
    QTest::newRow("drawn for the file's shape")
        << "0 0 100 100"
        << "a/disc.png picture 100x100" << QRect(10, 10, 80, 80) << QString();
    QTest::newRow("drawn for the wide shape it is shown in: squeezed across")
        << "0 0 200 100"
        << "a/disc.png picture 100x100 shown=200x100" << QRect(30, 10, 40, 80) << QString();
    QTest::newRow("drawn halfway between the shapes it is shown in")
        << "0 0 200 100"
        << "a/disc.png picture 100x100 shown=400x100,100x100" << QRect(30, 10, 40, 80) << QString();
    QTest::newRow("drawn halfway, the narrow shape listed first")
        << "0 0 200 100"
        << "a/disc.png picture 100x100 shown=100x100,400x100" << QRect(30, 10, 40, 80) << QString();
    QTest::newRow("drawn for one of several shown shapes: refused")
        << "0 0 400 100"
        << "a/disc.png picture 100x100 shown=400x100,100x100" << QRect() << "200x100";
    QTest::newRow("drawn for no shape it has: refused")
        << "0 0 300 100"
        << "a/disc.png picture 100x100 shown=200x100" << QRect() << "200x100";

    // A drawing for the file's shape passes only where no screen stretches it more than 5 %, or
    // where the catalogue says it is drawn so on purpose.
    QTest::newRow("drawn for the file's shape though shown wider: refused")
        << "0 0 100 100"
        << "a/disc.png picture 100x100 shown=200x100" << QRect() << "200x100";
    QTest::newRow("drawn for the file's shape, one of its shown shapes far from it: refused")
        << "0 0 100 100"
        << "a/disc.png picture 100x100 shown=102x100,300x100" << QRect() << "175x100";
    QTest::newRow("drawn for the file's shape, shown 4 % taller")
        << "0 0 100 100"
        << "a/disc.png picture 100x100 shown=100x104" << QRect(10, 10, 80, 80) << QString();
    QTest::newRow("drawn for the file's shape, shown 6 % taller: refused")
        << "0 0 100 100"
        << "a/disc.png picture 100x100 shown=100x106" << QRect() << "100x106";
    QTest::newRow("drawn for the file's shape on purpose")
        << "0 0 100 100"
        << "a/disc.png picture 100x100 shown=200x100 fileshape" << QRect(10, 10, 80, 80)
        << QString();
    QTest::newRow("marked as drawn for the file's shape, drawn for the shown one: refused")
        << "0 0 200 100"
        << "a/disc.png picture 100x100 shown=200x100 fileshape" << QRect() << "100x100";
}

void TestPictures::drawingIsStretchedOverTheFile()
{
    QFETCH(QString, viewBox);
    QFETCH(QString, line);
    QFETCH(QRect, disc);
    QFETCH(QString, wanted);
    QTemporaryDir art;
    QVERIFY(art.isValid());
    QVERIFY(QDir(art.path()).mkpath(QStringLiteral("a")));
    const QStringList box = viewBox.split(QLatin1Char(' '));
    const double cx = box[2].toDouble() / 2;
    const double cy = box[3].toDouble() / 2;
    QFile file(art.filePath(QStringLiteral("a/disc.svg")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"%1\">"
                              "<circle cx=\"%2\" cy=\"%3\" r=\"40\" fill=\"#d8433b\"/></svg>")
                   .arg(viewBox)
                   .arg(cx)
                   .arg(cy)
                   .toUtf8());
    file.close();

    Job job;
    job.artDir = art.path();
    job.entry = entryOf(line);
    const QImage image = drawSvg(&job, QStringLiteral("a/disc.svg"), job.entry.size, 0, 0, 1);
    if (disc.isNull()) {
        QVERIFY(image.isNull());
        // The refusal names the drawing, the file's shape and the shape to draw it for.
        QVERIFY2(job.error.contains(QStringLiteral("a/disc.svg"))
                     && job.error.contains(QStringLiteral("100x100"))
                     && job.error.contains(QStringLiteral("for ") + wanted),
                 qPrintable(job.error));
        return;
    }
    QVERIFY2(!image.isNull(), qPrintable(job.error));
    QCOMPARE(image.size(), QSize(100, 100));
    const QRect part = drawnPart(image);
    QVERIFY2(qAbs(part.left() - disc.left()) <= 1 && qAbs(part.right() - disc.right()) <= 1
                 && qAbs(part.top() - disc.top()) <= 1 && qAbs(part.bottom() - disc.bottom()) <= 1,
             qPrintable(QStringLiteral("drawn at %1,%2 %3x%4")
                            .arg(part.x())
                            .arg(part.y())
                            .arg(part.width())
                            .arg(part.height())));
}

QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
