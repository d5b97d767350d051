// The grandfather's shed: the scene at 1920x1080, the two shuffles, the pointing hand, clicks on
// the tools through the level's own window, the shelf, the firework and the cockroach, alone and
// through the shell.

#include "level_01.h"
#include "level_02.h"
#include "level_03.h"
#include "mainwindow.h"
#include "picobject.h"
#include "testkit.h"

#include <QImage>
#include <QLabel>
#include <QMediaPlayer>
#include <QMovie>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <cstdlib>
#include <memory>

namespace {

const QUrl yes_sound(QStringLiteral("qrc:/resource/sound/yes.mp3"));
const QUrl nea_sound(QStringLiteral("qrc:/resource/sound/nea.wav"));
const QUrl salut_sound(QStringLiteral("qrc:/resource/sound/salut.mp3"));

// The shelf at 1920x1080 is 960 x 108 at (480, 36): the first tool stands a fiftieth of its width
// (19 px) from its left edge, each next one 19 px after its neighbour, all with their tops a tenth
// of its height (10 px) below its top.
constexpr int shelf_first_x = 480 + 19;
constexpr int shelf_gap = 19;
constexpr int shelf_top = 36 + 10;

using testkit::tick;

// What a test presses.
enum class Target
{
    Background,
    Wished,         // the tool in the bubble, still on the floor
    OtherFloorTool, // a tool on the floor that is not wished yet
    FirstCollected, // the first tool collected, on the shelf or on its way there
    Grandfather,
    Bubble,
    Wish, // the thought picture in the bubble
    Shelf,
    Spider,
    Cockroach
};

// A press and a release at `at`, in the window's coordinates, with no turn of the event loop
// between finding the point and pressing it: the hand, the cockroach and the gliding tools move at
// every turn and could slide over the point in between.
void press(QWidget* window, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    QWindow* handle = window->windowHandle();
    QVERIFY(handle);
    QTest::mousePress(handle, button, Qt::NoModifier, at);
    QTest::mouseRelease(handle, button, Qt::NoModifier, at);
}

using testkit::let_sound_load;

using testkit::forget_sound;

// What a shed's initial() draws after std::srand(seed): the spider's x, then the places of the
// tools, then the order of the wishes, every swap of both shuffles with a partner drawn from the
// whole list.
struct Draws
{
    int spider_x = 0;
    QList<int> places = {0, 1, 2, 3, 4, 5, 6, 7};
    QList<int> wishes = {0, 1, 2, 3, 4, 5, 6, 7};
};

Draws draws_of(unsigned seed)
{
    Draws draws;
    std::srand(seed);
    draws.spider_x = 320 + std::rand() % (1824 - 320 + 1);
    for (int i = 0; i < 8; ++i)
        draws.places.swapItemsAt(i, std::rand() % 8);
    for (int i = 0; i < 8; ++i)
        draws.wishes.swapItemsAt(i, std::rand() % 8);
    return draws;
}

// Ticks a sprite's glide until `arrived` (a spy on its move_end) has heard of its arrival, which
// may also have come from the real timer while a test waited; false if it has not arrived within
// `limit` ticks.
bool tick_until_heard(PicObject* sprite, QSignalSpy& arrived, int limit = 5000)
{
    for (int i = 0; i < limit && arrived.isEmpty(); ++i)
        tick(sprite->timer_move);
    return !arrived.isEmpty();
}

using testkit::stack_place;

// The visible sprite of `window` that shows `picture`, a resource path; null if there is none.
const PicObject* sprite_showing(const QWidget* window, const QString& picture)
{
    const QImage wanted = QPixmap(picture).toImage();
    const QList<PicObject*> sprites = window->findChildren<PicObject*>();
    for (const PicObject* sprite : sprites) {
        if (sprite->isVisible() && sprite->pixmap.toImage() == wanted)
            return sprite;
    }
    return nullptr;
}

} // namespace

Q_DECLARE_METATYPE(Target)
Q_DECLARE_METATYPE(Qt::MouseButton)

