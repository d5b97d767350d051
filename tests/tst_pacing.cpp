#include "levelkit.h"
#include "pacing.h"
#include "picobject.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QMainWindow>
#include <QMovie>
#include <QPushButton>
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
    void pictureButtonLooksAsItsStyleSheetDrawsIt_data();
    void pictureButtonLooksAsItsStyleSheetDrawsIt();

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
    QTest::addColumn<QRect>("repainted"); // null: the whole label, as under a full-screen animation
    QTest::newRow("start screen, full size")
        << ":/resource/logo/kelvo-fon.jpg" << QSize(1920, 1080) << QRect(10, 10, 50, 40);
    QTest::newRow("hub, other aspect ratio")
        << ":/resource/lev_01/fon.jpg" << QSize(700, 500) << QRect(10, 10, 50, 40);
    QTest::newRow("portrait, repainted whole under its confetti")
        << ":/resource/lev_04/fon.jpg" << QSize(1920, 1080) << QRect();
}

// Drawn once and copied from then on, the background shows the very pixels the style sheet's
// stretched picture has, also where only a part of it was repainted, and after a resize.
void TestPacing::backgroundLooksAsItsStyleSheetDrawsIt()
{
    QFETCH(QString, picture);
    QFETCH(QSize, size);
    QFETCH(QRect, repainted);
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
        const QImage expected = plain.grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (int frame = 0; frame < 6;
             ++frame) { // repainted whole again and again, as at every frame
            const int paints = window->paints;
            background->update(repainted.isNull() ? background->rect() : repainted);
            QTRY_VERIFY(window->paints > paints);
            QCOMPARE(background->size(), shown);
            QCOMPARE(background->grab().toImage().convertToFormat(QImage::Format_RGB32), expected);
        }
    }
}

void TestPacing::pictureButtonLooksAsItsStyleSheetDrawsIt_data()
{
    QTest::addColumn<QString>("look");
    QTest::newRow("up") << "up";
    QTest::newRow("pressed") << "pressed";
    QTest::newRow("checked") << "checked";
    QTest::newRow("disabled") << "disabled";
    QTest::newRow("resized") << "resized";
}

// A picture button shows the very pixels a plain button with the same style sheet shows, at
// every repaint, in each of its looks.
void TestPacing::pictureButtonLooksAsItsStyleSheetDrawsIt()
{
    QFETCH(QString, look);
    const QString picture = QStringLiteral(":/resource/lev_01/return.png");
    window = std::make_unique<CountingWindow>();
    window->resize(400, 300);
    QPushButton* made = levelkit::make_picture_button(window.get(), picture, QRect(10, 10, 64, 72));
    auto* plain = new QPushButton(window.get());
    plain->setStyleSheet(levelkit::border_image(picture));
    plain->setGeometry(QRect(100, 10, 64, 72));
    made->show();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const QImage first = made->grab().toImage(); // the drawing is made here and copied from then on

    for (QPushButton* button : {made, plain}) {
        if (look == QLatin1String("pressed"))
            button->setDown(true);
        if (look == QLatin1String("checked")) {
            button->setCheckable(true);
            button->setChecked(true);
        }
        if (look == QLatin1String("disabled"))
            button->setEnabled(false);
        if (look == QLatin1String("resized"))
            button->resize(96, 60);
    }
    const QImage expected = plain->grab().toImage();
    QCOMPARE(made->grab().toImage(), expected);
    QCOMPARE(made->grab().toImage(), expected);
    if (look == QLatin1String("resized"))
        QVERIFY(first.size() != expected.size());
}

QTEST_MAIN(TestPacing)
#include "tst_pacing.moc"
