// A hidden window gives back the picture it keeps for the screen, and paints itself anew in full
// when it is shown again; hiding a part of a window that stays on screen gives back nothing. A
// moment after a window is shown or hidden, the pictures read from files are no longer cached.

#include "windowstore.h"

#include <QBackingStore>
#include <QLabel>
#include <QMainWindow>
#include <QPaintEvent>
#include <QPixmap>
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

private:
    void show_window();

    std::unique_ptr<QObject> owner;
    std::unique_ptr<QMainWindow> window;
    WatchedLabel* label = nullptr;
};

void TestWindowStore::init()
{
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

QTEST_MAIN(TestWindowStore)
#include "tst_windowstore.moc"
