// The hub: the sorting task played with the mouse through the hub's own window, the pointing hand,
// the bird, the chain of the tale and the happy end, alone and through the shell.

#include "chainheave.h"
#include "level_01.h"
#include "mainwindow.h"
#include "picobject.h"
#include "testkit.h"

#include <QLabel>
#include <QMediaPlayer>
#include <QMovie>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

const QUrl yes_sound(QStringLiteral("qrc:/resource/sound/yes.mp3"));
const QUrl nea_sound(QStringLiteral("qrc:/resource/sound/nea.wav"));
const QUrl flight_sound(QStringLiteral("qrc:/resource/sound/kelvo.wav"));
const QRect screen(0, 0, 1920, 1080);

using testkit::tick;

using testkit::tick_until_arrival;

using testkit::stack_place;

QList<QPushButton*> buttons_on_screen(const QWidget* hub)
{
    QList<QPushButton*> shown = hub->findChildren<QPushButton*>();
    shown.erase(
        std::remove_if(shown.begin(), shown.end(), [](QPushButton* b) { return !b->isVisible(); }),
        shown.end());
    return shown;
}

// What the child presses to begin a drag, and where the drag ends.
enum class Press
{
    Due,
    Lower,
    Background,
    Silhouette,
    Bubble
};
enum class Drop
{
    OwnSilhouette,
    OtherSilhouette,
    UnderHome // `pixels` from the picture's home
};

} // namespace

Q_DECLARE_METATYPE(Press)
Q_DECLARE_METATYPE(Drop)
Q_DECLARE_METATYPE(Qt::MouseButton)

class TestHub : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void sceneStartsWithThePileInTheBubble();
    void winningByMouseSnapsEveryPictureAndReportsLevelTwoOnce();
    void afterTheWinReleasesChangeNothing();
    void nextButtonTakesAPressWhileAPictureFliesOverIt();
    void dropsAreJudgedByTheDuePicture_data();
    void dropsAreJudgedByTheDuePicture();
    void handShowsTheFirstMoveOverAndOver();
    void pictureTakenWhileGlidingHomeFollowsOnlyThePointer();
    void secondInitialChangesNothing();
    void birdCrossesTheSkyAndWaitsForItsNextChance();
    void birdTakesNoPress_data();
    void birdTakesNoPress();
    void chainGrowsFigureByFigure_data();
    void chainGrowsFigureByFigure();
    void chainRefusesNumbersOutsideTheTale();
    void happyEndShowsTheEndScreenAtItsFifthCall();
    void happyEndPullsTheVegetableOutOfTheGround();
    void restartThroughTheShellCountsTheEndingFromZero();

private:
    void build_hub(bool shown = true);
    static void win_by_mouse(Level_01* level);
    // A shown hub whose task the test has won by mouse.
    void build_won_hub();
    PicObject* due() const;
    PicObject* due_silhouette() const;
    PicObject* farthest_other_silhouette() const;
    QPoint press_point(Press press) const;
    QList<QPoint> positions_of_waiting_pictures() const;

    unsigned seed = 0;
    std::unique_ptr<Level_01> hub;
    std::unique_ptr<MainWindow> shell;
    QList<QPoint> homes; // where each picture lay when the hub was built
};

// One order for every test, chosen with the hub's own shuffle: the first silhouette lies on slot 7,
// at the left of the lower half, where a picture can be dropped against each of its edges without
// leaving the screen, and the first picture is not the giant vegetable, the largest, so the
// pictures under it show round its edges.
void TestHub::initTestCase()
{
    Level_01 probe;
    for (unsigned candidate = 1; candidate < 10000 && seed == 0; ++candidate) {
        std::srand(candidate);
        probe.mix_vegetables();
        if (probe.value_i[0] != 0 && probe.value_i[probe.value_i[0]] == 7)
            seed = candidate;
    }
    QVERIFY(seed != 0);
}

void TestHub::cleanup()
{
    // The count of the happy end lives for the whole run: an ending that a test began is taken to
    // its end screen, so that the next test's ending counts from 0.
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (auto* level = qobject_cast<Level_01*>(window))
            testkit::finish_happy_end(level);
    }
    hub.reset();
    shell.reset();
}

// A hub as the shell makes it, with the order of `seed`.
void TestHub::build_hub(bool shown)
{
    hub = testkit::make_level<Level_01>(seed);
    homes.clear();
    for (const PicObject* picture : hub->vegetable)
        homes.append(picture->pos());
    if (shown) {
        hub->showFullScreen();
        QVERIFY(QTest::qWaitForWindowExposed(hub.get()));
    }
}

