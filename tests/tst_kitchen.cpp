// The grandmother's kitchen: the basin, the six things that go into the dough and the stove,
// dragged with the mouse through the level's own window; the hand that shows the way; the animals
// that pass the open door; and the Kolobok's finale, alone and through the shell.

#include "level_01.h"
#include "level_02.h"
#include "level_03.h"
#include "level_04.h"
#include "mainwindow.h"
#include "picobject.h"
#include "testkit.h"

#include <QLabel>
#include <QMap>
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
#include <set>

namespace {

const QUrl yes_sound(QStringLiteral("qrc:/resource/sound/yes.mp3"));
const QUrl nea_sound(QStringLiteral("qrc:/resource/sound/nea.wav"));
const QUrl show_sound(QStringLiteral("qrc:/resource/sound/show.mp3"));
const QUrl knock_sound(QStringLiteral("qrc:/resource/sound/tuk.mp3"));

using testkit::shows_figure;
using testkit::tick;
using testkit::tick_until_arrival;

using testkit::forget_sound;

// The bounce restarts its knock at every wall, tick after tick when a test drives it, and each
// restart of a sound still playing from its stream holds the game for a second in Qt 6.4's Linux
// media back end: the tests that drive the bounce take the knock away once it has been checked.
void silence_knock(QMediaPlayer* player)
{
    forget_sound(player);
}

using testkit::finish_glide;

// Where the basin and everything in it stands on the table at 1920x1080.
const QPoint basin_on_table(992, 696);
// The homes of the six ingredients before they are shuffled, and of the empty basin.
const QList<QPoint> unshuffled_homes = {{720, 558}, {960, 900}, {1344, 522},
                                        {173, 308}, {320, 810}, {1792, 270}};
const QPoint empty_basin_home(64, 828);
// The middle of the stove's mouth.
const QPoint stove(320, 540);

// Where the hub's chain shows the grandfather and the grandmother at 1920x1080.
const QRect grandfather(256, 540, 384, 540);
const QRect grandmother(564, 540, 384, 540);

// One tick of the bounce: how far the Kolobok moved along each axis.
struct Move
{
    int dx;
    int dy;
};

// Where a drop puts what is dragged: its top-left corner, or the pointer, at the given point.
enum class Hold
{
    ByCorner,
    ByPointer
};

// What a press that takes nothing up is made on.
enum class Target
{
    EmptyBasin,
    Ingredient,
    Table,
    Grandmother,
    Bubble
};

} // namespace

Q_DECLARE_METATYPE(Target)
Q_DECLARE_METATYPE(Qt::MouseButton)

class TestKitchen : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void sceneStandsWhereTheKitchenIsPainted();
    void firstAnimalIsDrawnBeforeThePlacesAreShuffled();
    void everyStageTakesOnlyItsRightDrop();
    void basinCountsByItsCornerOverTheTable();
    void onlyTheCornerOfTheWishedIngredientCounts();
    void stoveTakesTheBasinWhereThePointerIs();
    void pressesThatTakeNothingUp_data();
    void pressesThatTakeNothingUp();
    void backgroundDragMovesWhatWasTakenUpBefore();
    void backgroundClickAfterARightDropSendsTheHiddenIngredientHome();
    void thingTakenUpWhileGlidingHomeFollowsOnlyThePointer();
    void handShowsTheWayTwice();
    void animalsPassTheDoorOneAfterAnother();
    void finaleFadesInBouncesAndReportsLevelFour();
    void bounceTurnsTwiceInACorner();
    void winThroughTheShellAddsTheGrandmother();
    void backAndResumeKeepTheKitchen();

private:
    void build(bool shown = true, unsigned seed = 7);
    void drop_at(PicObject* thing, QPoint corner);
    void drop_with_pointer_at(PicObject* thing, QPoint pointer);
    void refused(PicObject* thing, QPoint at, Hold hold);
    PicObject* thing_of(int entry) const;
    void right_drop();
    void advance_to(int stage);
    void put_basin_into_stove();
    void fade_in();
    void stop_bounce_clock();
    QList<Move> bounce(int ticks, QSignalSpy* next = nullptr);
    QPoint home(int entry) const;
    QList<PicObject*> visible_thoughts() const;
    Level_03* open_kitchen_through_the_shell();
    static void finish_finale(Level_03* kitchen);

    std::unique_ptr<Level_03> level;
    std::unique_ptr<MainWindow> shell;
};

// The finale's state lives for the whole run: a finale that a test began is taken to its end, so
// that the next one starts from the table again.
void TestKitchen::cleanup()
{
    finish_finale(level.get());
    if (level)
        testkit::let_sound_load(level->sound);
    level.reset();
    shell.reset();
}

