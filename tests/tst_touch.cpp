// A child on a touch screen plays with a finger. No widget of the game takes touches itself, so Qt
// turns every unhandled touch into the press, moves and release of a left mouse button, and those
// must reach the sprites and the levels exactly as the mouse's do: a finger drags a picture onto
// the hub's silhouette, a pencil onto the portrait and a piece into the puzzle, and a tap turns a
// memory card and a path tile, and presses a picture button.

#include "level_01.h"
#include "level_04.h"
#include "level_05.h"
#include "level_06.h"
#include "level_07.h"
#include "mainwindow.h"
#include "picobject.h"
#include "testkit.h"

#include <QMediaPlayer>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

const QUrl yes_sound(QStringLiteral("qrc:/resource/sound/yes.mp3"));

// Counts the presses that reach the sprites of a level, and how many of them Qt made from a touch.
class PressWatch : public QObject
{
public:
    explicit PressWatch(QWidget* level)
        : level(level)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    int presses = 0;
    int from_touch = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* sprite = qobject_cast<PicObject*>(watched);
        if (event->type() == QEvent::MouseButtonPress && sprite && sprite->window() == level) {
            ++presses;
            if (static_cast<QMouseEvent*>(event)->source() == Qt::MouseEventSynthesizedByQt)
                ++from_touch;
        }
        return false;
    }

private:
    QWidget* level;
};

template <class Level>
std::unique_ptr<Level> shown_level(unsigned seed)
{
    auto level = testkit::make_level<Level>(seed);
    level->showFullScreen();
    return QTest::qWaitForWindowExposed(level.get()) ? std::move(level) : nullptr;
}

// The one press of the test came from the finger and reached a sprite.
void expect_one_press_from_touch(const PressWatch& watch)
{
    QCOMPARE(watch.presses, 1);
    QCOMPARE(watch.from_touch, 1);
}

} // namespace

class TestTouch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void fingerDropsAPictureOnItsSilhouette();
    void fingerColoursARegionOfThePortrait();
    void fingerPutsAPieceIntoItsCell();
    void tapTurnsACard();
    void tapTurnsATile();
    void tapsPressTheButtons();

private:
    std::unique_ptr<QWidget> level; // the level under test, shown
};

void TestTouch::initTestCase()
{
    QVERIFY(testkit::touch_screen());
    QCOMPARE(testkit::touch_screen(), testkit::touch_screen()); // registered once
    QVERIFY(QCoreApplication::testAttribute(Qt::AA_SynthesizeMouseForUnhandledTouchEvents));
}

void TestTouch::cleanup()
{
    testkit::let_every_sound_load();
    level.reset();
}

// The picture follows the finger all the way and snaps onto its silhouette where it is let go.
void TestTouch::fingerDropsAPictureOnItsSilhouette()
{
    auto hub = shown_level<Level_01>(5);
    QVERIFY(hub);
    PicObject* picture = hub->vegetable[hub->value_i[0]];
    const PicObject* silhouette = hub->vegetable_gray[hub->value_i[0]];
    const QPoint home = picture->pos();
    testkit::forget_sound(hub->sound); // before the grip: the hand glides on meanwhile
    const QPoint from = testkit::grip(picture);
    QVERIFY(from.x() >= 0);
    PressWatch watch(hub.get());

    testkit::touch_drag(hub.get(), from, silhouette->geometry().center());
    expect_one_press_from_touch(watch);
    QCOMPARE(picture->pos(), silhouette->pos());
    QVERIFY(picture->pos() != home);
    QCOMPARE(hub->CURRENT_OBJECT, 1);
    QVERIFY(!hub->CURRENT_OBJECT_ACTIVE);
    QVERIFY(!hub->help); // the finger's press took the hand away, as a mouse's does
    QTRY_COMPARE(testkit::asked(hub->sound), yes_sound);
    level = std::move(hub);
}