PicObject* TestHub::due() const
{
    return hub->vegetable[hub->value_i[hub->CURRENT_OBJECT]];
}

PicObject* TestHub::due_silhouette() const
{
    return hub->vegetable_gray[hub->value_i[hub->CURRENT_OBJECT]];
}

PicObject* TestHub::farthest_other_silhouette() const
{
    const QPoint own = due_silhouette()->geometry().center();
    PicObject* farthest = nullptr;
    for (PicObject* silhouette : hub->vegetable_gray) {
        if (silhouette == due_silhouette())
            continue;
        if (!farthest
            || (silhouette->geometry().center() - own).manhattanLength()
                   > (farthest->geometry().center() - own).manhattanLength())
            farthest = silhouette;
    }
    return farthest;
}

QPoint TestHub::press_point(Press press) const
{
    switch (press) {
    case Press::Due: return testkit::grip(due());
    case Press::Lower:
        for (int j = hub->CURRENT_OBJECT + 1; j < 9; ++j) {
            const QPoint point = testkit::grip(hub->vegetable[hub->value_i[j]]);
            if (point.x() >= 0)
                return point;
        }
        return QPoint(-1, -1);
    case Press::Background: return QPoint(960, 470);
    case Press::Silhouette: return due_silhouette()->geometry().center();
    case Press::Bubble: return hub->warehouse->pos() + QPoint(10, 10);
    }
    return QPoint(-1, -1);
}

QList<QPoint> TestHub::positions_of_waiting_pictures() const
{
    QList<QPoint> positions;
    for (int j = hub->CURRENT_OBJECT; j < 9; ++j)
        positions.append(hub->vegetable[hub->value_i[j]]->pos());
    return positions;
}

// Plays the whole task as a child does: each due picture dragged from the pile onto its silhouette.
void TestHub::win_by_mouse(Level_01* level)
{
    const QList<int> order = level->value_i;
    for (int k = 0; k < 9; ++k) {
        PicObject* picture = level->vegetable[order[k]];
        const PicObject* silhouette = level->vegetable_gray[order[k]];
        const QPoint from = testkit::grip(picture);
        QVERIFY2(from.x() >= 0, "the due picture is covered");
        testkit::drag(level, from, silhouette->geometry().center());
        if (k < 8)
            QCOMPARE(picture->pos(), silhouette->pos());
    }
}

void TestHub::build_won_hub()
{
    build_hub();
    if (!QTest::currentTestFailed())
        win_by_mouse(hub.get());
}