class TestShed : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void sceneStandsInItsPlaces();
    void toolsHaveTheirPicturesAndSizes_data();
    void toolsHaveTheirPicturesAndSizes();
    void shufflesDrawThePlacesThenTheWishes_data();
    void shufflesDrawThePlacesThenTheWishes();
    void handRisesUnderTheFirstWishOverAndOver();
    void winningByMouseFillsTheShelfAndReportsLevelThreeOnce();
    void wonShedIsGoneAndTheHubShowsTheGrandfather();
    void wrongPressesAreRefusedAndChangeNoProgress_data();
    void wrongPressesAreRefusedAndChangeNoProgress();
    void pressesOnTheSceneryDoNothing_data();
    void pressesOnTheSceneryDoNothing();
    void wishedToolCanBeTakenWhileThePreviousOneGlides();
    void lastToolClickedDuringTheFireworkWinsAgain();
    void cockroachRunsThenWaitsForItsNextChance();
    void shedLeftForTheHubIsResumedAsItWas();
    void everyNewShedStartsItsShelfAtTheLeft_data();
    void everyNewShedStartsItsShelfAtTheLeft();

private:
    void build(bool shown = true, unsigned draws = 0);
    void open_shed_through_shell(Level_01*& hub, Level_02*& shed);
    static void collect(Level_02* level, int upto);

    static QList<int> wishes_in_bubble(const Level_02* level);
    static QList<QRect> tool_geometries(const Level_02* level, const PicObject* skip = nullptr);
    static QPoint target_point(const Level_02* level, Target target);

    unsigned seed = 0;
    std::unique_ptr<Level_02> untouched; // shared by the rows of one table, never shown or pressed
    std::unique_ptr<Level_02> level;
    std::unique_ptr<MainWindow> shell;
};

// The tools whose thought picture the bubble shows.
QList<int> TestShed::wishes_in_bubble(const Level_02* level)
{
    QList<int> shown;
    for (int k = 0; k < 8; ++k) {
        if (level->instruments_mysl[k]->isVisibleTo(level))
            shown.append(k);
    }
    return shown;
}

// Where and how big every tool is; `skip`, a tool in flight, is left out.
QList<QRect> TestShed::tool_geometries(const Level_02* level, const PicObject* skip)
{
    QList<QRect> geometries;
    for (const PicObject* tool : level->instruments)
        geometries.append(tool == skip ? QRect() : tool->geometry());
    return geometries;
}

QPoint TestShed::target_point(const Level_02* level, Target target)
{
    const auto tools = [level](int s) { return level->instruments[level->value_m[s]]; };
    switch (target) {
    case Target::Background: return testkit::free_point(level->background_lev02);
    case Target::Wished: return testkit::grip(tools(level->STEP_NUMBER));
    case Target::OtherFloorTool:
        for (int s = level->STEP_NUMBER + 1; s < 8; ++s) {
            const QPoint point = testkit::grip(tools(s));
            if (point.x() >= 0)
                return point;
        }
        return QPoint(-1, -1);
    case Target::FirstCollected: return testkit::grip(tools(0));
    case Target::Grandfather: return testkit::grip(level->dedka);
    case Target::Bubble: return testkit::grip(level->mysl);
    case Target::Wish:
        return testkit::grip(level->instruments_mysl[level->value_m[level->STEP_NUMBER]]);
    case Target::Shelf: return testkit::grip(level->cell);
    case Target::Spider: return testkit::grip(level->spider);
    case Target::Cockroach: return testkit::grip(level->tarakan);
    }
    return QPoint(-1, -1);
}

// One layout for the tests, found with the shed's own draws: the first wish lies at the far right
// of the floor (slot 2), so its glide to the shelf's first place is long, a second even on the real
// clock, and a test can wait for a sound to load while it still glides.
void TestShed::initTestCase()
{
    for (unsigned candidate = 1; candidate < 10000 && seed == 0; ++candidate) {
        const Draws draws = draws_of(candidate);
        if (draws.places[draws.wishes[0]] == 2)
            seed = candidate;
    }
    QVERIFY(seed != 0);
}

// A shed shared by the rows of a table lives only as long as the table, so that the next test
// finds no shed but its own.
void TestShed::init()
{
    if (QTest::currentTestFunction() != QByteArrayLiteral("toolsHaveTheirPicturesAndSizes"))
        untouched.reset();
}

void TestShed::cleanup()
{
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (const QWidget* window : windows) {
        const QList<QMediaPlayer*> players = window->findChildren<QMediaPlayer*>();
        for (QMediaPlayer* player : players)
            let_sound_load(player);
    }
    level.reset();
    shell.reset();
}

void TestShed::cleanupTestCase()
{
    untouched.reset();
}

