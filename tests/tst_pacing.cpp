#include "levelkit.h"
#include "pacing.h"
#include "picobject.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QMainWindow>
#include <QMovie>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

const QString bird = QStringLiteral(":/resource/lev_01/ptica.gif");

// A window that counts the repaints it is asked for (those that reach it past every filter) and
// the paint events of its widgets.
class CountingWindow : public QMainWindow
{
public:
    int requests = 0;
    int paints = 0;

    CountingWindow() { QCoreApplication::instance()->installEventFilter(&paint_counter); }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::UpdateRequest)
            ++requests;
        return QMainWindow::event(event);
    }

private:
    class PaintCounter : public QObject
    {
    public:
        explicit PaintCounter(CountingWindow* window)
            : window(window)
        {
        }

    protected:
        bool eventFilter(QObject* object, QEvent* event) override
        {
            if (event->type() == QEvent::Paint && object->isWidgetType()
                && static_cast<QWidget*>(object)->window() == window)
                ++window->paints;
            return false;
        }

    private:
        CountingWindow* window;
    };

    PaintCounter paint_counter{this};
};

} // namespace

class TestPacing : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void windowRepaintsAtMostOncePerFrameSlot();
    void lastChangeOfABurstIsPainted();
    void hiddenLabelSleepsAndPlaysOnWhenShown_data();
    void hiddenLabelSleepsAndPlaysOnWhenShown();
    void labelHiddenBeforeItsWindowShowsSleeps();
    void stoppedAnimationStaysStopped();
    void windowNeverShownIsLeftAlone();
    void animationStartedOutOfSightWaits();
    void backgroundLooksAsItsStyleSheetDrawsIt_data();
    void backgroundLooksAsItsStyleSheetDrawsIt();

private:
    // A shown window with a sprite in it, its label animated.
    void show_window_with_animation();

    std::unique_ptr<QObject> owner;
    std::unique_ptr<CountingWindow> window;
    PicObject* sprite = nullptr;
};

void TestPacing::init()
{
    owner = std::make_unique<QObject>();
    pacing::install(owner.get());
}

void TestPacing::cleanup()
{
    sprite = nullptr;
    window.reset();
    owner.reset();
}

void TestPacing::show_window_with_animation()
{
    window = std::make_unique<CountingWindow>();
    window->resize(400, 300);
    sprite = new PicObject(bird, window.get());
    sprite->animation_start(100, 90);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCOMPARE(sprite->movie->state(), QMovie::Running);
}

// A sprite moved every millisecond asks for a repaint every millisecond; the window repaints at
// most 60 times a second all the same (a few more for the clock's rounding), and still repaints.
// Only an upper bound is checked: a slow machine repaints less often, never more.
void TestPacing::windowRepaintsAtMostOncePerFrameSlot()
{
    show_window_with_animation();
    sprite->animation_stop();
    CountingWindow& counter = *window;
    counter.requests = 0;
    QTimer mover;
    int x = 0;
    connect(&mover, &QTimer::timeout, this, [&] { sprite->move(x++ % 300, 50); });
    QElapsedTimer clock;
    clock.start();
    mover.start(1);
    QEventLoop loop; // not qWait, which sleeps between its turns of the event loop
    QTimer::singleShot(500, &loop, &QEventLoop::quit);
    loop.exec();
    mover.stop();
    const double seconds = clock.nsecsElapsed() / 1e9;
    QVERIFY2(counter.requests <= 60 * seconds + 3, qPrintable(QString::number(counter.requests)));
    QVERIFY(counter.requests >= 1);
    QVERIFY(x >= counter.requests); // never more repaints than moves, and on time far fewer
}

// A change within a held slot is painted at the slot's end, not lost.
void TestPacing::lastChangeOfABurstIsPainted()
{
    show_window_with_animation();
    sprite->animation_stop();
    const CountingWindow& counter = *window;
    for (int i = 0; i < 5; ++i) {
        sprite->move(10 * i, 10);
        QCoreApplication::processEvents();
    }
    const int paints_before = counter.paints;
    sprite->move(200, 100);
    QTRY_VERIFY_WITH_TIMEOUT(counter.paints > paints_before, 1000);
}