void TestHub::sceneStartsWithThePileInTheBubble()
{
    build_hub();
    QCOMPARE(hub->warehouse->geometry(), QRect(1440, 54, 384, 360));
    QCOMPARE(hub->coordinates_g.size(), 9);
    QCOMPARE(hub->coordinates_g.first(), (QList<int>{76, 810}));
    QCOMPARE(hub->coordinates_g.last(), (QList<int>{1707, 675}));

    QList<int> sorted = hub->value_i;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(sorted, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    for (int k = 0; k < 9; ++k) {
        const QList<int> slot = hub->coordinates_g[hub->value_i[k]];
        QCOMPARE(hub->vegetable_gray[k]->pos(), QPoint(slot[0], slot[1]));
        QCOMPARE(hub->vegetable_gray[k]->size(), hub->vegetable[k]->size());
        QVERIFY(hub->vegetable_gray[k]->isVisible());
    }

    // Every picture is centred on the bubble, and the pile shows them in the order of the task.
    const QPoint bubble_centre(1440 + 384 / 2, 54 + 360 / 2);
    for (const PicObject* picture : hub->vegetable) {
        QCOMPARE(picture->pos() + QPoint(picture->width() / 2, picture->height() / 2),
                 bubble_centre);
        QVERIFY(picture->isVisible());
    }
    for (int j = 1; j < 9; ++j)
        QVERIFY(stack_place(hub->vegetable[hub->value_i[j - 1]])
                > stack_place(hub->vegetable[hub->value_i[j]]));
    QVERIFY(stack_place(hub->warehouse) < stack_place(hub->vegetable[hub->value_i[8]]));
    QCOMPARE(buttons_on_screen(hub.get()), QList<QPushButton*>{hub->button_back});
}

void TestHub::winningByMouseSnapsEveryPictureAndReportsLevelTwoOnce()
{
    build_hub();
    if (QTest::currentTestFailed())
        return;
    QSignalSpy next(hub.get(), &Level_01::next_level);
    // What the shell finds on the hub when the report reaches it.
    bool giant_vegetable_out_at_report = false;
    connect(hub.get(), &Level_01::next_level, hub.get(), [this, &giant_vegetable_out_at_report] {
        giant_vegetable_out_at_report =
            hub->kelvo && hub->button_next->isVisible() && !hub->warehouse;
    });

    const QList<int> order = hub->value_i;
    for (int k = 0; k < 9; ++k) {
        PicObject* picture = hub->vegetable[order[k]];
        const PicObject* silhouette = hub->vegetable_gray[order[k]];
        int top_waiting = -1;
        for (int j = k; j < 9; ++j)
            top_waiting = std::max(top_waiting, stack_place(hub->vegetable[order[j]]));
        QCOMPARE(stack_place(picture), top_waiting); // the due picture lies on top of the pile
        QVERIFY(next.isEmpty());

        testkit::drag(hub.get(), testkit::grip(picture), silhouette->geometry().center());
        QCOMPARE(hub->CURRENT_OBJECT, std::min(k + 1, 8));
        if (k < 8) {
            QCOMPARE(picture->pos(), silhouette->pos());
            QTRY_COMPARE(testkit::asked(hub->sound), yes_sound);
        }
    }

    QCOMPARE(next.count(), 1);
    QCOMPARE(next.first().first().toInt(), 2);
    QVERIFY(giant_vegetable_out_at_report);
    QVERIFY(hub->LEVEL_END);
    QTRY_COMPARE(testkit::asked(hub->sound), flight_sound);
    for (const PicObject* silhouette : hub->vegetable_gray)
        QVERIFY(!silhouette);
    QVERIFY(!hub->warehouse);
    QVERIFY(hub->button_back->isVisible());
    for (PicObject* picture : hub->vegetable) {
        QVERIFY(tick_until_arrival(picture, 5000));
        QVERIFY(!picture->geometry().intersects(screen));
    }
    QCOMPARE(next.count(), 1);
}

void TestHub::afterTheWinReleasesChangeNothing()
{
    build_won_hub();
    if (QTest::currentTestFailed())
        return;
    QSignalSpy next(hub.get(), &Level_01::next_level);
    for (PicObject* picture : hub->vegetable)
        QVERIFY(tick_until_arrival(picture, 5000));
    QList<QPoint> flown;
    for (const PicObject* picture : hub->vegetable)
        flown.append(picture->pos());
    testkit::forget_sound(hub->sound);

    testkit::click(hub.get(), QPoint(960, 470));
    testkit::click(hub.get(), hub->kelvo);
    testkit::drag(hub.get(), QPoint(960, 470), QPoint(300, 300), 10, Qt::RightButton);
    QCOMPARE(hub->CURRENT_OBJECT, 8);
    QTest::qWait(50); // a sound asked for would have started by now
    QVERIFY(testkit::asked(hub->sound).isEmpty());
    QVERIFY(next.isEmpty());
    for (int i = 0; i < 9; ++i)
        QCOMPARE(hub->vegetable[i]->pos(), flown[i]);
}

// The next button shows the moment the pictures begin to fly off, and a child presses it at once;
// a picture on its way off the screen that passes over it must not take the press.
void TestHub::nextButtonTakesAPressWhileAPictureFliesOverIt()
{
    build_won_hub();
    if (QTest::currentTestFailed())
        return;
    PicObject* flying = hub->vegetable[hub->value_i[8]];
    for (PicObject* picture : hub->vegetable)
        picture->timer_move->stop(); // the flight holds still where the fixture puts it
    flying->move(hub->button_next->geometry().center() - flying->rect().center());
    QVERIFY(flying->geometry().contains(hub->button_next->geometry().center()));
    testkit::let_sound_load(hub->sound);
    QSignalSpy pressed(hub->button_next, &QPushButton::clicked);

    testkit::click(hub.get(), hub->button_next);
    QCOMPARE(pressed.count(), 1);
}

void TestHub::dropsAreJudgedByTheDuePicture_data()
{
    QTest::addColumn<Press>("press");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<Drop>("drop");
    // Where the drop leaves the picture's top-left corner against its silhouette's: `sizes` in
    // multiples of the picture's width and height, then `pixels` more.
    QTest::addColumn<QPoint>("sizes");
    QTest::addColumn<QPoint>("pixels");
    QTest::addColumn<bool>("placed");
    QTest::addColumn<bool>("hand_gone");

    const auto own = [](const char* name, QPoint sizes, QPoint pixels, bool placed) {
        QTest::newRow(name) << Press::Due << Qt::LeftButton << Drop::OwnSilhouette << sizes
                            << pixels << placed << true;
    };
    own("exactly on its silhouette", QPoint(0, 0), QPoint(0, 0), true);
    own("touching the left edge", QPoint(-1, 0), QPoint(0, 0), false);
    own("one pixel over the left edge", QPoint(-1, 0), QPoint(1, 0), true);
    own("touching the right edge", QPoint(1, 0), QPoint(0, 0), false);
    own("one pixel over the right edge", QPoint(1, 0), QPoint(-1, 0), true);
    own("touching the top edge", QPoint(0, -1), QPoint(0, 0), false);
    own("one pixel over the top edge", QPoint(0, -1), QPoint(0, 1), true);
    own("touching the bottom edge", QPoint(0, 1), QPoint(0, 0), false);
    own("one pixel over the bottom edge", QPoint(0, 1), QPoint(0, -1), true);
    own("touching the top-left corner", QPoint(-1, -1), QPoint(0, 0), false);
    own("one pixel over the top-left corner", QPoint(-1, -1), QPoint(1, 1), true);

    QTest::newRow("onto another picture's silhouette")
        << Press::Due << Qt::LeftButton << Drop::OtherSilhouette << QPoint() << QPoint() << false
        << true;
    // Straight below the bubble the line of the glide home is steep, or has no slope at all.
    QTest::newRow("straight below its home") << Press::Due << Qt::LeftButton << Drop::UnderHome
                                             << QPoint() << QPoint(0, 500) << false << true;
    QTest::newRow("just beside straight below its home")
        << Press::Due << Qt::LeftButton << Drop::UnderHome << QPoint() << QPoint(3, 500) << false
        << true;
    QTest::newRow("a press on a picture under the top one")
        << Press::Lower << Qt::LeftButton << Drop::OwnSilhouette << QPoint() << QPoint() << true
        << true;
    QTest::newRow("the right button") << Press::Due << Qt::RightButton << Drop::OwnSilhouette
                                      << QPoint() << QPoint() << false << false;
    QTest::newRow("a press on the background")
        << Press::Background << Qt::LeftButton << Drop::OwnSilhouette << QPoint() << QPoint()
        << false << false;
    QTest::newRow("a press on the silhouette")
        << Press::Silhouette << Qt::LeftButton << Drop::OwnSilhouette << QPoint() << QPoint()
        << false << false;
    QTest::newRow("a press on the bubble") << Press::Bubble << Qt::LeftButton << Drop::OwnSilhouette
                                           << QPoint() << QPoint() << false << false;
}

// Only a left press on a waiting picture takes one up, and then always the due picture; it counts
// as right only where its rectangle shares a pixel with its own silhouette's. The first left press
// on a waiting picture ends the hand's demonstration, whatever becomes of the drop.
void TestHub::dropsAreJudgedByTheDuePicture()
{
    QFETCH(Press, press);
    QFETCH(Qt::MouseButton, button);
    QFETCH(Drop, drop);
    QFETCH(QPoint, sizes);
    QFETCH(QPoint, pixels);
    QFETCH(bool, placed);
    QFETCH(bool, hand_gone);
    build_hub();
    if (QTest::currentTestFailed())
        return;

    PicObject* picture = due();
    const PicObject* silhouette = due_silhouette();
    const int index = hub->value_i[0];
    const QPoint from = press_point(press);
    QVERIFY2(from.x() >= 0, "nothing to press here");
    if (press == Press::Background)
        QCOMPARE(hub->childAt(from), static_cast<QWidget*>(hub->background_lev01));
    if (press == Press::Bubble)
        QCOMPARE(hub->childAt(from), static_cast<QWidget*>(hub->warehouse));
    QPoint target;
    switch (drop) {
    case Drop::OwnSilhouette:
        target = silhouette->pos()
                 + QPoint(sizes.x() * picture->width(), sizes.y() * picture->height()) + pixels;
        break;
    case Drop::OtherSilhouette: target = farthest_other_silhouette()->pos(); break;
    case Drop::UnderHome: target = homes[index] + pixels; break;
    }
    if (drop != Drop::OwnSilhouette)
        QVERIFY(!QRect(target, picture->size()).intersects(silhouette->geometry()));
    const QPoint half(picture->width() / 2, picture->height() / 2);
    const QList<QPoint> others = positions_of_waiting_pictures().mid(1);

    testkit::drag(hub.get(), from, target + half, 10, button);

    QVERIFY(!hub->CURRENT_OBJECT_ACTIVE);
    QCOMPARE(bool(hub->help), !hand_gone);
    QTRY_COMPARE(testkit::asked(hub->sound), placed ? yes_sound : nea_sound);
    QCOMPARE(hub->CURRENT_OBJECT, placed ? 1 : 0);
    QCOMPARE(positions_of_waiting_pictures().mid(placed ? 0 : 1), others);
    if (placed) {
        QCOMPARE(picture->pos(), silhouette->pos());
        // A placed picture stays put: pressing it takes nothing up.
        testkit::drag(hub.get(), testkit::grip(picture), QPoint(960, 470));
        QCOMPARE(picture->pos(), silhouette->pos());
        QCOMPARE(hub->CURRENT_OBJECT, 1);
    } else if (hand_gone) {
        QVERIFY(testkit::finish_glide(picture)); // it glides back into the bubble
        QCOMPARE(picture->pos(), homes[index]);
    } else {
        QCOMPARE(picture->pos(), homes[index]); // it never moved
    }
    QVERIFY(bool(hub->help) == !hand_gone); // and it does not come back
}

void TestHub::handShowsTheFirstMoveOverAndOver()
{
    build_hub(false); // not shown: only the ticks below move the hand
    PicObject* hand = hub->help;
    QVERIFY(hand);
    QCOMPARE(hand->size(), QSize(96, 98));
    QVERIFY(hand->isVisibleTo(hub.get()));
    QCOMPARE(hand->timer_move->interval(), 3);
    const PicObject* first = hub->vegetable[hub->value_i[0]];
    const PicObject* target = hub->vegetable_gray[hub->value_i[0]];
    // The line steps 1 pixel of x at a time, so it ends one slope's worth of y short of its end.
    const int slack =
        std::abs(target->y() - first->y()) / std::max(1, std::abs(target->x() - first->x())) + 2;

    for (int round = 0; round < 2; ++round) {
        tick(hand->timer_move);
        QCOMPARE(hand->x(), first->x());
        QVERIFY(std::abs(hand->y() - first->y()) <= 1);
        QVERIFY(tick_until_arrival(hand, 5000));
        QVERIFY(std::abs(hand->x() - target->x()) <= 1);
        QVERIFY2(std::abs(hand->y() - target->y()) <= slack,
                 qPrintable(QString::number(hand->y())));
        QVERIFY(hand->isVisibleTo(hub.get()));
    }
}

// A picture taken up again while it still glides back into the bubble stops gliding: it follows
// the pointer alone, and once dropped on its silhouette it stays there.
void TestHub::pictureTakenWhileGlidingHomeFollowsOnlyThePointer()
{
    build_hub();
    if (QTest::currentTestFailed())
        return;
    PicObject* picture = due();
    const PicObject* silhouette = due_silhouette();
    QWindow* window = hub->windowHandle();
    testkit::drag(hub.get(), testkit::grip(picture), QPoint(1000, 1000));
    QTRY_COMPARE(testkit::asked(hub->sound), nea_sound);
    QVERIFY(picture->timer_move->isActive());

    const QPoint taken = testkit::centre_in_window(picture);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, taken);
    QVERIFY(!picture->timer_move->isActive());
    const QPoint pointer(700, 700);
    QTest::mouseMove(window, pointer);
    const QPoint held = pointer - QPoint(picture->width() / 2, picture->height() / 2);
    QCOMPARE(picture->pos(), held);
    QTest::qWait(200);
    QCOMPARE(picture->pos(), held);

    const QPoint onto = silhouette->geometry().center();
    QTest::mouseMove(window, onto);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, onto);
    QCOMPARE(picture->pos(), silhouette->pos());
    QTest::qWait(200);
    QCOMPARE(picture->pos(), silhouette->pos());
}