// A shed as the shell makes it, sized for 1920x1080, with the draws of the seed `draws` (the tests'
// own seed if 0): the constructor starts the generator from the clock, so the seed comes after it.
// A shed that is not shown moves only when a test ticks its timers.
void TestShed::build(bool shown, unsigned draws)
{
    if (level)
        let_sound_load(level->sound);
    level.reset();
    level = testkit::make_level<Level_02>(draws != 0 ? draws : seed);
    if (shown) {
        level->showFullScreen();
        QVERIFY(QTest::qWaitForWindowExposed(level.get()));
    }
}

// The shed as the child reaches it: the start button, the hub's task won, the hub's next button.
void TestShed::open_shed_through_shell(Level_01*& hub, Level_02*& shed)
{
    shell = std::make_unique<MainWindow>(nullptr);
    shed = qobject_cast<Level_02*>(testkit::open_level_through_shell(shell.get(), 2));
    hub = testkit::find_top_level<Level_01>();
    QVERIFY(hub);
    QVERIFY(shed);
    QVERIFY(!hub->isVisible());
}

// Plays the task as a child does until `upto` tools have been collected: each wished tool clicked
// where nothing lies over it, and its glide ticked to its end. Each right click is heard, the
// bubble moves on to the next wish, and every tool lands on the shelf in the order collected, at
// its thought size, one gap after its left neighbour. The eighth click plays the firework's sound.
void TestShed::collect(Level_02* level, int upto)
{
    for (int s = level->STEP_NUMBER; s < upto; ++s) {
        const int w = level->value_m[s];
        PicObject* tool = level->instruments[w];
        const QSize thought = level->instruments_mysl[w]->size();
        int x = shelf_first_x;
        for (int before = 0; before < s; ++before)
            x += level->instruments_mysl[level->value_m[before]]->width() + shelf_gap;

        QSignalSpy arrived(tool, &PicObject::move_end);
        forget_sound(level->sound);
        const QPoint at = testkit::grip(tool);
        QVERIFY2(at.x() >= 0, "the wished tool is covered");
        press(level, at);
        QVERIFY(!level->hand);
        QCOMPARE(tool->size(), thought);
        if (s < 7) {
            QTRY_COMPARE(testkit::asked(level->sound), yes_sound);
            QCOMPARE(level->STEP_NUMBER, s + 1);
            QCOMPARE(wishes_in_bubble(level), QList<int>{level->value_m[s + 1]});
            QCOMPARE(level->instruments_mysl[level->value_m[s + 1]]->pos(), QPoint(80, 90));
        } else {
            QTRY_COMPARE(testkit::asked(level->sound), salut_sound);
            QCOMPARE(level->STEP_NUMBER, 7);
        }
        QVERIFY2(tick_until_heard(tool, arrived), qPrintable(tool->objectName()));
        QCOMPARE(tool->pos(), QPoint(x, shelf_top));
        QCOMPARE(tool->size(), thought);
    }
}

void TestShed::sceneStandsInItsPlaces()
{
    build(false);
    QCOMPARE(level->dedka->geometry(), QRect(0, 720, 320, 360));
    QCOMPARE(level->mysl->geometry(), QRect(160, 360, 320, 360));
    QCOMPARE(level->cell->geometry(), QRect(480, 36, 960, 108));
    for (const QWidget* figure : {level->dedka, level->mysl, level->cell})
        QVERIFY(figure->isVisibleTo(level.get()));

    const QList<QList<int>> floor_slots = {{720, 324},  {640, 900}, {1536, 900}, {960, 477},
                                           {1440, 603}, {576, 630}, {1120, 864}, {1344, 324}};
    QCOMPARE(level->coordinates, floor_slots);
    for (int i = 0; i < 8; ++i) {
        const QPoint slot(floor_slots[level->value_i[i]][0], floor_slots[level->value_i[i]][1]);
        QCOMPARE(level->instruments[i]->pos(), slot);
        QCOMPARE(QPoint(level->x[i], level->y[i]), slot);
        QVERIFY(level->instruments[i]->isVisibleTo(level.get()));
        QCOMPARE(level->instruments_mysl[i]->parentWidget(), static_cast<QWidget*>(level->mysl));
    }

    // Only the first wish is in the bubble, a quarter of the bubble in from its top-left corner.
    QCOMPARE(wishes_in_bubble(level.get()), QList<int>{level->value_m[0]});
    QCOMPARE(level->instruments_mysl[level->value_m[0]]->pos(), QPoint(80, 90));

    QCOMPARE(level->spider->size(), QSize(96, 360));
    QCOMPARE(level->spider->y(), 180);
    QVERIFY(level->spider->x() >= 320 && level->spider->x() <= 1824);
    QVERIFY(level->spider->movie->state() == QMovie::Running);
    QCOMPARE(level->tarakan->geometry(), QRect(320, 972, 128, 108));
    QVERIFY(level->tarakan->movie->state() == QMovie::Running);
    QVERIFY(level->hand);
    QCOMPARE(level->hand->size(), QSize(76, 90));
    QVERIFY(level->hand->isVisibleTo(level.get()));

    // The tools lie above the spider and the cockroach; the hand above the tools.
    for (const PicObject* tool : level->instruments) {
        QVERIFY(stack_place(tool) > stack_place(level->spider));
        QVERIFY(stack_place(tool) > stack_place(level->tarakan));
        QVERIFY(stack_place(tool) < stack_place(level->hand));
    }
    QVERIFY(!level->firework);
    QVERIFY(!level->timer_firework);
    QCOMPARE(level->STEP_NUMBER, 0);
    QCOMPARE(level->FLAG_LEVEL, 0);
}