void TestPacing::hiddenLabelSleepsAndPlaysOnWhenShown_data()
{
    QTest::addColumn<bool>("whole_window");
    QTest::newRow("the label is hidden") << false;
    QTest::newRow("its window is hidden") << true;
}

// Out of sight the animation holds its frame; back on screen it goes on from there.
void TestPacing::hiddenLabelSleepsAndPlaysOnWhenShown()
{
    QFETCH(bool, whole_window);
    show_window_with_animation();
    QWidget* hidden = whole_window ? static_cast<QWidget*>(window.get()) : sprite;

    hidden->hide();
    QCOMPARE(sprite->movie->state(), QMovie::Paused);
    const int frame = sprite->movie->currentFrameNumber();
    QTest::qWait(200);
    QCOMPARE(sprite->movie->currentFrameNumber(), frame);

    hidden->show();
    QCOMPARE(sprite->movie->state(), QMovie::Running);
    QTRY_VERIFY(sprite->movie->currentFrameNumber() != frame);
}

// An end screen that waits hidden in its window from the start sleeps as soon as the window shows,
// and plays once it is shown.
void TestPacing::labelHiddenBeforeItsWindowShowsSleeps()
{
    window = std::make_unique<CountingWindow>();
    sprite = new PicObject(bird, window.get());
    sprite->animation_start(100, 90);
    sprite->hide();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCOMPARE(sprite->movie->state(), QMovie::Paused);

    sprite->show();
    QCOMPARE(sprite->movie->state(), QMovie::Running);
}

// Only what went to sleep out of sight wakes up: an animation a level stopped stays stopped.
void TestPacing::stoppedAnimationStaysStopped()
{
    show_window_with_animation();
    sprite->hide();
    sprite->animation_stop();
    sprite->show();
    QCOMPARE(sprite->movie->state(), QMovie::NotRunning);

    window->hide();
    window->show();
    QCOMPARE(sprite->movie->state(), QMovie::NotRunning);
}

// A window that has never been shown is still being built: its animations run as started.
void TestPacing::windowNeverShownIsLeftAlone()
{
    window = std::make_unique<CountingWindow>();
    sprite = new PicObject(bird, window.get());
    sprite->animation_start(100, 90);
    sprite->hide();
    sprite->show();
    QCOMPARE(sprite->movie->state(), QMovie::Running);
}

// An animation started behind a hidden label, or in a hidden window, waits until it is seen.
void TestPacing::animationStartedOutOfSightWaits()
{
    show_window_with_animation();
    window->hide();
    sprite->load(bird);
    sprite->animation_start(100, 90);
    QCOMPARE(sprite->movie->state(), QMovie::Paused);

    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCOMPARE(sprite->movie->state(), QMovie::Running);
}

void TestPacing::backgroundLooksAsItsStyleSheetDrawsIt_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QSize>("size");
    QTest::newRow("start screen, full size")
        << ":/resource/logo/kelvo-fon.jpg" << QSize(1920, 1080);
    QTest::newRow("hub, other aspect ratio") << ":/resource/lev_01/fon.jpg" << QSize(700, 500);
}

// Drawn once and copied from then on, the background shows the very pixels the style sheet's
// stretched picture has, also where only a part of it was repainted, and after a resize.
void TestPacing::backgroundLooksAsItsStyleSheetDrawsIt()
{
    QFETCH(QString, picture);
    QFETCH(QSize, size);
    window = std::make_unique<CountingWindow>();
    QLabel* background = levelkit::make_background(window.get(), picture);
    window->resize(size);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    for (const QSize& shown : {size, size / 2}) {
        window->resize(shown);
        QLabel plain;
        plain.setStyleSheet(levelkit::border_image(picture));
        plain.resize(shown);
        const int paints = window->paints;
        background->update(QRect(10, 10, 50, 40)); // as a sprite moving in front of it
        QTRY_VERIFY(window->paints > paints);
        QCOMPARE(background->size(), shown);
        QCOMPARE(background->grab().toImage().convertToFormat(QImage::Format_RGB32),
                 plain.grab().toImage().convertToFormat(QImage::Format_RGB32));
    }
}

QTEST_MAIN(TestPacing)
#include "tst_pacing.moc"