// Even with another size sent in between, as the shell does whenever it makes a level.
void TestHub::secondInitialChangesNothing()
{
    build_hub(false);
    const auto snapshot = [this] {
        QStringList state;
        const QList<QObject*> children = hub->children();
        for (const QObject* child : children) {
            const auto* widget = qobject_cast<const QWidget*>(child);
            QString line = QString::asprintf("%p ", static_cast<const void*>(child));
            if (widget)
                line += QString::asprintf("%d,%d %dx%d %d", widget->x(), widget->y(),
                                          widget->width(), widget->height(), widget->isHidden());
            state.append(line);
        }
        for (int k = 0; k < 9; ++k)
            state.append(QString::asprintf("%d %d %d", hub->value_i[k], hub->x1[k], hub->y1[k]));
        return state;
    };
    const QStringList before = snapshot();
    hub->get_width(1366);
    hub->get_height(768);
    hub->initial();
    QCOMPARE(snapshot(), before);
    QCOMPARE(hub->coordinates_g.size(), 9);
}

void TestHub::birdCrossesTheSkyAndWaitsForItsNextChance()
{
    build_hub(false); // not shown: only the ticks below move the bird
    PicObject* bird = hub->bird;
    QCOMPARE(bird->size(), QSize(192, 135));
    QVERIFY(bird->isVisibleTo(hub.get()));
    QCOMPARE(bird->timer_move->interval(), 40);
    tick(bird->timer_move);
    QCOMPARE(bird->pos(), QPoint(-192 + 10, 0)); // in from beyond the left edge, along the top
    QVERIFY(!hub->timer_bird->isActive());

    QVERIFY(tick_until_arrival(bird, 1000));
    QVERIFY(bird->x() >= 1920 + 192);
    QVERIFY(hub->timer_bird->isActive());
    QCOMPARE(hub->timer_bird->interval(), 100);

    // Each tick of the clock is a small chance of the next crossing; one comes sooner or later.
    int waited = 0;
    while (waited < 100000 && !bird->timer_move->isActive()) {
        tick(hub->timer_bird);
        ++waited;
    }
    QVERIFY(bird->timer_move->isActive());
    QVERIFY(!hub->timer_bird->isActive());
    tick(bird->timer_move);
    QCOMPARE(bird->x(), -192 + 10);
    QVERIFY(bird->y() >= 0 && bird->y() <= 1080 / 10);
    QCOMPARE(stack_place(bird), hub->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size() - 1);
}