void TestShed::toolsHaveTheirPicturesAndSizes_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("floor");
    QTest::addColumn<QSize>("thought");
    QTest::newRow("crowbar") << 0 << "fomka" << QSize(137, 108) << QSize(106, 77);
    QTest::newRow("watering can") << 1 << "leyka" << QSize(147, 108) << QSize(112, 77);
    QTest::newRow("shovel") << 2 << "lopata" << QSize(192, 180) << QSize(137, 90);
    QTest::newRow("hammer") << 3 << "molotok" << QSize(91, 90) << QSize(76, 67);
    QTest::newRow("sickle") << 4 << "serp" << QSize(91, 90) << QSize(76, 67);
    QTest::newRow("axe") << 5 << "topor" << QSize(73, 90) << QSize(64, 67);
    QTest::newRow("bucket") << 6 << "vedro" << QSize(73, 90) << QSize(73, 90);
    QTest::newRow("pitchfork") << 7 << "vily" << QSize(96, 135) << QSize(96, 90);
}

// A floor tool is known by its name; its thought picture shows the same drawing, smaller.
void TestShed::toolsHaveTheirPicturesAndSizes()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(QSize, floor);
    QFETCH(QSize, thought);
    if (!untouched) {
        build(false);
        untouched = std::move(level);
    }
    const PicObject* tool = untouched->instruments[index];
    const PicObject* wish = untouched->instruments_mysl[index];
    QCOMPARE(tool->objectName(), name);
    QCOMPARE(wish->objectName(), QStringLiteral("mysl_") + name);
    QCOMPARE(tool->size(), floor);
    QCOMPARE(wish->size(), thought);
    const QImage drawing = QPixmap(QStringLiteral(":/resource/lev_02/") + name + ".png").toImage();
    QVERIFY(!drawing.isNull());
    QVERIFY(tool->pixmap.toImage() == drawing);
    QVERIFY(wish->pixmap.toImage() == drawing);
}

void TestShed::shufflesDrawThePlacesThenTheWishes_data()
{
    QTest::addColumn<unsigned>("chosen");
    for (unsigned chosen : {1u, 2024u, 31337u})
        QTest::addRow("seed %u", chosen) << chosen;
}

void TestShed::shufflesDrawThePlacesThenTheWishes()
{
    QFETCH(unsigned, chosen);
    const Draws draws = draws_of(chosen);
    build(false, chosen);
    QCOMPARE(level->spider->x(), draws.spider_x);
    QCOMPARE(level->value_i, draws.places);
    QCOMPARE(level->value_m, draws.wishes);
}

// The hand rises in a column a quarter of the wished tool's width in from its left edge, 10 px
// every 40 ms, from 216 px (H/5) below the tool's top until it is one hand height (90 px) below it,
// then jumps back down at once and rises again.
void TestShed::handRisesUnderTheFirstWishOverAndOver()
{
    build(false); // not shown: only the ticks below move the hand
    PicObject* hand = level->hand;
    QVERIFY(hand);
    QVERIFY(hand->timer_move->isActive());
    QCOMPARE(hand->timer_move->interval(), 40);
    const PicObject* wished = level->instruments[level->value_m[0]];
    const int column = wished->x() + wished->width() / 4;
    const int bottom = wished->y() + 216;
    const int top = wished->y() + 90;
    QCOMPARE(hand->pos(), QPoint(column, bottom));

    QList<QPoint> path;
    QObject watcher; // the recording ends with the test
    connect(hand, &PicObject::changing_xy, &watcher, [&path, hand] { path.append(hand->pos()); });
    QSignalSpy arrived(hand, &PicObject::move_end);
    for (int round = 1; round <= 3; ++round) {
        path.clear();
        for (int i = 0; i < 100 && arrived.count() < round; ++i)
            tick(hand->timer_move);
        QCOMPARE(arrived.count(), round);
        QVERIFY(path.size() >= 2);
        for (int k = 0; k < path.size(); ++k)
            QCOMPARE(path[k], QPoint(column, bottom - 10 * (k + 1)));
        QVERIFY(path.last().y() <= top);
        QVERIFY(path[path.size() - 2].y() > top);
        QCOMPARE(hand->pos(), QPoint(column, bottom)); // back down before the next tick
        QVERIFY(hand->timer_move->isActive());
        QVERIFY(hand->isVisibleTo(level.get()));
    }
}

