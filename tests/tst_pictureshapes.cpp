// Every picture the game stretches out of its shape is listed with the shape it is shown in: a
// screen stretches each picture over the rectangle it gives it, and the catalogue's shown=WxH says
// for each picture shown in a rectangle of another shape than its file which shapes those are, so
// that its drawing can be made for the shape and squeezed into the file. A whole game is played at
// 1920x1080 and every rectangle a picture is painted in is written down; a picture shown stretched
// by more than 5 % in a shape the catalogue does not list is caught.

#include "catalogue.h"
#include "mainwindow.h"
#include "picobject.h"
#include "testkit.h"

#include <QApplication>
#include <QDebug>
#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QMovie>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// The file a still sprite shows is its own business: the sprite keeps only the picture. The test
// reads the path it was given through the one door the language leaves open to a private member,
// an explicit instantiation, which may name it.
template <typename Tag, typename Tag::type Member>
struct Expose
{
    friend typename Tag::type member_of(Tag) { return Member; }
};
struct SpritePath
{
    using type = QString PicObject::*;
    friend type member_of(SpritePath);
};
template struct Expose<SpritePath, &PicObject::path_to_image>;

const QString resource_root = QStringLiteral(":/resource/");

// The picture `widget` shows now, as a catalogue path; empty if it shows none of the game's.
QString picture_of(const QWidget* widget)
{
    QString path;
    if (const auto* sprite = qobject_cast<const PicObject*>(widget)) {
        const QMovie* movie = sprite->QLabel::movie(); // the one the label shows, if any
        if (movie && movie->currentPixmap().isNull())
            return QString(); // an animation not yet started shows nothing
        path = movie ? movie->fileName() : sprite->*member_of(SpritePath());
    } else if (!widget->styleSheet().isEmpty()) {
        static const QRegularExpression url(QStringLiteral("url\\(([^)]+)\\)"));
        path = url.match(widget->styleSheet()).captured(1);
    }
    return path.startsWith(resource_root) ? path.mid(resource_root.size()) : QString();
}

// Writes down every rectangle a picture of the game is shown in, as it is painted or comes up.
class ShownRectangles : public QObject
{
public:
    QHash<QString, QSet<QSize>> shown; // catalogue path -> the sizes it was shown at

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::Paint || type == QEvent::Show || type == QEvent::Resize) {
            if (const auto* widget = qobject_cast<const QWidget*>(watched);
                widget && widget->isVisible() && !widget->size().isEmpty()) {
                const QString path = picture_of(widget);
                if (!path.isEmpty())
                    shown[path].insert(widget->size());
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

double aspect(QSizeF size)
{
    return size.width() / size.height();
}

// How much wider (above 1) or taller (below 1) a picture drawn for `drawn` looks at `shown`,
// taking the rounding of the shown rectangle's sides in the picture's favour.
double stretch(QSize shown, QSize drawn)
{
    const double wanted = aspect(drawn);
    const double wide = aspect(QSizeF(shown.width() + 0.5, shown.height() - 0.5)) / wanted;
    const double tall = aspect(QSizeF(shown.width() - 0.5, shown.height() + 0.5)) / wanted;
    if (tall > 1)
        return tall;
    if (wide < 1)
        return wide;
    return 1;
}

} // namespace

class TestPictureShapes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyStretchedPictureListsTheShapeItIsShownIn();

private:
    QHash<QString, CatalogueEntry> entries;
};

void TestPictureShapes::initTestCase()
{
    QList<CatalogueEntry> list;
    QString error;
    QVERIFY2(readCatalogue(qEnvironmentVariable("PT_CATALOGUE"), &list, &error),
             qPrintable(error));
    for (const CatalogueEntry& e : qAsConst(list))
        entries.insert(e.path, e);
}

void TestPictureShapes::everyStretchedPictureListsTheShapeItIsShownIn()
{
    ShownRectangles recorder;
    qApp->installEventFilter(&recorder);
    auto shell = std::make_unique<MainWindow>(nullptr);
    shell->showFullScreen();
    QVERIFY(QTest::qWaitForWindowExposed(shell.get()));
    QCOMPARE(PlayByInput::play_game(shell.get()), QString());
    testkit::let_every_sound_load();
    shell.reset();
    qApp->removeEventFilter(&recorder);

    QStringList stretched;
    for (auto it = recorder.shown.cbegin(); it != recorder.shown.cend(); ++it) {
        const CatalogueEntry& e = entries.value(it.key());
        QVERIFY2(e.size.isValid(), qPrintable(it.key()));
        QList<QSize> shapes = e.shownShapes();
        shapes.prepend(e.size);
        for (const QSize& size : it.value()) {
            const auto fits = [size](QSize shape) { return qAbs(stretch(size, shape) - 1) <= 0.05; };
            if (std::none_of(shapes.cbegin(), shapes.cend(), fits))
                stretched.append(QStringLiteral("%1 (%2x%3) shown at %4x%5, not listed")
                                     .arg(e.path)
                                     .arg(e.size.width())
                                     .arg(e.size.height())
                                     .arg(size.width())
                                     .arg(size.height()));
        }
    }
    stretched.sort();
    for (const QString& line : qAsConst(stretched))
        qInfo().noquote() << line;
    QVERIFY2(stretched.isEmpty(), "pictures shown stretched (listed above)");
}

QTEST_MAIN(TestPictureShapes)
#include "tst_pictureshapes.moc"