void TestHub::birdTakesNoPress_data()
{
    QTest::addColumn<bool>("finger");
    QTest::addColumn<bool>("on_next"); // or else on the pile
    QTest::newRow("mouse, the pile") << false << false;
    QTest::newRow("finger, the pile") << true << false;
    QTest::newRow("mouse, the next button") << false << true;
    QTest::newRow("finger, the next button") << true << true;
}

// The bird crosses the sky over the bubble and the next button. Held right over the top of the
// pile, it lets a drag from there take the due picture onto its silhouette; held over the next
// button, it lets the button take the press.
void TestHub::birdTakesNoPress()
{
    QFETCH(bool, finger);
    QFETCH(bool, on_next);
    build_hub();
    if (on_next) {
        win_by_mouse(hub.get());
        for (PicObject* picture : hub->vegetable)
            QVERIFY(testkit::finish_glide(picture)); // flown off, out of the way
        testkit::let_sound_load(hub->sound);
    }
    QWidget* under = on_next ? static_cast<QWidget*>(hub->button_next) : due();
    const QPoint at = testkit::centre_in_window(under);
    PicObject* bird = hub->bird;
    bird->timer_move->stop(); // it holds still where the test puts it
    bird->move(at - bird->rect().center());
    bird->raise();
    QVERIFY(bird->isVisible());
    QVERIFY(bird->geometry().contains(at));
    QCOMPARE(hub->childAt(at), under);

    if (on_next) {
        QSignalSpy pressed(hub->button_next, &QPushButton::clicked);
        if (finger)
            testkit::tap(hub.get(), at);
        else
            testkit::click(hub.get(), at);
        QCOMPARE(pressed.count(), 1);
        return;
    }
    PicObject* picture = due();
    const PicObject* silhouette = due_silhouette();
    if (finger)
        testkit::touch_drag(hub.get(), at, silhouette->geometry().center());
    else
        testkit::drag(hub.get(), at, silhouette->geometry().center());
    QCOMPARE(picture->pos(), silhouette->pos());
    QCOMPARE(hub->CURRENT_OBJECT, 1);
}