void TestShed::winningByMouseFillsTheShelfAndReportsLevelThreeOnce()
{
    build();
    if (QTest::currentTestFailed())
        return;
    QSignalSpy next(level.get(), &Level_02::next_level);
    collect(level.get(), 8);
    if (QTest::currentTestFailed())
        return;

    // The firework: the bubble and the back button are gone, the child cannot leave.
    QVERIFY(level->mysl->isHidden());
    QVERIFY(level->button_back->isHidden());
    QVERIFY(level->firework);
    QCOMPARE(level->firework->geometry(), QRect(0, 0, 960, 540));
    QVERIFY(level->firework->isVisible());
    QVERIFY(level->firework->movie->state() == QMovie::Running);
    for (const PicObject* tool : level->instruments)
        QVERIFY(stack_place(level->firework) > stack_place(tool));
    QVERIFY(level->timer_firework);
    QVERIFY(level->timer_firework->isActive());
    QCOMPARE(level->timer_firework->interval(), 11000);
    QCOMPARE(level->FLAG_LEVEL, 0);
    QVERIFY(next.isEmpty());

    tick(level->timer_firework);
    QCOMPARE(next.count(), 1);
    QCOMPARE(next.first().first().toInt(), 3);
    QVERIFY(!level->isVisible());
    for (int i = 0; i < 8; ++i) {
        QVERIFY(!level->instruments[i]);
        QVERIFY(!level->instruments_mysl[i]);
    }
    QVERIFY(!level->mysl);
}

// The shell deletes the won shed inside its report. A pointer to it left behind in the shell would
// be deleted again with the shell at the end of the test, which the sanitizer build catches.
void TestShed::wonShedIsGoneAndTheHubShowsTheGrandfather()
{
    Level_01* hub = nullptr;
    Level_02* opened = nullptr;
    open_shed_through_shell(hub, opened);
    if (QTest::currentTestFailed())
        return;
    QPointer<Level_02> shed = opened;
    const QString grandfather = QStringLiteral(":/resource/lev_01/dedka.png");
    QVERIFY(!sprite_showing(hub, grandfather));

    collect(shed, 8);
    if (QTest::currentTestFailed())
        return;
    let_sound_load(shed->sound); // as it has long done when the firework is over
    tick(shed->timer_firework);
    QVERIFY(shed.isNull());
    QVERIFY(!testkit::find_top_level<Level_02>());
    QVERIFY(hub->isVisible());
    QVERIFY(hub->isFullScreen());
    const PicObject* figure = sprite_showing(hub, grandfather);
    QVERIFY(figure);
    QCOMPARE(figure->geometry(), QRect(256, 540, 384, 540));

    // Level 3 is the current level now: the hub's next button opens the kitchen, not a new shed.
    testkit::click(hub, hub->button_next);
    auto* kitchen = testkit::find_top_level<Level_03>();
    QVERIFY(kitchen);
    QVERIFY(kitchen->isVisible());
    QVERIFY(!testkit::find_top_level<Level_02>());
}

void TestShed::wrongPressesAreRefusedAndChangeNoProgress_data()
{
    QTest::addColumn<Target>("target");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("collect_first"); // the first wish collected beforehand
    QTest::addColumn<bool>("land_first");    // and landed on the shelf
    QTest::newRow("the background, left button")
        << Target::Background << Qt::LeftButton << false << false;
    QTest::newRow("the background, right button")
        << Target::Background << Qt::RightButton << false << false;
    QTest::newRow("the wished tool, right button")
        << Target::Wished << Qt::RightButton << false << false;
    QTest::newRow("another tool on the floor")
        << Target::OtherFloorTool << Qt::LeftButton << false << false;
    QTest::newRow("a tool already on the shelf")
        << Target::FirstCollected << Qt::LeftButton << true << true;
    QTest::newRow("a tool still gliding to the shelf")
        << Target::FirstCollected << Qt::LeftButton << true << false;
}