void TestKitchen::finish_finale(Level_03* kitchen)
{
    if (!kitchen)
        return;
    for (int i = 0; i < 300 && kitchen->timer_show_kolobok; ++i)
        tick(kitchen->timer_show_kolobok);
    if (!kitchen->timer_victory)
        return;
    silence_knock(kitchen->sound);
    // The shell deletes the kitchen inside the report of its win, before a spy made now would hear
    // of it.
    const QPointer<Level_03> alive = kitchen;
    QSignalSpy next(kitchen, &Level_03::next_level);
    for (int i = 0; i < 2100 && alive && next.isEmpty(); ++i)
        tick(kitchen->timer_victory);
}

// A kitchen as the shell makes it, with the draws of `seed`.
void TestKitchen::build(bool shown, unsigned seed)
{
    level = testkit::make_level<Level_03>(seed);
    if (shown) {
        level->showFullScreen();
        QVERIFY(QTest::qWaitForWindowExposed(level.get()));
    }
}

// Drags `thing` by mouse so that, where it follows the pointer, its top-left corner ends at
// `corner`.
void TestKitchen::drop_at(PicObject* thing, QPoint corner)
{
    drop_with_pointer_at(thing, corner + QPoint(thing->width() / 2, thing->height() / 2));
}

// The full basin is held by its top edge: the hand that shows its move starts at the basin's
// centre and moves up and to the left, always below that edge while it crosses the basin, so it
// cannot slip under the pointer before the press.
void TestKitchen::drop_with_pointer_at(PicObject* thing, QPoint pointer)
{
    // The drop's sound replaces it without holding the game. Let load first: the hand moves on
    // meanwhile, and may come to lie over a point found before.
    testkit::let_sound_load(level->sound);
    const QPoint from = thing == level->tazik[6] ? thing->pos() + QPoint(thing->width() / 2, 4)
                                                 : testkit::grip(thing);
    QVERIFY2(level->childAt(from) == thing, qPrintable(thing->objectName() + " is covered"));
    testkit::drag(level.get(), from, pointer);
}

// Drops `thing` at `at` and sees the drop refused: the stage stays, the wrong sound plays and the
// thing glides all the way home.
void TestKitchen::refused(PicObject* thing, QPoint at, Hold hold)
{
    const int stage = level->STATUS_LEVEL;
    forget_sound(level->sound);
    if (hold == Hold::ByCorner)
        drop_at(thing, at);
    else
        drop_with_pointer_at(thing, at);
    QCOMPARE(level->STATUS_LEVEL, stage);
    QTRY_COMPARE(testkit::asked(level->sound), nea_sound);
    QVERIFY(finish_glide(thing));
}

// The thing whose home is `entry`: an ingredient, or the empty (6) or the full (7) basin.
PicObject* TestKitchen::thing_of(int entry) const
{
    return entry == 6 ? level->tazik[0] : entry == 7 ? level->tazik[6] : level->produkt[entry];
}

// The right move of the stage the kitchen is in.
void TestKitchen::right_drop()
{
    const int stage = level->STATUS_LEVEL;
    if (stage == 0)
        drop_at(level->tazik[0], QPoint(900, 700));
    else if (stage <= 6)
        drop_at(level->produkt[stage - 1], level->tazik[0]->pos());
    else
        put_basin_into_stove();
}

// The stages up to `stage`; 8 stands for the finale, which the stove drop starts at stage 7.
void TestKitchen::advance_to(int stage)
{
    if (stage > 7) {
        advance_to(7);
        if (!QTest::currentTestFailed())
            put_basin_into_stove();
        QVERIFY(level->timer_show_kolobok);
        QVERIFY(level->timer_show_kolobok->isActive());
        QCOMPARE(level->timer_show_kolobok->interval(), 10);
        level->timer_show_kolobok->stop(); // from here only the test's ticks move the finale
        return;
    }
    while (level->STATUS_LEVEL < stage && !QTest::currentTestFailed()) {
        const int before = level->STATUS_LEVEL;
        right_drop();
        QCOMPARE(level->STATUS_LEVEL, before + 1);
    }
}

void TestKitchen::put_basin_into_stove()
{
    drop_with_pointer_at(level->tazik[6], QPoint(384, 594)); // the far corner of the mouth
}

// The Kolobok's fade, tick by tick, up to the start of the bounce.
void TestKitchen::fade_in()
{
    for (int i = 0; i < 255 && level->timer_show_kolobok; ++i)
        tick(level->timer_show_kolobok);
    QVERIFY(!level->timer_show_kolobok);
    stop_bounce_clock();
}

// The bounce's clock as the fade leaves it, stopped so that only the test's ticks move it.
void TestKitchen::stop_bounce_clock()
{
    QVERIFY(level->timer_victory);
    QVERIFY(level->timer_victory->isActive());
    QCOMPARE(level->timer_victory->interval(), 4);
    level->timer_victory->stop();
}

// Ticks the bounce and records how the Kolobok moved on every tick.
QList<Move> TestKitchen::bounce(int ticks, QSignalSpy* next)
{
    QList<Move> moves;
    for (int i = 0; i < ticks; ++i) {
        const QPoint before = level->kolobok->pos();
        tick(level->timer_victory);
        if (next && !next->isEmpty())
            break;
        const QPoint after = level->kolobok->pos();
        moves.append({after.x() - before.x(), after.y() - before.y()});
    }
    return moves;
}