void TestHub::chainGrowsFigureByFigure_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("giant vegetable") << 1 << QRect(0, 675, 384, 540);
    QTest::newRow("grandfather") << 2 << QRect(256, 540, 384, 540);
    QTest::newRow("grandmother") << 3 << QRect(564, 540, 384, 540);
    QTest::newRow("granddaughter") << 4 << QRect(872, 540, 384, 540);
    QTest::newRow("dog") << 5 << QRect(1180, 720, 320, 360);
    QTest::newRow("cat") << 6 << QRect(1436, 720, 320, 360);
    QTest::newRow("mouse") << 7 << QRect(1692, 864, 192, 180);
}

void TestHub::chainGrowsFigureByFigure()
{
    QFETCH(int, number);
    QFETCH(QRect, geometry);
    build_hub(false);
    for (int n = 1; n <= number; ++n)
        hub->view_rdbvgkm(n);
    const PicObject* figure = hub->figure(number);
    QVERIFY(figure);
    QCOMPARE(figure->geometry(), geometry);
    QVERIFY(figure->isVisibleTo(hub.get()));
    if (number > 1)
        QVERIFY(stack_place(figure) > stack_place(hub->figure(number - 1)));
    for (int later = number + 1; later <= 7; ++later)
        QVERIFY(!hub->figure(later));
    QVERIFY(hub->LEVEL_END);
    QVERIFY(hub->button_next->isVisibleTo(hub.get()));
}