// A wrong press plays the refusal and takes the hand away, and that is all: no tool moves or
// changes size, the bubble keeps its wish, and the wished tool, collected next, goes where it
// would have gone without the wrong press.
void TestShed::wrongPressesAreRefusedAndChangeNoProgress()
{
    QFETCH(Target, target);
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, collect_first);
    QFETCH(bool, land_first);
    build();
    if (QTest::currentTestFailed())
        return;
    PicObject* first = level->instruments[level->value_m[0]];
    QSignalSpy first_arrived(first, &PicObject::move_end);
    PicObject* gliding = nullptr;
    if (collect_first) {
        press(level.get(), testkit::grip(first));
        QCOMPARE(level->STEP_NUMBER, 1);
        if (land_first) {
            QVERIFY(tick_until_heard(first, first_arrived));
            QCOMPARE(first->pos(), QPoint(shelf_first_x, shelf_top));
        } else {
            gliding = first;
        }
    }
    forget_sound(level->sound);
    const int step = level->STEP_NUMBER;
    const QList<QRect> before = tool_geometries(level.get(), gliding);
    const QList<int> wishes = wishes_in_bubble(level.get());
    const QPoint at = target_point(level.get(), target);
    QVERIFY2(at.x() >= 0, "nothing to press here");
    if (target == Target::Background)
        QCOMPARE(level->childAt(at), static_cast<QWidget*>(level->background_lev02));
    if (gliding) {
        QVERIFY(gliding->timer_move->isActive());
        QVERIFY(gliding->pos() != QPoint(shelf_first_x, shelf_top));
    }

    press(level.get(), at, button);
    QTRY_COMPARE(testkit::asked(level->sound), nea_sound);
    QVERIFY(!level->hand);
    QCOMPARE(level->STEP_NUMBER, step);
    QCOMPARE(tool_geometries(level.get(), gliding), before);
    QCOMPARE(wishes_in_bubble(level.get()), wishes);

    collect(level.get(), step + 1);
    if (gliding) {
        QVERIFY(tick_until_heard(first, first_arrived));
        QCOMPARE(first->pos(), QPoint(shelf_first_x, shelf_top));
    }
}

void TestShed::pressesOnTheSceneryDoNothing_data()
{
    QTest::addColumn<Target>("target");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("the grandfather") << Target::Grandfather << Qt::LeftButton;
    QTest::newRow("the bubble") << Target::Bubble << Qt::LeftButton;
    QTest::newRow("the wish in the bubble") << Target::Wish << Qt::LeftButton;
    QTest::newRow("the shelf") << Target::Shelf << Qt::LeftButton;
    QTest::newRow("the shelf, right button") << Target::Shelf << Qt::RightButton;
    QTest::newRow("the spider") << Target::Spider << Qt::LeftButton;
    QTest::newRow("the cockroach") << Target::Cockroach << Qt::LeftButton;
}

// These sprites keep their presses to themselves: no sound, the hand goes on pointing, nothing
// changes.
void TestShed::pressesOnTheSceneryDoNothing()
{
    QFETCH(Target, target);
    QFETCH(Qt::MouseButton, button);
    build();
    if (QTest::currentTestFailed())
        return;
    QPointer<PicObject> hand = level->hand;
    QVERIFY(hand);
    const QList<QRect> before = tool_geometries(level.get());
    const QList<int> wishes = wishes_in_bubble(level.get());
    forget_sound(level->sound);
    const QPoint at = target_point(level.get(), target);
    QVERIFY2(at.x() >= 0, "nothing to press here");

    press(level.get(), at, button);
    QTest::qWait(50);
    QVERIFY(testkit::asked(level->sound).isEmpty());
    QVERIFY(hand);
    QCOMPARE(level->hand, hand.data());
    QVERIFY(hand->timer_move->isActive());
    QCOMPARE(level->STEP_NUMBER, 0);
    QCOMPARE(level->FLAG_LEVEL, 0);
    QCOMPARE(tool_geometries(level.get()), before);
    QCOMPARE(wishes_in_bubble(level.get()), wishes);
}