QPoint TestKitchen::home(int entry) const
{
    const QList<int> place = level->coordinates[entry];
    return QPoint(place[0], place[1]);
}

QList<PicObject*> TestKitchen::visible_thoughts() const
{
    QList<PicObject*> visible;
    for (PicObject* thought : level->produkt_mysl) {
        if (thought->isVisibleTo(level.get()))
            visible.append(thought);
    }
    return visible;
}

void TestKitchen::sceneStandsWhereTheKitchenIsPainted()
{
    build(false);
    QCOMPARE(level->table->geometry(), QRect(864, 756, 384, 216));
    QCOMPARE(level->babka->geometry(), QRect(1440, 648, 240, 360));
    QCOMPARE(level->mysl->geometry(), QRect(1560, 432, 320, 216));
    for (int i = 0; i < 7; ++i)
        QCOMPARE(level->tazik[i]->geometry(),
                 QRect(i == 0 ? empty_basin_home : basin_on_table, QSize(120, 90)));
    QCOMPARE(level->tazik[0]->objectName(), QStringLiteral("6"));
    QCOMPARE(level->tazik[6]->objectName(), QStringLiteral("7"));
    for (int i = 0; i < 7; ++i)
        QCOMPARE(level->tazik[i]->isVisibleTo(level.get()), i == 0);
    QCOMPARE(level->kolobok->size(), QSize(96, 90));
    QVERIFY(level->kolobok->isHidden());

    // The homes: the six of the ingredients shuffled, then the empty basin's and the table.
    QCOMPARE(level->coordinates.size(), 8);
    std::set<std::pair<int, int>> shuffled;
    for (int k = 0; k < 6; ++k) {
        shuffled.insert({home(k).x(), home(k).y()});
        QCOMPARE(level->produkt[k]->pos(), home(k));
        QCOMPARE(level->produkt[k]->objectName(), QString::number(k));
        QVERIFY(level->produkt[k]->isVisibleTo(level.get()));
    }
    std::set<std::pair<int, int>> expected;
    for (const QPoint& place : unshuffled_homes)
        expected.insert({place.x(), place.y()});
    QCOMPARE(shuffled, expected);
    QCOMPARE(home(6), empty_basin_home);
    QCOMPARE(home(7), basin_on_table);

    const QList<QSize> sizes = {{32, 72}, {32, 72}, {96, 72}, {64, 72}, {38, 54}, {32, 72}};
    for (int k = 0; k < 6; ++k)
        QCOMPARE(level->produkt[k]->size(), sizes[k]);

    // Each thought is centred across the bubble with its centre a third of the way down; the
    // empty basin is the first wish.
    for (const PicObject* thought : level->produkt_mysl) {
        QCOMPARE(thought->parentWidget(), level->mysl);
        QCOMPARE(thought->x() + thought->width() / 2, 320 / 2);
        QVERIFY(std::abs(thought->y() + thought->height() / 2 - 216 / 3) <= 1);
    }
    QCOMPARE(level->produkt_mysl[7]->size(), QSize(96, 90));
    QCOMPARE(visible_thoughts(), QList<PicObject*>{level->produkt_mysl[0]});
    QCOMPARE(level->STATUS_LEVEL, 0);
    QCOMPARE(level->CURRENT_OBJECT, 100);

    // The animal passes in front of the Kolobok, which stands in front of the table and the
    // grandmother.
    const QList<QWidget*> stack = level->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    QVERIFY(stack.indexOf(level->kolobok) > stack.indexOf(level->babka));
    QVERIFY(stack.indexOf(level->kolobok) > stack.indexOf(level->table));
    QVERIFY(stack.indexOf(level->prosrach) > stack.indexOf(level->kolobok));
}

// The draws come in this order: the first animal, then the six swaps of the homes, each with a
// draw from the whole range.
void TestKitchen::firstAnimalIsDrawnBeforeThePlacesAreShuffled()
{
    const QStringList animals = {
        QStringLiteral(":/resource/lev_03/utka.gif"), QStringLiteral(":/resource/lev_03/duck.gif"),
        QStringLiteral(":/resource/lev_03/kar.gif"), QStringLiteral(":/resource/lev_03/cat.gif")};
    for (unsigned seed : {1u, 2u, 3u, 99u}) {
        build(false, seed);
        std::srand(seed);
        const int first_animal = std::rand() % 4;
        QList<QPoint> homes = unshuffled_homes;
        for (int i = 0; i < 6; ++i)
            homes.swapItemsAt(i, std::rand() % 6);
        QCOMPARE(level->animate_persone->movie->fileName(), animals[first_animal]);
        for (int k = 0; k < 6; ++k)
            QCOMPARE(home(k), homes[k]);
    }
}