// The wished pencil, carried by the finger to its region, colours it.
void TestTouch::fingerColoursARegionOfThePortrait()
{
    auto portrait = shown_level<Level_04>(2);
    QVERIFY(portrait);
    const int region = portrait->value_m[0];
    QPointer<PicObject> pen = portrait->pens[region];
    testkit::forget_sound(portrait->sound); // before the grip: the hand glides on meanwhile
    const QPoint from = testkit::grip(pen);
    QVERIFY(from.x() >= 0);
    PressWatch watch(portrait.get());

    testkit::touch_drag(portrait.get(), from,
                        testkit::painted_region_middle(portrait->vnuchka_holst[region], region));
    expect_one_press_from_touch(watch);
    QCOMPARE(portrait->STEP, 1);
    QVERIFY(pen.isNull()); // used up on the region
    QVERIFY(portrait->vnuchka_holst[region]->isVisible());
    QCOMPARE(portrait->ACTIVE_PEN, 7);
    QTRY_COMPARE(testkit::asked(portrait->sound), yes_sound);
    level = std::move(portrait);
}

// The piece hangs from the finger by its middle and snaps into its own cell.
void TestTouch::fingerPutsAPieceIntoItsCell()
{
    auto puzzle = shown_level<Level_05>(3);
    QVERIFY(puzzle);
    PicObject* piece = puzzle->pazl[4];
    testkit::forget_sound(puzzle->sound); // before the grip: the hand glides on meanwhile
    const QPoint from = testkit::grip(piece);
    QVERIFY(from.x() >= 0);
    PressWatch watch(puzzle.get());

    testkit::touch_drag(puzzle.get(), from, puzzle->panel[4]->geometry().center());
    expect_one_press_from_touch(watch);
    QCOMPARE(piece->pos(), puzzle->panel[4]->pos());
    QCOMPARE(puzzle->ACTIVE_PAZL, 100);
    QVERIFY(!piece->timer_move->isActive());
    QTRY_COMPARE(testkit::asked(puzzle->sound), yes_sound);
    level = std::move(puzzle);
}

void TestTouch::tapTurnsACard()
{
    auto cards = shown_level<Level_06>(4);
    QVERIFY(cards);
    for (PicObject* hand : cards->hand)
        hand->timer_move->stop(); // so that no gliding hand slides under the finger
    const QPoint at = testkit::grip(cards->inv_card[7]);
    QVERIFY(at.x() >= 0);
    PressWatch watch(cards.get());

    testkit::tap(cards.get(), at);
    expect_one_press_from_touch(watch);
    QVERIFY(cards->card[7]->isVisible());
    QVERIFY(cards->inv_card[7]->isHidden());
    QCOMPARE(cards->OPEN_CARD[0], 7);
    QVERIFY(!cards->hand[0] && !cards->hand[1]);
    level = std::move(cards);
}

// A finger turns a tile a quarter turn on, as the left button does.
void TestTouch::tapTurnsATile()
{
    auto path = shown_level<Level_07>(6);
    QVERIFY(path);
    const int before = path->position_pusle[5];
    const QPoint at = testkit::grip(path->puzle[5]);
    QVERIFY(at.x() >= 0);
    PressWatch watch(path.get());

    testkit::tap(path.get(), at);
    expect_one_press_from_touch(watch);
    QCOMPARE(path->CLICKED_PUZLE, 5);
    QCOMPARE(path->position_pusle[5], (before + 1) % 4);
    QCOMPARE(path->angle_of_rotate[5], 90 * path->position_pusle[5]);
    level = std::move(path);
}

// The picture buttons answer a finger too: start opens the hub, and the hub's back button returns.
void TestTouch::tapsPressTheButtons()
{
    MainWindow shell(nullptr);
    shell.showFullScreen();
    QVERIFY(QTest::qWaitForWindowExposed(&shell));
    QPushButton* start =
        testkit::find_picture_button(&shell, QStringLiteral(":/resource/logo/start.png"));
    QVERIFY(start);

    testkit::tap(&shell, start);
    auto* hub = testkit::find_top_level<Level_01>();
    QVERIFY(hub);
    QVERIFY(QTest::qWaitForWindowExposed(hub));
    QVERIFY(!shell.isVisible());
    testkit::tap(hub, hub->button_back);
    QVERIFY(shell.isVisible());
    QVERIFY(!hub->isVisible());
    testkit::let_every_sound_load();
}

QTEST_MAIN(TestTouch)
#include "tst_touch.moc"