void TestShed::wishedToolCanBeTakenWhileThePreviousOneGlides()
{
    build();
    if (QTest::currentTestFailed())
        return;
    PicObject* first = level->instruments[level->value_m[0]];
    PicObject* second = level->instruments[level->value_m[1]];
    QSignalSpy first_arrived(first, &PicObject::move_end);
    QSignalSpy second_arrived(second, &PicObject::move_end);
    press(level.get(), testkit::grip(first));
    QCOMPARE(level->STEP_NUMBER, 1);
    forget_sound(level->sound);
    QVERIFY(first->timer_move->isActive());

    press(level.get(), testkit::grip(second));
    QVERIFY(first->timer_move->isActive());
    QVERIFY(second->timer_move->isActive());
    QTRY_COMPARE(testkit::asked(level->sound), yes_sound);
    QCOMPARE(level->STEP_NUMBER, 2);
    QCOMPARE(wishes_in_bubble(level.get()), QList<int>{level->value_m[2]});

    for (int i = 0; i < 5000 && (first_arrived.isEmpty() || second_arrived.isEmpty()); ++i) {
        if (first_arrived.isEmpty())
            tick(first->timer_move);
        if (second_arrived.isEmpty())
            tick(second->timer_move);
    }
    QVERIFY(!first_arrived.isEmpty());
    QVERIFY(!second_arrived.isEmpty());
    QCOMPARE(first->pos(), QPoint(shelf_first_x, shelf_top));
    QCOMPARE(second->pos(),
             QPoint(shelf_first_x + level->instruments_mysl[level->value_m[0]]->width() + shelf_gap,
                    shelf_top));
}

// The tools still answer clicks during the firework. The last one wins again: it glides back to
// the shelf's first place and a second firework plays over the first, with its sound started over.
// Any other tool is wrong. The level still closes when the first firework's clock runs out.
void TestShed::lastToolClickedDuringTheFireworkWinsAgain()
{
    build();
    if (QTest::currentTestFailed())
        return;
    collect(level.get(), 8);
    if (QTest::currentTestFailed())
        return;
    QPointer<QTimer> first_clock = level->timer_firework;
    QPointer<PicObject> first_firework = level->firework;
    QSignalSpy next(level.get(), &Level_02::next_level);
    PicObject* last = level->instruments[level->value_m[7]];
    forget_sound(level->sound);
    const QPoint at = testkit::grip(last);
    QVERIFY2(at.x() >= 0, "the last tool is covered");

    QSignalSpy arrived(last, &PicObject::move_end);
    press(level.get(), at);
    QTRY_COMPARE(testkit::asked(level->sound), salut_sound);
    QCOMPARE(level->STEP_NUMBER, 7);
    QCOMPARE(level->FLAG_LEVEL, 0);
    QVERIFY(first_clock);
    QVERIFY(first_clock->isActive());
    QVERIFY(level->timer_firework != first_clock);
    QVERIFY(level->timer_firework->isActive());
    QCOMPARE(level->timer_firework->interval(), 11000);
    QVERIFY(first_firework);
    QVERIFY(first_firework->isVisible());
    QVERIFY(level->firework != first_firework);
    QVERIFY(level->firework->isVisible());
    QCOMPARE(level->firework->geometry(), QRect(0, 0, 960, 540));
    QVERIFY(stack_place(level->firework) > stack_place(first_firework));
    QVERIFY(tick_until_heard(last, arrived));
    QCOMPARE(last->pos(), QPoint(shelf_first_x, shelf_top));

    forget_sound(level->sound);
    PicObject* other = nullptr;
    QPoint other_at(-1, -1);
    for (int s = 6; s >= 0 && !other; --s) {
        other_at = testkit::grip(level->instruments[level->value_m[s]]);
        if (other_at.x() >= 0)
            other = level->instruments[level->value_m[s]];
    }
    QVERIFY2(other, "every other tool is under the firework");
    const QRect other_place = other->geometry();
    press(level.get(), other_at);
    QTRY_COMPARE(testkit::asked(level->sound), nea_sound);
    QCOMPARE(other->geometry(), other_place);
    QVERIFY(next.isEmpty());

    tick(first_clock);
    QCOMPARE(next.count(), 1);
    QCOMPARE(next.first().first().toInt(), 3);
    QVERIFY(!level->isVisible());
    QVERIFY(!level->mysl);
}