// One kitchen from the first stage to the stove: at every stage the wrong drops first, which
// change no stage and send the dragged thing back to exactly its home, then the right one, which
// moves the task one stage on, the bubble to the next wish and the basin to its next picture.
void TestKitchen::everyStageTakesOnlyItsRightDrop()
{
    build();
    for (int stage = 0; stage <= 7; ++stage) {
        // Wrong drops: the thing dragged (an ingredient's number, or 6 and 7 for the basin) and
        // where the pointer lets go of it (a null point: into the basin on the table).
        QList<std::pair<int, QPoint>> wrong;
        if (stage == 0) {
            wrong = {{6, QPoint(1500, 300)},
                     {6, QPoint(64, 300)}}; // the second straight above home
        } else if (stage <= 6) {
            wrong = {{stage - 1, QPoint(700, 200)}};
            if (stage < 6) // the whisk, wished last, is the only one left by then
                wrong.append({stage, QPoint()});
        } else {
            wrong = {{7, QPoint(700, 300)}};
        }
        for (const auto& [dragged, pointer] : wrong) {
            PicObject* thing = thing_of(dragged);
            const QList<PicObject*> thoughts = visible_thoughts();
            if (pointer.isNull())
                refused(thing, level->tazik[0]->pos(), Hold::ByCorner);
            else
                refused(thing, pointer, Hold::ByPointer);
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(visible_thoughts(), thoughts);
            QCOMPARE(level->CURRENT_OBJECT, stage == 0 ? 6 : 100); // the basin stays taken up
            QCOMPARE(thing->pos(), home(dragged));
            QVERIFY(thing->isVisible());
        }

        if (stage == 0) {
            drop_at(level->tazik[0], QPoint(1248, 783)); // the far corner of the table's range
        } else {
            right_drop();
        }
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(level->STATUS_LEVEL, std::min(stage + 1, 7)); // the stove ends the task
        if (stage == 7)
            break;
        QCOMPARE(level->NUMBER_PRODUKT, stage + 1);
        QCOMPARE(visible_thoughts(), QList<PicObject*>{level->produkt_mysl[stage + 1]});
        QTRY_COMPARE(testkit::asked(level->sound), yes_sound);
        if (stage == 0) {
            QCOMPARE(level->tazik[0]->pos(), basin_on_table);
            QCOMPARE(level->CURRENT_OBJECT, 100);
        } else {
            QVERIFY(level->produkt[stage - 1]->isHidden());
            QVERIFY(level->tazik[stage - 1]->isHidden());
            QVERIFY(level->tazik[stage]->isVisible());
            QCOMPARE(level->tazik[stage]->pos(), basin_on_table);
            QCOMPARE(level->CURRENT_OBJECT, stage - 1); // still names what was dropped
        }
    }
    QVERIFY(level->tazik[6]->isHidden());
    QVERIFY(level->mysl->isHidden());
    QVERIFY(level->button_back->isHidden());
    QCOMPARE(level->CURRENT_OBJECT, 100);
    QTRY_COMPARE(testkit::asked(level->sound), show_sound);
}

// The empty basin counts by its top-left corner: over the table, from half the table's height
// above its top edge to an eighth below it, all included (the far corner is the right drop of
// the walk through the stages). After a wrong drop it is still taken up, so it is tried again.
void TestKitchen::basinCountsByItsCornerOverTheTable()
{
    build();
    const QList<QPoint> beside = {{863, 700}, {1249, 700}, {1000, 647}, {1000, 784}};
    for (const QPoint& corner : beside)
        refused(level->tazik[0], corner, Hold::ByCorner);
    drop_at(level->tazik[0], QPoint(864, 648));
    QCOMPARE(level->STATUS_LEVEL, 1);
    QCOMPARE(level->tazik[0]->pos(), basin_on_table); // it is set straight on the table
}

// Only the top-left corner of the wished ingredient is looked at: over the basin, from half its
// height above its top edge to its bottom edge, all included.
void TestKitchen::onlyTheCornerOfTheWishedIngredientCounts()
{
    build();
    advance_to(1);
    if (QTest::currentTestFailed())
        return;
    const QList<QPoint> beside = {{991, 700}, {1113, 700}, {1000, 650}, {1000, 787}};
    for (const QPoint& corner : beside)
        refused(level->produkt[0], corner, Hold::ByCorner);
    drop_at(level->produkt[0], QPoint(992, 651));
    QCOMPARE(level->STATUS_LEVEL, 2);
    // Here all of the oil but its corner lies outside the basin.
    drop_at(level->produkt[1], QPoint(1112, 786));
    QCOMPARE(level->STATUS_LEVEL, 3);
}