void TestHub::chainRefusesNumbersOutsideTheTale()
{
    build_hub(false);
    const int widgets = hub->findChildren<QWidget*>().size();
    for (int number : {0, 8, -1, -7}) {
        hub->view_rdbvgkm(number);
        QCOMPARE(hub->findChildren<QWidget*>().size(), widgets);
    }
    QVERIFY(!hub->LEVEL_END);
    QVERIFY(hub->button_next->isHidden());

    for (int n = 1; n <= 7; ++n)
        hub->view_rdbvgkm(n);
    const int with_chain = hub->findChildren<QWidget*>().size();
    for (int number : {0, 8, -1})
        hub->view_rdbvgkm(number);
    QCOMPARE(hub->findChildren<QWidget*>().size(), with_chain);
}

// The ending is driven by ticking its own clock: the shell's call is the first, each tick one more.
void TestHub::happyEndShowsTheEndScreenAtItsFifthCall()
{
    build_hub();
    if (QTest::currentTestFailed())
        return;
    for (int n = 1; n <= 7; ++n)
        hub->view_rdbvgkm(n);
    QVERIFY(!hub->timer_end);

    hub->happy_end();
    QVERIFY(!hub->button_back);
    QVERIFY(!hub->button_next);
    QVERIFY(hub->timer_end);
    QVERIFY(hub->timer_end->isActive());
    QCOMPARE(hub->timer_end->interval(), 1000);
    for (int call = 2; call <= 5; ++call) {
        QVERIFY(buttons_on_screen(hub.get()).isEmpty());
        for (int n = 1; n <= 7; ++n)
            QVERIFY(hub->figure(n) && hub->figure(n)->isVisible());
        QVERIFY(hub->end_game->isHidden());
        tick(hub->timer_end);
    }

    for (int n = 1; n <= 7; ++n)
        QVERIFY(!hub->figure(n));
    QCOMPARE(buttons_on_screen(hub.get()), QList<QPushButton*>{hub->button_end});
    const QList<QWidget*> end_screen = {hub->about, hub->about_1, hub->the_end, hub->end_game,
                                        hub->button_end};
    for (const QWidget* part : end_screen)
        QVERIFY(part->isVisible());
    QCOMPARE(hub->end_game->geometry(), QRect(480, 270, 960, 540));
    QVERIFY(hub->end_game->movie->state() == QMovie::Running);
    QCOMPARE(hub->the_end->geometry(), QRect(720, 0, 480, 216));
    QCOMPARE(hub->button_end->geometry(), QRect(912, 864, 96, 108));
    QCOMPARE(hub->about->geometry(), QRect(1280, 810, 640, 270));
    QCOMPARE(hub->about_1->geometry(), QRect(320, 810, 640, 270));
    for (const QLabel* credits : {hub->about, hub->about_1}) {
        QCOMPARE(credits->styleSheet(),
                 QStringLiteral("QLabel {color: yellow; font-size: 22pt;font-weight: bold;}"));
        QCOMPARE(credits->alignment(), Qt::AlignCenter);
        QVERIFY(credits->text().count('\n') >= 2);
        QVERIFY(!credits->text().contains('@'));
    }

    // The clock runs on but has nothing more to do.
    const QTimer* clock = hub->timer_end;
    for (int more = 0; more < 6; ++more)
        tick(hub->timer_end);
    QCOMPARE(hub->timer_end, clock);
    QCOMPARE(buttons_on_screen(hub.get()), QList<QPushButton*>{hub->button_end});
    QVERIFY(hub->about->isVisible());
}

