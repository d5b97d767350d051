// The mouse helpers that the game's tests drive the levels with: they must reach widgets the way
// a real mouse does, with the press on a child grabbing the moves and the release that follow.

#include "testkit.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

namespace {

// Records every mouse event it receives, with its position in its own coordinates.
class Recorder : public QWidget
{
public:
    using QWidget::QWidget;
    QList<QEvent::Type> types;
    QList<QPoint> positions;

protected:
    void mousePressEvent(QMouseEvent* event) override { record(event); }
    void mouseMoveEvent(QMouseEvent* event) override { record(event); }
    void mouseReleaseEvent(QMouseEvent* event) override { record(event); }

private:
    void record(QMouseEvent* event)
    {
        types.append(event->type());
        positions.append(event->position().toPoint());
    }
};

} // namespace

class TestTestkit : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void dragFromAChildStaysWithTheChild();
    void clickGoesToTheWidgetUnderThePointer();
    void findsButtonsByTheirPicture();

private:
    Recorder* window = nullptr;
    Recorder* child = nullptr;
};

void TestTestkit::init()
{
    window = new Recorder;
    window->resize(800, 600);
    child = new Recorder(window);
    child->setGeometry(100, 100, 50, 40);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

void TestTestkit::cleanup()
{
    delete window;
    window = nullptr;
    child = nullptr;
}

// The drag ends far outside the child, yet every move and the release still reach it.
void TestTestkit::dragFromAChildStaysWithTheChild()
{
    testkit::drag(window, child, QPoint(500, 400), 4);
    const QList<QEvent::Type> expected = {QEvent::MouseButtonPress, QEvent::MouseMove,
                                          QEvent::MouseMove,        QEvent::MouseMove,
                                          QEvent::MouseMove,        QEvent::MouseButtonRelease};
    QCOMPARE(child->types, expected);
    QCOMPARE(child->positions.first(), QPoint(124, 119) - child->pos());
    QCOMPARE(child->positions.last(), QPoint(500, 400) - child->pos());
    QVERIFY(window->types.isEmpty());
}

void TestTestkit::clickGoesToTheWidgetUnderThePointer()
{
    testkit::click(window, child);
    QCOMPARE(child->types,
             (QList<QEvent::Type>{QEvent::MouseButtonPress, QEvent::MouseButtonRelease}));
    testkit::click(window, QPoint(300, 300), Qt::RightButton);
    QCOMPARE(window->types,
             (QList<QEvent::Type>{QEvent::MouseButtonPress, QEvent::MouseButtonRelease}));
    QCOMPARE(window->positions.first(), QPoint(300, 300));
}

void TestTestkit::findsButtonsByTheirPicture()
{
    auto* button = new QPushButton(window);
    button->setStyleSheet(QStringLiteral("border-image: url(:/resource/lev_01/next.png);"));
    QCOMPARE(testkit::find_picture_button(window, QStringLiteral(":/resource/lev_01/next.png")),
             button);
    QVERIFY(!testkit::find_picture_button(window, QStringLiteral(":/resource/lev_01/return.png")));
}

QTEST_MAIN(TestTestkit)
#include "tst_testkit.moc"