// Only the pointer counts, not where the basin hangs (half its size up and to the left of it):
// the mouth of the stove takes it from x 274 to 384 and y 486 to 594, all included.
void TestKitchen::stoveTakesTheBasinWhereThePointerIs()
{
    build();
    advance_to(7);
    if (QTest::currentTestFailed())
        return;
    const QList<QPoint> beside = {{273, 540}, {385, 540}, {320, 485}, {320, 595}};
    for (const QPoint& pointer : beside) {
        refused(level->tazik[6], pointer, Hold::ByPointer);
        QCOMPARE(level->CURRENT_OBJECT, 100);
        QVERIFY(!level->timer_show_kolobok);
        QCOMPARE(level->tazik[6]->pos(), basin_on_table);
    }
    drop_with_pointer_at(level->tazik[6], QPoint(274, 486));
    QVERIFY(level->timer_show_kolobok);
    QVERIFY(level->kolobok->isVisible());

    // Once in the stove it is gone: nothing else starts the finale a second time.
    const QTimer* fade = level->timer_show_kolobok;
    testkit::drag(level.get(), testkit::free_point(level->background), stove);
    QCOMPARE(level->timer_show_kolobok, fade);
}

void TestKitchen::pressesThatTakeNothingUp_data()
{
    QTest::addColumn<int>("stage");
    QTest::addColumn<Target>("target");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<int>("selected"); // what CURRENT_OBJECT names afterwards
    QTest::addColumn<bool>("hand_stays");

    QTest::newRow("the right button on the basin")
        << 0 << Target::EmptyBasin << Qt::RightButton << 100 << true;
    QTest::newRow("the right button on an ingredient")
        << 0 << Target::Ingredient << Qt::RightButton << 100 << true;
    // Taken up, but an ingredient does not move before the basin is on the table.
    QTest::newRow("an ingredient before the basin is on the table")
        << 0 << Target::Ingredient << Qt::LeftButton << 0 << false;
    QTest::newRow("the basin on the table before the milk")
        << 1 << Target::EmptyBasin << Qt::LeftButton << 6 << true;
    QTest::newRow("the table") << 0 << Target::Table << Qt::LeftButton << 100 << true;
    QTest::newRow("the grandmother") << 0 << Target::Grandmother << Qt::LeftButton << 100 << true;
    QTest::newRow("the bubble") << 0 << Target::Bubble << Qt::LeftButton << 100 << true;
}

// A drag from any of these moves nothing, and its release plays no sound.
void TestKitchen::pressesThatTakeNothingUp()
{
    QFETCH(int, stage);
    QFETCH(Target, target);
    QFETCH(Qt::MouseButton, button);
    QFETCH(int, selected);
    QFETCH(bool, hand_stays);
    build();
    advance_to(stage);
    if (QTest::currentTestFailed())
        return;
    const bool hand_shown = level->hand->isVisible();
    QWidget* pressed = nullptr;
    switch (target) {
    case Target::EmptyBasin: pressed = level->tazik[0]; break;
    case Target::Ingredient: pressed = level->produkt[0]; break;
    case Target::Table: pressed = level->table; break;
    case Target::Grandmother: pressed = level->babka; break;
    case Target::Bubble: pressed = level->mysl; break;
    }
    const QPoint from = testkit::grip(pressed);
    QVERIFY(from.x() >= 0);
    QList<QPoint> places;
    for (const PicObject* thing : level->produkt)
        places.append(thing->pos());
    places.append(level->tazik[0]->pos());
    forget_sound(level->sound);

    testkit::drag(level.get(), from, QPoint(1000, 300), 10, button);

    QCOMPARE(level->CURRENT_OBJECT, selected);
    QCOMPARE(level->STATUS_LEVEL, stage);
    QList<QPoint> after;
    for (const PicObject* thing : level->produkt)
        after.append(thing->pos());
    after.append(level->tazik[0]->pos());
    QCOMPARE(after, places);
    QCOMPARE(level->hand->isVisible(), hand_shown && hand_stays);
    QTest::qWait(50); // a sound asked for would have started by now
    QVERIFY(testkit::asked(level->sound).isEmpty());
}

// After a wrong drop of the basin it is still taken up: a drag that starts on the background
// brings it along, and its release is judged again.
void TestKitchen::backgroundDragMovesWhatWasTakenUpBefore()
{
    build();
    drop_with_pointer_at(level->tazik[0], QPoint(1500, 300));
    QCOMPARE(level->CURRENT_OBJECT, 6);
    PicObject* basin = level->tazik[0];
    QVERIFY(basin->timer_move->isActive());

    const QPoint from = testkit::free_point(level->background);
    const QPoint onto(900 + 60, 700 + 45);
    QWindow* window = level->windowHandle();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(window, QPoint(600, 600));
    QCOMPARE(basin->pos(), QPoint(600 - 60, 600 - 45)); // it jumps to the pointer
    QVERIFY(!basin->timer_move->isActive());            // and leaves its way home
    QTest::mouseMove(window, onto);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, onto);
    QCOMPARE(level->STATUS_LEVEL, 1);
    QCOMPARE(basin->pos(), basin_on_table);
    QTRY_COMPARE(testkit::asked(level->sound), yes_sound);
    QTest::qWait(50);
    QCOMPARE(basin->pos(), basin_on_table);
}