// The cockroach runs along the floor, 10 px every 40 ms, and vanishes at the end of its run. Then
// each 100 ms it has a chance of one in 151 to run again: two draws from 0 to 150 that agree.
void TestShed::cockroachRunsThenWaitsForItsNextChance()
{
    // The waiting draws from where the spider's place and the two shuffles have left the generator.
    draws_of(seed);
    int chances = 0;
    for (bool again = true; again;) {
        ++chances;
        const int a = std::rand() % 151;
        const int b = std::rand() % 151;
        again = a != b;
    }

    build(false); // not shown: only the ticks below move the cockroach
    PicObject* roach = level->tarakan;
    QCOMPARE(roach->timer_move->interval(), 40);
    QVERIFY(roach->timer_move->isActive());
    QVERIFY(!level->timer_tarakan->isActive());
    QSignalSpy arrived(roach, &PicObject::move_end);
    tick(roach->timer_move);
    QCOMPARE(roach->pos(), QPoint(330, 972));
    QVERIFY(tick_until_heard(roach, arrived, 1000));
    QCOMPARE(roach->pos(), QPoint(1600, 972));
    QVERIFY(!roach->isVisibleTo(level.get()));
    QVERIFY(level->timer_tarakan->isActive());
    QCOMPARE(level->timer_tarakan->interval(), 100);

    int waited = 0;
    while (waited < 100000 && level->timer_tarakan->isActive()) {
        tick(level->timer_tarakan);
        ++waited;
        if (level->timer_tarakan->isActive())
            QVERIFY(!roach->isVisibleTo(level.get()));
    }
    QCOMPARE(waited, chances);
    QVERIFY(roach->timer_move->isActive());
    QVERIFY(roach->isVisibleTo(level.get()));
    QCOMPARE(roach->pos(), QPoint(320, 972)); // at the start of its run before it is first seen
    for (const PicObject* tool : level->instruments)
        QVERIFY(stack_place(roach) > stack_place(tool)); // now it runs over the tools
    tick(roach->timer_move);
    QCOMPARE(roach->pos(), QPoint(330, 972));
    arrived.clear();
    QVERIFY(tick_until_heard(roach, arrived, 1000));
    QCOMPARE(roach->pos(), QPoint(1600, 972));
    QVERIFY(level->timer_tarakan->isActive());
}

// The back button only hides the shed: the hub's next button shows the same object, with its tools
// where they were, the same wishes still to come and the cockroach still about.
void TestShed::shedLeftForTheHubIsResumedAsItWas()
{
    Level_01* hub = nullptr;
    Level_02* opened = nullptr;
    open_shed_through_shell(hub, opened);
    if (QTest::currentTestFailed())
        return;
    QPointer<Level_02> shed = opened;
    collect(shed, 3);
    if (QTest::currentTestFailed())
        return;
    const QList<int> places = shed->value_i;
    const QList<int> wishes = shed->value_m;
    const QList<QRect> tools = tool_geometries(shed);
    const QList<int> in_bubble = wishes_in_bubble(shed);
    const auto cockroach_about = [&shed] {
        return shed->tarakan->timer_move->isActive() || shed->timer_tarakan->isActive();
    };

    testkit::click(shed, shed->button_back);
    QVERIFY(shed);
    QVERIFY(!shed->isVisible());
    QVERIFY(hub->isVisible());
    QTest::qWait(100);
    QVERIFY(cockroach_about());

    testkit::click(hub, hub->button_next);
    QCOMPARE(testkit::find_top_level<Level_02>(), shed.data());
    QVERIFY(shed->isVisible());
    QVERIFY(shed->isFullScreen());
    QVERIFY(!hub->isVisible());
    QCOMPARE(shed->STEP_NUMBER, 3);
    QCOMPARE(shed->value_i, places);
    QCOMPARE(shed->value_m, wishes);
    QCOMPARE(tool_geometries(shed), tools);
    QCOMPARE(wishes_in_bubble(shed), in_bubble);
    QVERIFY(!shed->hand);
    QVERIFY(cockroach_about());
    collect(shed, 4); // and the task goes on where it was left
}

void TestShed::everyNewShedStartsItsShelfAtTheLeft_data()
{
    QTest::addColumn<int>("collected");
    QTest::newRow("after a won shed") << 8;
    QTest::newRow("after a shed left half done") << 3;
}

// How far along the shelf the next tool goes is kept for the whole run, not for one shed; a new
// shed still puts its first tool at the shelf's left.
void TestShed::everyNewShedStartsItsShelfAtTheLeft()
{
    QFETCH(int, collected);
    build();
    if (QTest::currentTestFailed())
        return;
    collect(level.get(), collected);
    if (QTest::currentTestFailed())
        return;
    build(true, seed + 1);
    if (QTest::currentTestFailed())
        return;
    collect(level.get(), 2);
}

QTEST_MAIN(TestShed)
#include "tst_shed.moc"
