// A hidden window gives back the picture it keeps for the screen, and paints itself anew in full
// when it is shown again; hiding a part of a window that stays on screen gives back nothing. A
// moment after a window is shown or hidden, the pictures read from files are no longer cached. A
// hidden screen's background lets go of its picture and shows the very same one when it is back,
// and however often the style reads a background, it holds one copy of it.

#include "windowstore.h"

#include "levelkit.h"

#include <QBackingStore>
#include <QLabel>
#include <QMainWindow>
#include <QPaintEvent>
#include <QPixmap>
#include <QImageReader>
#include <QPixmapCache>
#include <QtTest>

#include <memory>

namespace {

// A label that remembers whether its last paint covered all of it.
class WatchedLabel : public QLabel
{
public:
    using QLabel::QLabel;
    int full_paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (event->region().contains(rect()))
            ++full_paints;
        QLabel::paintEvent(event);
    }
};

// What Qt's pixmap cache holds at first.
constexpr int qt_cache_kib = 10 * 1024;

} // namespace

class TestWindowStore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void hiddenWindowGivesBackItsStore();
    void windowShownAgainPaintsInFull();
    void hiddenPartKeepsTheWindowsStore();
    void changeOfScreenLetsGoOfCachedPictures_data();
    void changeOfScreenLetsGoOfCachedPictures();
    void hiddenBackgroundLetsGoOfItsPicture();
    void styleSheetGivenWhileHiddenHolds();
    void backgroundIsReadOnce_data();
    void backgroundIsReadOnce();
    void settledScreenReadsAheadThePictureNamed();

private:
    void show_window();

    std::unique_ptr<QObject> owner;
    std::unique_ptr<QMainWindow> window;
    WatchedLabel* label = nullptr;
};

void TestWindowStore::init()
{
    QPixmapCache::setCacheLimit(qt_cache_kib); // as every run of the game starts
    owner = std::make_unique<QObject>();
    windowstore::install(owner.get());
    window = std::make_unique<QMainWindow>();
    label = new WatchedLabel(window.get());
    label->setStyleSheet(QStringLiteral("background: rgb(230, 140, 40);"));
    window->setCentralWidget(label);
    window->resize(640, 400);
}

void TestWindowStore::cleanup()
{
    window.reset();
    owner.reset();
}

void TestWindowStore::show_window()
{
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QTRY_COMPARE(window->backingStore()->size(), window->size());
}

void TestWindowStore::hiddenWindowGivesBackItsStore()
{
    show_window();
    window->hide();
    const QSize kept = window->backingStore()->size();
    QVERIFY2(kept.width() * kept.height() <= 1,
             qPrintable(QStringLiteral("%1x%2").arg(kept.width()).arg(kept.height())));
}

void TestWindowStore::windowShownAgainPaintsInFull()
{
    show_window();
    window->hide();
    label->full_paints = 0;
    show_window();
    QTRY_VERIFY(label->full_paints > 0);
}

void TestWindowStore::hiddenPartKeepsTheWindowsStore()
{
    auto* part = new QLabel(label);
    part->setGeometry(10, 10, 50, 50);
    show_window();
    part->hide();
    QCOMPARE(window->backingStore()->size(), window->size());
}

// What a screen read while it was built stays cached while it is shown and on screen, and is let
// go of a moment later; so is what the screen before it read.
void TestWindowStore::changeOfScreenLetsGoOfCachedPictures_data()
{
    QTest::addColumn<bool>("hidden");
    QTest::newRow("window shown") << false;
    QTest::newRow("window hidden") << true;
}

void TestWindowStore::changeOfScreenLetsGoOfCachedPictures()
{
    QFETCH(bool, hidden);
    if (hidden)
        show_window();
    QPixmap picture(16, 16);
    picture.fill(Qt::red);
    QVERIFY(QPixmapCache::insert(QStringLiteral("read while building"), picture));
    window->setVisible(!hidden);
    QPixmap found;
    QVERIFY(QPixmapCache::find(QStringLiteral("read while building"), &found));
    QTRY_VERIFY(!QPixmapCache::find(QStringLiteral("read while building"), &found));
}

namespace {

const QString start_background = QStringLiteral(":/resource/logo/kelvo-fon.jpg");

// The start screen's background on `screen`, shown once and hidden again; null if it never showed.
QLabel* hidden_background(QMainWindow& screen)
{
    QLabel* background = levelkit::make_background(&screen, start_background);
    screen.show();
    if (!QTest::qWaitForWindowExposed(&screen))
        return nullptr;
    screen.hide();
    return background;
}

} // namespace

void TestWindowStore::hiddenBackgroundLetsGoOfItsPicture()
{
    QMainWindow screen;
    QLabel* background = hidden_background(screen);
    QVERIFY(background);
    QVERIFY(background->styleSheet().isEmpty());
    screen.show();
    QCOMPARE(background->styleSheet(), levelkit::border_image(start_background));
    // Hidden and shown again, as the hub is under every level.
    screen.hide();
    screen.show();
    QCOMPARE(background->styleSheet(), levelkit::border_image(start_background));
}

void TestWindowStore::styleSheetGivenWhileHiddenHolds()
{
    QMainWindow screen;
    QLabel* background = hidden_background(screen);
    QVERIFY(background);
    const QString given = QStringLiteral("background: rgb(230, 140, 40);");
    background->setStyleSheet(given);
    screen.show();
    QCOMPARE(background->styleSheet(), given);
}

// The style reads a style sheet's picture for several looks of the label; they share one copy
// only when the picture is found in the pixmap cache, so a background must fit there. The two
// largest are larger than the cache Qt starts with.
void TestWindowStore::backgroundIsReadOnce_data()
{
    QTest::addColumn<QString>("picture");
    for (const char* picture : {":/resource/lev_05/dvor.jpeg", ":/resource/lev_07/dvor.jpg",
                                ":/resource/lev_01/fon.jpg", ":/resource/logo/kelvo-fon.jpg"})
        QTest::newRow(picture) << QString::fromLatin1(picture);
}

void TestWindowStore::backgroundIsReadOnce()
{
    QFETCH(QString, picture);
    QMainWindow screen;
    levelkit::make_background(&screen, picture);
    const QPixmap read_again(picture);
    QVERIFY(!read_again.isNull());
    QCOMPARE(QPixmap(picture).cacheKey(), read_again.cacheKey());
}

// Once a change of screen has settled, the picture named is read, with room for it in the cache
// (the largest background is larger than the cache Qt starts with); nothing is read before.
void TestWindowStore::settledScreenReadsAheadThePictureNamed()
{
    const QString largest = QStringLiteral(":/resource/lev_07/dvor.jpg");
    int asked = 0;
    QObject reader;
    windowstore::install(&reader, [&asked, largest] {
        ++asked;
        return largest;
    });
    show_window();
    QTRY_VERIFY(asked > 0);
    const QSize size = QImageReader(largest).size();
    QVERIFY(QPixmapCache::cacheLimit() >= size.width() * size.height() * 4 / 1024);
}

QTEST_MAIN(TestWindowStore)
#include "tst_windowstore.moc"