// The milk is in, but it is still what was taken up last: a click on the background refuses it
// and sends it home unseen; nothing else changes.
void TestKitchen::backgroundClickAfterARightDropSendsTheHiddenIngredientHome()
{
    build();
    advance_to(2);
    if (QTest::currentTestFailed())
        return;
    PicObject* milk = level->produkt[0];
    QCOMPARE(level->CURRENT_OBJECT, 0);
    QTRY_COMPARE(testkit::asked(level->sound), yes_sound);

    testkit::click(level.get(), testkit::free_point(level->background));
    QTRY_COMPARE(testkit::asked(level->sound), nea_sound);
    QCOMPARE(level->CURRENT_OBJECT, 100);
    QCOMPARE(level->STATUS_LEVEL, 2);
    QCOMPARE(level->NUMBER_PRODUKT, 2);
    QVERIFY(finish_glide(milk));
    QCOMPARE(milk->pos(), home(0));
    QVERIFY(milk->isHidden());
    QVERIFY(level->tazik[1]->isVisible());
}

void TestKitchen::thingTakenUpWhileGlidingHomeFollowsOnlyThePointer()
{
    build();
    advance_to(1);
    if (QTest::currentTestFailed())
        return;
    PicObject* milk = level->produkt[0];
    drop_with_pointer_at(milk, QPoint(1600, 200));
    QVERIFY(milk->timer_move->isActive());
    for (int i = 0; i < 20; ++i)
        tick(milk->timer_move); // on its way home, away from the pointer

    QWindow* window = level->windowHandle();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, testkit::grip(milk));
    QVERIFY(!milk->timer_move->isActive());
    const QPoint pointer(1200, 400);
    QTest::mouseMove(window, pointer);
    QCOMPARE(milk->pos(), pointer - QPoint(16, 36));
    QTest::qWait(100);
    QCOMPARE(milk->pos(), pointer - QPoint(16, 36));
    const QPoint onto = level->tazik[0]->pos() + QPoint(16, 36);
    QTest::mouseMove(window, onto);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, onto);
    QCOMPARE(level->STATUS_LEVEL, 2);
}

// The hand loops from the empty basin to the table until the first left press on something to
// bring; it comes back after the sixth ingredient, looping from the full basin to the stove, until
// the next such press.
void TestKitchen::handShowsTheWayTwice()
{
    build();
    PicObject* hand = level->hand;
    QCOMPARE(hand->size(), QSize(76, 90));
    QVERIFY(hand->isVisible());
    QCOMPARE(hand->timer_move->interval(), 2);
    // Where the hand stood on the last step of a round: on arrival it is put back at the start.
    // The watch goes with this function's stack, so that the hand, still gliding while the next
    // test cleans up, writes no more into `last`.
    QPoint last;
    QObject watch;
    connect(hand, &PicObject::changing_xy, &watch, [hand, &last] { last = hand->pos(); });
    const auto loops = [hand, &last](QPoint from, QPoint to) {
        QVERIFY(tick_until_arrival(hand, 5000)); // the round under way, which may have begun
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(hand->pos(), from);
            tick(hand->timer_move);
            QCOMPARE(hand->x(), from.x());
            QVERIFY(std::abs(hand->y() - from.y()) <= 1);
            QVERIFY(tick_until_arrival(hand, 5000));
            QVERIFY(std::abs(last.x() - to.x()) <= 1);
            QVERIFY(std::abs(last.y() - to.y()) <= 2);
        }
    };
    loops(empty_basin_home + QPoint(60, 45), QPoint(864 + 192, 756));

    advance_to(1);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(hand->isHidden());
    advance_to(6);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(hand->isHidden());
    // An arrival of the glide still running unseen does not start it again.
    tick_until_arrival(hand, 5000);
    QVERIFY(!hand->timer_move->isActive());

    advance_to(7);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(hand->isVisible());
    const QList<QWidget*> stack = level->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    QVERIFY(stack.indexOf(hand) > stack.indexOf(level->tazik[6]));
    loops(basin_on_table + QPoint(60, 45), stove);

    const QPoint top_edge = level->tazik[6]->pos() + QPoint(60, 4);
    QTest::mousePress(level->windowHandle(), Qt::LeftButton, Qt::NoModifier, top_edge);
    QVERIFY(hand->isHidden());
    QTest::mouseRelease(level->windowHandle(), Qt::LeftButton, Qt::NoModifier, top_edge);
}