// Until the end screen the chain heaves on every call of the ending: the pullers lean back and
// stand again, the vegetable budges; on the fourth call the vegetable comes out of the ground. Only
// what the figures paint moves: where they stand and their sizes stay as they are, and the
// motion's clock runs only while something moves.
void TestHub::happyEndPullsTheVegetableOutOfTheGround()
{
    build_hub();
    if (QTest::currentTestFailed())
        return;
    for (int n = 1; n <= 7; ++n)
        hub->view_rdbvgkm(n);
    QList<QRect> places;
    for (int n = 1; n <= 7; ++n)
        places.append(hub->figure(n)->geometry());
    const auto shift_of = [this](int n) { return hub->figure(n)->contentsRect().topLeft(); };
    const auto stand_as_they_were = [&] {
        for (int n = 1; n <= 7; ++n)
            QCOMPARE(hub->figure(n)->geometry(), places[n - 1]);
    };

    hub->happy_end();
    QTimer* clock = hub->heave->clock();
    for (int call = 1; call <= 3; ++call) {
        QVERIFY(clock->isActive());
        clock->stop(); // from here only the test's ticks move the chain
        QCOMPARE(clock->interval(), 60);
        int widest = 0;
        for (int step = 1; step <= ChainHeave::heave_steps; ++step) {
            tick(clock);
            for (int n = 2; n <= 7; ++n)
                QCOMPARE(shift_of(n), QPoint(shift_of(2).x(), 0)); // all together, to the right
            QVERIFY(shift_of(1).x() == 0 && shift_of(1).y() <= 0); // the vegetable budges up
            widest = std::max(widest, shift_of(2).x());
        }
        QCOMPARE(widest, 1920 / 160);
        for (int n = 1; n <= 7; ++n)
            QCOMPARE(shift_of(n), QPoint(0, 0)); // standing again
        QVERIFY(!clock->isActive());
        stand_as_they_were();
        QVERIFY(!hub->heave->coming_out());
        tick(hub->timer_end);
    }

    // The fourth call: the vegetable comes out, from where it stands to its whole height above the
    // bottom edge and a twentieth of the screen more.
    QPointer<PicObject> out = hub->heave->coming_out();
    QVERIFY(out);
    QCOMPARE(out->geometry(), places[0]);
    QVERIFY(testkit::stack_place(hub->kelvo) < testkit::stack_place(out));
    QVERIFY(testkit::stack_place(out) < testkit::stack_place(hub->dedka));
    clock->stop();
    for (int step = 1; step <= ChainHeave::pull_out_steps; ++step)
        tick(clock);
    QCOMPARE(out->geometry(), QRect(0, 1080 - 540 - 54, 384, 540));
    QVERIFY(out->isVisible());
    for (int n = 2; n <= 7; ++n)
        QCOMPARE(shift_of(n), QPoint(1920 / 160, 0)); // leaning back, and staying so
    QVERIFY(!clock->isActive());
    stand_as_they_were();
    QVERIFY(hub->kelvo->isVisible()); // where it stood, but painting nothing any more
    QCOMPARE(hub->kelvo->pixmap1.toImage().pixelColor(192, 270).alpha(), 0);

    tick(hub->timer_end); // the end screen, and the vegetable that came out goes with the chain
    QVERIFY(!hub->kelvo);
    QVERIFY(out.isNull());
    QVERIFY(hub->end_game->isVisible());
}

// Each game wins the hub's task by mouse and stands in for the shell's calls after the later
// levels; the end button restarts through the shell, and the fresh hub's ending again needs exactly
// five calls. (The routing test lets an ending run on its real clock.)
void TestHub::restartThroughTheShellCountsTheEndingFromZero()
{
    shell = std::make_unique<MainWindow>(nullptr);
    shell->showFullScreen();
    QVERIFY(QTest::qWaitForWindowExposed(shell.get()));
    QPushButton* start =
        testkit::find_picture_button(shell.get(), QStringLiteral(":/resource/logo/start.png"));
    QVERIFY(start);

    for (int game = 1; game <= 2; ++game) {
        QVERIFY(QTest::qWaitForWindowExposed(shell.get()));
        testkit::click(shell.get(), start);
        QPointer<Level_01> played = testkit::find_top_level<Level_01>();
        QVERIFY(played);
        QVERIFY(QTest::qWaitForWindowExposed(played));
        QVERIFY(!played->timer_end);
        win_by_mouse(played);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(played->kelvo);
        for (PicObject* picture : played->vegetable)
            QVERIFY(tick_until_arrival(picture, 5000)); // the pictures are long gone by the end
        for (int n = 2; n <= 7; ++n)
            played->view_rdbvgkm(n); // as the shell does after each won level
        played->happy_end();         // and after the last one
        QVERIFY(played->timer_end);
        QVERIFY(buttons_on_screen(played).isEmpty());
        for (int call = 2; call <= 5; ++call) {
            QVERIFY(played->button_end->isHidden());
            tick(played->timer_end);
        }
        QVERIFY(played->button_end->isVisible());
        testkit::click(played, played->button_end);
        QVERIFY(played.isNull());
        QVERIFY(shell->isVisible());
        QVERIFY(!testkit::find_top_level<Level_01>());
    }
}

QTEST_MAIN(TestHub)
#include "tst_hub.moc"