// Each pass draws one of the four animals, sizes and places the door's frame for it and walks it
// through the frame from outside one side to the other, 10 px every 80 ms; its arrival starts the
// next pass at once.
void TestKitchen::animalsPassTheDoorOneAfterAnother()
{
    build(false); // not shown: only the ticks below move the animals
    struct Row
    {
        QRect frame;
        QSize size;
        int first_x;
        int last_x;
    };
    const QMap<QString, Row> rows = {
        {QStringLiteral(":/resource/lev_03/utka.gif"),
         {QRect(922, 594, 224, 108), QSize(240, 108), -448, 336}},
        {QStringLiteral(":/resource/lev_03/duck.gif"),
         {QRect(922, 432, 224, 108), QSize(137, 135), -448, 336}},
        {QStringLiteral(":/resource/lev_03/kar.gif"),
         {QRect(922, 405, 219, 108), QSize(137, 135), -438, 331}},
        {QStringLiteral(":/resource/lev_03/cat.gif"),
         {QRect(922, 594, 224, 108), QSize(240, 108), 448, -224}},
    };
    PicObject* animal = level->animate_persone;
    QCOMPARE(animal->parentWidget(), level->prosrach);
    QCOMPARE(animal->timer_move->interval(), 80);
    QPoint last;
    QObject watch; // goes with `last`, as in handShowsTheWayTwice
    connect(animal, &PicObject::changing_xy, &watch, [animal, &last] { last = animal->pos(); });

    std::set<QString> seen;
    for (int pass = 0; pass < 100 && seen.size() < 4; ++pass) {
        const QString picture = animal->movie->fileName();
        QVERIFY2(rows.contains(picture), qPrintable(picture));
        const Row row = rows[picture];
        seen.insert(picture);
        QCOMPARE(level->prosrach->geometry(), row.frame);
        QCOMPARE(animal->geometry(), QRect(QPoint(row.first_x, 0), row.size));
        QVERIFY(animal->isVisibleTo(level.get()));
        QCOMPARE(animal->movie->state(), QMovie::Running);
        const int direction = row.last_x > row.first_x ? 1 : -1;
        tick(animal->timer_move);
        QCOMPARE(animal->x(),
                 (direction > 0 ? -row.frame.width() : row.frame.width() * 3 / 2) + 10 * direction);
        QVERIFY(tick_until_arrival(animal, 200));
        QCOMPARE(last.x(), row.last_x);
    }
    QCOMPARE(seen.size(), size_t(4));
}

// The Kolobok fades in where the basin stood, bounces for 2000 ticks of 4 ms, knocking at the
// walls, and then reports level 4 without moving on that last tick. A second kitchen afterwards
// runs the same finale from its start: what the finale keeps between calls is back at its start.
void TestKitchen::finaleFadesInBouncesAndReportsLevelFour()
{
    QList<Move> first_bounce;
    for (int kitchen = 0; kitchen < 2; ++kitchen) {
        build();
        advance_to(8);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(level->kolobok->pos(), basin_on_table);
        QVERIFY(level->kolobok->isVisible());
        // The fade's step shows in the Kolobok's alpha. The mouse's release may have let the clock
        // tick once before it was stopped.
        const int faded = level->kolobok->pixmap1.toImage().pixelColor(48, 45).alpha();
        QVERIFY(faded <= 1);
        QTRY_COMPARE(testkit::asked(level->sound), show_sound);

        for (int i = faded; i < 254; ++i)
            tick(level->timer_show_kolobok);
        QVERIFY(level->timer_show_kolobok);
        QVERIFY(!level->timer_victory);
        const int nearly = level->kolobok->pixmap1.toImage().pixelColor(48, 45).alpha();
        QVERIFY2(nearly > 200 && nearly < 255, qPrintable(QString::number(nearly)));
        tick(level->timer_show_kolobok);
        QVERIFY(!level->timer_show_kolobok);
        QCOMPARE(level->kolobok->pixmap1.toImage().pixelColor(48, 45).alpha(), 255);
        stop_bounce_clock();
        // Loaded once the player has let go of the show's sound, which still plays.
        QTRY_COMPARE(testkit::asked(level->sound), knock_sound);
        QTest::qWait(20);
        // Ready, not replaced by the earlier sound.
        QCOMPARE(testkit::asked(level->sound), knock_sound);
        silence_knock(level->sound);

        QSignalSpy next(level.get(), &Level_03::next_level);
        const QList<Move> moves = bounce(1999);
        QVERIFY(next.isEmpty());
        const QPoint at_end = level->kolobok->pos();
        tick(level->timer_victory);
        QCOMPARE(next.count(), 1);
        QCOMPARE(next.first().first().toInt(), 4);
        QCOMPARE(level->kolobok->pos(), at_end);
        tick(level->timer_victory); // disconnected: nothing more
        QCOMPARE(next.count(), 1);
        QCOMPARE(level->kolobok->pos(), at_end);

        // From the table down and to the right; the first wall it meets is the bottom one, on the
        // 59th tick, where it moves 10 px on to the right and not at all up or down. It meets the
        // right wall on the 166th, moving 10 px up and not at all across.
        QCOMPARE(moves.size(), 1999);
        QCOMPARE(moves[0].dx, 5);
        QCOMPARE(moves[0].dy, 5);
        for (int i = 0; i < 58; ++i)
            QVERIFY(moves[i].dx == 5 && moves[i].dy == 5);
        QVERIFY(moves[58].dx == 10 && moves[58].dy == 0);
        for (int i = 59; i < 165; ++i)
            QVERIFY(moves[i].dx == 5 && moves[i].dy == -5);
        QVERIFY(moves[165].dx == 0 && moves[165].dy == -10);
        QVERIFY(moves[166].dx == -5 && moves[166].dy == -5);

        // It stays on the screen, give or take the step of the tick that meets a wall, and meets
        // all four walls.
        QPoint place = basin_on_table;
        int left = place.x(), right = place.x(), top = place.y(), bottom = place.y();
        for (const Move& move : moves) {
            place += QPoint(move.dx, move.dy);
            left = std::min(left, place.x());
            right = std::max(right, place.x());
            top = std::min(top, place.y());
            bottom = std::max(bottom, place.y());
        }
        QCOMPARE(place, at_end);
        QVERIFY(left >= -5 && left <= 5);
        QVERIFY(top >= -5 && top <= 5);
        QVERIFY(right >= 1824 - 5 && right <= 1824 + 5);
        QVERIFY(bottom >= 990 - 5 && bottom <= 990 + 5);

        if (kitchen == 0) {
            first_bounce = moves;
        } else {
            for (int i = 0; i < moves.size(); ++i)
                QVERIFY(moves[i].dx == first_bounce[i].dx && moves[i].dy == first_bounce[i].dy);
        }
    }
}

// With the table moved so that the Kolobok meets the bottom-right corner on its 20th tick, both
// walls turn it in that tick, and the knock starts twice over.
void TestKitchen::bounceTurnsTwiceInACorner()
{
    build();
    advance_to(8);
    if (QTest::currentTestFailed())
        return;
    fade_in();
    if (QTest::currentTestFailed())
        return;
    silence_knock(level->sound);
    // The bounce starts from the table's place: (1724, 890), 100 px from both walls.
    level->table->move(1724 - 384 / 3, 890 + 45 + 15);
    const QList<Move> moves = bounce(21);
    QCOMPARE(level->kolobok->pos(), QPoint(1814, 980));
    for (int i = 1; i < 19; ++i)
        QVERIFY(moves[i].dx == 5 && moves[i].dy == 5);
    QVERIFY(moves[19].dx == 0 && moves[19].dy == 0);
    QVERIFY(moves[20].dx == -5 && moves[20].dy == -5);
}

// From the start screen to the kitchen as the shell does it: the hub's and the shed's wins stand
// in for their tasks.
Level_03* TestKitchen::open_kitchen_through_the_shell()
{
    shell = std::make_unique<MainWindow>(nullptr);
    return qobject_cast<Level_03*>(testkit::open_level_through_shell(shell.get(), 3));
}

// The kitchen is played by mouse, and once its finale is over the shell has deleted it, the
// grandmother stands in the hub's chain and the hub's next button opens level 4.
void TestKitchen::winThroughTheShellAddsTheGrandmother()
{
    QPointer<Level_03> kitchen = open_kitchen_through_the_shell();
    QVERIFY(kitchen);
    Level_01* hub = testkit::find_top_level<Level_01>();
    QVERIFY(shows_figure(hub, grandfather));
    level.reset(kitchen.data()); // played through the fixture's helpers, but owned by the shell
    advance_to(8);
    level.release();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!shows_figure(hub, grandmother));
    finish_finale(kitchen);
    QVERIFY(kitchen.isNull());
    QVERIFY(!testkit::find_top_level<Level_03>());
    QVERIFY(hub->isVisible());
    QVERIFY(shows_figure(hub, grandmother));
    testkit::click(hub, hub->button_next);
    QVERIFY(testkit::find_top_level<Level_04>());
}

// Left through the back button halfway and opened again, the kitchen is the same: its stage, its
// homes, its animal still walking.
void TestKitchen::backAndResumeKeepTheKitchen()
{
    QPointer<Level_03> kitchen = open_kitchen_through_the_shell();
    QVERIFY(kitchen);
    Level_01* hub = testkit::find_top_level<Level_01>();
    level.reset(kitchen.data());
    advance_to(3);
    level.release();
    if (QTest::currentTestFailed())
        return;
    const QList<QList<int>> homes = kitchen->coordinates;
    const PicObject* animal = kitchen->animate_persone;

    testkit::click(kitchen, kitchen->button_back);
    QVERIFY(!kitchen->isVisible());
    QVERIFY(hub->isVisible());
    QVERIFY(animal->timer_move->isActive());
    QTest::qWait(200); // the animal walks on unseen

    testkit::click(hub, hub->button_next);
    QCOMPARE(testkit::find_top_level<Level_03>(), kitchen.data());
    QVERIFY(kitchen->isVisible());
    QCOMPARE(kitchen->STATUS_LEVEL, 3);
    QCOMPARE(kitchen->NUMBER_PRODUKT, 3);
    QCOMPARE(kitchen->coordinates, homes);
    QVERIFY(kitchen->tazik[2]->isVisible());
    QVERIFY(animal->timer_move->isActive());

    level.reset(kitchen.data());
    advance_to(4);
    level.release();
}

QTEST_MAIN(TestKitchen)
#include "tst_kitchen.moc"
