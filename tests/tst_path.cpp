// The mouse's path: the scene at 1920x1080, the four picture sets and their tiles, the draw of the
// start, turning tiles with the left and the right button through the level's own window, presses
// that turn nothing, the win on the last tile, the lock and the celebration's clock.

#include "level_07.h"
#include "picobject.h"
#include "testkit.h"

#include <QImage>
#include <QLabel>
#include <QMovie>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

using testkit::tick;

constexpr int tile_count = 16;

// A tile as the game shows it at 1920x1080: W/10 x H/6.
constexpr int tile_w = 1920 / 10;
constexpr int tile_h = 1080 / 6;

// The quarter turns of tiles 1..16 (entry 0 unused).
using Turns = std::array<int, tile_count + 1>;

QString solved_picture(int set)
{
    return QStringLiteral(":/resource/lev_07/00-%1.png").arg(set);
}

QString tile_picture(int tile, int set)
{
    return QStringLiteral(":/resource/lev_07/%1-%2.png")
        .arg(tile, 2, 10, QLatin1Char('0'))
        .arg(set);
}

// One round of the start's draws after the generator has been seeded: a number of quarter turns for
// each tile, drawn again for as long as a round leaves every tile upright.
Turns start_turns()
{
    Turns turns{};
    bool all_upright = true;
    while (all_upright) {
        all_upright = true;
        for (int i = 1; i <= tile_count; ++i) {
            turns[i] = std::rand() % 4;
            all_upright = all_upright && turns[i] == 0;
        }
    }
    return turns;
}

// What a level's initial() draws after std::srand(seed): the picture set, then the start.
struct Draws
{
    int set = 0;
    Turns turns{};
};

Draws draws_of(unsigned seed)
{
    std::srand(seed);
    Draws draws;
    draws.set = std::rand() % 4;
    draws.turns = start_turns();
    return draws;
}

#ifdef __GLIBC__
// The glibc generator behind rand() keeps 31 words and adds word j to word j + 3 for its j-th
// number, handing out the sum without its lowest bit. With the first `zeros` + 3 words 0 and the
// others 2, its first `zeros` numbers are 0 and the next one is 1: a draw that a seed would give
// only once in billions of seeds, if at all.
struct ZeroDraws
{
    explicit ZeroDraws(int zeros)
    {
        words[0] = 3; // the kind of generator (an additive one of 31 words), reading from word 0
        for (int i = 0; i < 31; ++i)
            words[i + 1] = i < zeros + 3 ? 0 : 2;
        previous = setstate(reinterpret_cast<char*>(words.data()));
    }
    ~ZeroDraws() { setstate(previous); }
    ZeroDraws(const ZeroDraws&) = delete;
    ZeroDraws& operator=(const ZeroDraws&) = delete;

    std::array<std::int32_t, 32> words{};
    char* previous = nullptr;
};
#endif

// The share of pixels whose colour differs clearly (in one channel by more than a quarter of the
// range) between two pictures of the same size.
double clearly_different(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    qint64 different = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int column = 0; column < x.width(); ++column) {
            const int change = std::max({std::abs(qRed(p[column]) - qRed(q[column])),
                                         std::abs(qGreen(p[column]) - qGreen(q[column])),
                                         std::abs(qBlue(p[column]) - qBlue(q[column]))});
            if (change > 64)
                ++different;
        }
    }
    return static_cast<double>(different) / (static_cast<double>(x.width()) * x.height());
}

// Tile `tile` of set `set` as a sprite shows it at `angle`, at the game's tile size.
QImage turned_tile(int tile, int set, int angle)
{
    PicObject sprite(tile_picture(tile, set), nullptr);
    sprite.resize_object(tile_w, tile_h);
    sprite.rotate_object(angle);
    return sprite.grab().toImage();
}

using testkit::stack_place;

// What a press may change: the turns, the angles, the tile turned last and what each tile shows.
struct Snapshot
{
    QList<int> turns;
    QList<int> angles;
    int clicked = 0;
    QList<qint64> pictures;

    bool operator==(const Snapshot& other) const
    {
        return turns == other.turns && angles == other.angles && clicked == other.clicked
               && pictures == other.pictures;
    }
};

// What a test presses besides the tiles.
enum class Target
{
    Cheese,
    DancingMouse,
    ThinkingMouse,
    Bubble,
    Model,
    Background
};

} // namespace

Q_DECLARE_METATYPE(Target)
Q_DECLARE_METATYPE(Qt::MouseButton)

class TestPath : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void sceneStandsInItsPlaces();
    void eachSetShowsItsPictureInTheGrid_data();
    void eachSetShowsItsPictureInTheGrid();
    void startFollowsTheDrawsAndIsNeverSolved();
    void anAllUprightFirstDrawIsDrawnAgain();
    void everyTileLooksDifferentInEachTurn_data();
    void everyTileLooksDifferentInEachTurn();
    void atMostTwoPressesBringATileUpright_data();
    void atMostTwoPressesBringATileUpright();
    void pressesThatGoRoundLeaveATileAsItWas_data();
    void pressesThatGoRoundLeaveATileAsItWas();
    void pressesOffTheTilesTurnNothing_data();
    void pressesOffTheTilesTurnNothing();
    void handTapsATurnedTileOverAndOver();
    void firstPressThatReachesTheLevelEndsTheTaps_data();
    void firstPressThatReachesTheLevelEndsTheTaps();
    void winComesWithTheLastTileUpright_data();
    void winComesWithTheLastTileUpright();
    void solvedTilesStayPutThroughTheCelebration();
    void nextGameCountsItsCelebrationFromZero();

private:
    void build(unsigned seed);
    void press(int tile, Qt::MouseButton button);
    void bring_upright(int tile, Qt::MouseButton button);
    void keep_unsolved(int tile);
    void solve(Qt::MouseButton button = Qt::LeftButton);
    void finish_celebration();
    bool shows_turn(int tile) const;
    Snapshot snapshot() const;
    QWidget* target(Target which) const;

    unsigned seed_of_set[4] = {};
    int set = 0; // the picture set of the level under test
    std::unique_ptr<Level_07> level;
    std::unique_ptr<QSignalSpy> reported; // the level's next_level()
};

void TestPath::initTestCase()
{
    for (unsigned seed = 1; seed < 1000; ++seed) {
        const int drawn = draws_of(seed).set;
        if (seed_of_set[drawn] == 0)
            seed_of_set[drawn] = seed;
    }
    for (unsigned seed : seed_of_set)
        QVERIFY(seed != 0);
}

// The celebration counts its calls for the whole run: a test that won and has not been told of
// the next level yet is brought to that report, so the next win counts from 0 again.
void TestPath::cleanup()
{
    finish_celebration();
    reported.reset();
    level.reset();
}

// A shown level with the draws of `seed`.
void TestPath::build(unsigned seed)
{
    finish_celebration();
    reported.reset();
    level.reset();
    set = draws_of(seed).set;
    level = testkit::make_level<Level_07>(seed);
    reported = std::make_unique<QSignalSpy>(level.get(), &Level_07::next_level);
    level->showFullScreen();
    QVERIFY(QTest::qWaitForWindowExposed(level.get()));
}

void TestPath::finish_celebration()
{
    if (!level || !level->timer_animation || !reported || !reported->isEmpty())
        return;
    level->timer_animation->stop();
    for (int tick_number = 0; tick_number < 3 && reported->isEmpty(); ++tick_number)
        tick(level->timer_animation);
}

// A press on the middle of a tile, through the window; a turn moves the tile by one quarter turn
// in the button's direction, always at 90 degrees a quarter turn.
void TestPath::press(int tile, Qt::MouseButton button)
{
    const int before = level->position_pusle[tile];
    testkit::click(level.get(), level->puzle[tile], button);
    const int step = button == Qt::LeftButton ? 1 : -1;
    QCOMPARE(level->position_pusle[tile], (before + step + 4) % 4);
    QCOMPARE(level->angle_of_rotate[tile], 90 * level->position_pusle[tile]);
    QCOMPARE(level->CLICKED_PUZLE, tile);
    QVERIFY(shows_turn(tile));
}

// Presses `tile` with `button` until it is upright: the left button turns it on, the right back.
void TestPath::bring_upright(int tile, Qt::MouseButton button)
{
    while (level->position_pusle[tile] != 0 && !QTest::currentTestFailed())
        press(tile, button);
}

// Makes sure that `tile` is turned, so that the presses of a test on other tiles cannot solve the
// puzzle.
void TestPath::keep_unsolved(int tile)
{
    if (level->position_pusle[tile] == 0)
        press(tile, Qt::LeftButton);
}

// Brings every tile upright, in order, with `button`; the last of these turns wins.
void TestPath::solve(Qt::MouseButton button)
{
    for (int i = 1; i <= tile_count && !QTest::currentTestFailed(); ++i)
        bring_upright(i, button);
}

// The tile shows its own picture turned by its angle.
bool TestPath::shows_turn(int tile) const
{
    PicObject expected(tile_picture(tile, set), nullptr);
    expected.resize_object(tile_w, tile_h);
    expected.rotate_object(level->angle_of_rotate[tile]);
    return level->puzle[tile]->pixmap1.toImage() == expected.pixmap1.toImage();
}

Snapshot TestPath::snapshot() const
{
    Snapshot shot;
    for (int i = 1; i <= tile_count; ++i) {
        shot.turns.append(level->position_pusle[i]);
        shot.angles.append(level->angle_of_rotate[i]);
        shot.pictures.append(level->puzle[i]->pixmap1.cacheKey());
    }
    shot.clicked = level->CLICKED_PUZLE;
    return shot;
}

QWidget* TestPath::target(Target which) const
{
    switch (which) {
    case Target::Cheese: return level->chees;
    case Target::DancingMouse: return level->mouse;
    case Target::ThinkingMouse: return level->myschka;
    case Target::Bubble: return level->mysl;
    case Target::Model: return level->puzle[0];
    case Target::Background: return level->background;
    }
    return nullptr;
}

void TestPath::sceneStandsInItsPlaces()
{
    build(seed_of_set[0]);
    QCOMPARE(level->myschka->geometry(), QRect(1280, 720, 320, 360));
    QCOMPARE(level->mouse->geometry(), QRect(96, 720, 384, 360));
    QCOMPARE(level->mouse->movie->state(), QMovie::Running);
    QCOMPARE(level->chees->geometry(), QRect(240, 180, 192, 216));
    QCOMPARE(level->mysl->geometry(), QRect(1440, 360, 480, 432));
    QCOMPARE(level->puzle[0]->parentWidget(), static_cast<QWidget*>(level->mysl));
    QCOMPARE(level->puzle[0]->geometry(), QRect(120, 108, 160, 135));
    for (const QWidget* shown :
         {static_cast<QWidget*>(level->myschka), static_cast<QWidget*>(level->mouse),
          static_cast<QWidget*>(level->chees), static_cast<QWidget*>(level->mysl),
          static_cast<QWidget*>(level->puzle[0])})
        QVERIFY(shown->isVisible());

    // The tiles touch: the grid runs from (480, 180) to (1248, 900), and lies in front of the rest.
    QRect grid;
    for (int i = 1; i <= tile_count; ++i) {
        const PicObject* tile = level->puzle[i];
        const int r = (i - 1) / 4;
        const int c = (i - 1) % 4;
        QCOMPARE(tile->geometry(), QRect(480 + 192 * c, 180 + 180 * r, 192, 180));
        QCOMPARE(tile->objectName(), QString::number(i));
        QVERIFY(tile->isVisible());
        for (const QWidget* behind :
             {static_cast<QWidget*>(level->myschka), static_cast<QWidget*>(level->mouse),
              static_cast<QWidget*>(level->chees), static_cast<QWidget*>(level->mysl)})
            QVERIFY(stack_place(tile) > stack_place(behind));
        grid = grid.united(tile->geometry());
    }
    QCOMPARE(grid, QRect(QPoint(480, 180), QPoint(1247, 899)));

    QCOMPARE(level->CLICKED_PUZLE, 100);
    QVERIFY(!level->timer_animation);
    QVERIFY(!level->mouse_victory);
    QVERIFY(level->button_back->isVisible());
}

void TestPath::eachSetShowsItsPictureInTheGrid_data()
{
    QTest::addColumn<int>("drawn");
    for (int s = 0; s < 4; ++s)
        QTest::addRow("set %d", s) << s;
}

// The bubble shows the whole picture of the drawn set; tile i, in row (i - 1) / 4 and column
// (i - 1) % 4, shows that set's piece i, turned as drawn.
void TestPath::eachSetShowsItsPictureInTheGrid()
{
    QFETCH(int, drawn);
    const unsigned seed = seed_of_set[drawn];
    build(seed);
    QCOMPARE(set, drawn);
    QCOMPARE(level->puzle[0]->pixmap.toImage(), QPixmap(solved_picture(drawn)).toImage());
    const Turns turns = draws_of(seed).turns;
    for (int i = 1; i <= tile_count; ++i) {
        QCOMPARE(level->puzle[i]->pixmap.toImage(), QPixmap(tile_picture(i, drawn)).toImage());
        QCOMPARE(level->position_pusle[i], turns[i]);
        QCOMPARE(level->angle_of_rotate[i], 90 * turns[i]);
        QVERIFY(shows_turn(i));
    }
}

// Each tile's start is drawn on its own, so a draw may leave them all upright; the puzzle still
// never starts solved.
void TestPath::startFollowsTheDrawsAndIsNeverSolved()
{
    build(seed_of_set[0]);
    for (unsigned seed = 1; seed <= 1000; ++seed) {
        std::srand(seed);
        level->rotate_puzle();
        std::srand(seed);
        const Turns expected = start_turns();
        int upright = 0;
        for (int i = 1; i <= tile_count; ++i) {
            QCOMPARE(level->position_pusle[i], expected[i]);
            QCOMPARE(level->angle_of_rotate[i], 90 * expected[i]);
            upright += level->position_pusle[i] == 0 ? 1 : 0;
        }
        QVERIFY2(upright < tile_count, qPrintable(QString::number(seed)));
    }
    for (int i = 1; i <= tile_count; ++i)
        QVERIFY(shows_turn(i));
}

// A generator whose first numbers leave every tile upright: the level draws the start again.
void TestPath::anAllUprightFirstDrawIsDrawnAgain()
{
#ifndef __GLIBC__
    QSKIP("only glibc's rand() lets its state be set to draw zeros");
#else
    {
        const ZeroDraws zeros(1 + tile_count);
        for (int draw = 0; draw < 1 + tile_count; ++draw) {
            if (std::rand() % 4 != 0)
                QSKIP("this C library's rand() does not keep glibc's state");
        }
    }
    level = std::make_unique<Level_07>(nullptr);
    Turns second_round{};
    {
        // The set first, then a first round of sixteen upright tiles.
        const ZeroDraws zeros(1 + tile_count);
        level->get_width(1920);
        level->get_height(1080);
        level->initial();
    }
    {
        const ZeroDraws zeros(1 + tile_count);
        for (int draw = 0; draw < 1 + tile_count; ++draw)
            std::rand();
        for (int i = 1; i <= tile_count; ++i)
            second_round[i] = std::rand() % 4;
    }
    QVERIFY(
        std::any_of(second_round.begin() + 1, second_round.end(), [](int p) { return p != 0; }));
    for (int i = 1; i <= tile_count; ++i) {
        QCOMPARE(level->position_pusle[i], second_round[i]);
        QCOMPARE(level->angle_of_rotate[i], 90 * second_round[i]);
    }
#endif
}

void TestPath::everyTileLooksDifferentInEachTurn_data()
{
    QTest::addColumn<int>("drawn");
    QTest::addColumn<int>("tile");
    for (int s = 0; s < 4; ++s) {
        for (int i = 1; i <= tile_count; ++i)
            QTest::addRow("set %d tile %d", s, i) << s << i;
    }
}

// A child knows a tile is upright only by how it looks: each of its three wrong turns must look
// clearly unlike the upright one, as the game shows it, so that no wrong turn passes for a whole
// path. At least 30 % of the tile's pixels must change clearly. Earlier drawings, whose straight
// pieces ran across the middle of their tiles, changed only 12 to 25 % when such a tile was turned
// by half a turn (just the tufts and pebbles moved), and their tiles of plain ground 24 to 28 %.
// The pictures of the game change at least 35 % in every wrong turn (set 1, tile 13, the one tile
// off the path, turned by half a turn).
void TestPath::everyTileLooksDifferentInEachTurn()
{
    QFETCH(int, drawn);
    QFETCH(int, tile);
    const QImage upright = turned_tile(tile, drawn, 0);
    QCOMPARE(upright.size(), QSize(tile_w, tile_h));
    for (int angle : {90, 180, 270}) {
        const double change = clearly_different(upright, turned_tile(tile, drawn, angle));
        QVERIFY2(change >= 0.30, qPrintable(QStringLiteral("turned by %1 degrees, only %2 % of "
                                                           "the pixels change clearly")
                                                .arg(angle)
                                                .arg(100 * change, 0, 'f', 1)));
    }
}

void TestPath::atMostTwoPressesBringATileUpright_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<int>("presses");
    QTest::newRow("a quarter turn on, turned back") << 1 << Qt::RightButton << 1;
    QTest::newRow("half a turn, turned on") << 2 << Qt::LeftButton << 2;
    QTest::newRow("half a turn, turned back") << 2 << Qt::RightButton << 2;
    QTest::newRow("three quarter turns on, turned on") << 3 << Qt::LeftButton << 1;
}

void TestPath::atMostTwoPressesBringATileUpright()
{
    QFETCH(int, start);
    QFETCH(Qt::MouseButton, button);
    QFETCH(int, presses);
    constexpr int tile = 6;
    build(seed_of_set[1]);
    keep_unsolved(11);
    while (level->position_pusle[tile] != start && !QTest::currentTestFailed())
        press(tile, Qt::LeftButton);
    for (int i = 0; i < presses; ++i)
        press(tile, button);
    QCOMPARE(level->position_pusle[tile], 0);
    QCOMPARE(level->angle_of_rotate[tile], 0);
}

void TestPath::pressesThatGoRoundLeaveATileAsItWas_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QList<Qt::MouseButton>>("presses");
    const QList<Qt::MouseButton> four_left(4, Qt::LeftButton);
    const QList<Qt::MouseButton> four_right(4, Qt::RightButton);
    const QList<Qt::MouseButton> left_right = {Qt::LeftButton, Qt::RightButton};
    const QList<Qt::MouseButton> right_left = {Qt::RightButton, Qt::LeftButton};
    for (int start = 0; start < 4; ++start) {
        QTest::addRow("from %d, four left", start) << start << four_left;
        QTest::addRow("from %d, four right", start) << start << four_right;
        QTest::addRow("from %d, left then right", start) << start << left_right;
        QTest::addRow("from %d, right then left", start) << start << right_left;
    }
}

void TestPath::pressesThatGoRoundLeaveATileAsItWas()
{
    QFETCH(int, start);
    QFETCH(QList<Qt::MouseButton>, presses);
    constexpr int tile = 16;
    build(seed_of_set[2]);
    keep_unsolved(1);
    while (level->position_pusle[tile] != start && !QTest::currentTestFailed())
        press(tile, Qt::LeftButton);
    const QImage before = level->puzle[tile]->pixmap1.toImage();
    for (Qt::MouseButton button : presses)
        press(tile, button);
    QCOMPARE(level->position_pusle[tile], start);
    QCOMPARE(level->angle_of_rotate[tile], 90 * start);
    QCOMPARE(level->puzle[tile]->pixmap1.toImage(), before);
}

// The hand's fingertip comes down onto the middle of the first tile that is not upright, 10 px
// every 70 ms from 54 px (H/20) above it, and starts over from above at every arrival. It lies
// above the tiles and lets every press through to them.
void TestPath::handTapsATurnedTileOverAndOver()
{
    build(seed_of_set[2]);
    PicObject* hand = level->hand;
    QVERIFY(hand && hand->isVisible());
    QCOMPARE(hand->size(), QSize(76, 90));
    QVERIFY(hand->testAttribute(Qt::WA_TransparentForMouseEvents));
    const int tapped = level->first_turned_tile();
    QVERIFY(level->position_pusle[tapped] != 0);
    for (int i = 1; i < tapped; ++i)
        QCOMPARE(level->position_pusle[i], 0);
    for (int i = 1; i <= tile_count; ++i)
        QVERIFY(testkit::stack_place(level->puzle[i]) < testkit::stack_place(hand));
    const QPoint middle = level->puzle[tapped]->geometry().center();
    const QPoint above(middle.x(), middle.y() - 1080 / 20);
    QCOMPARE(hand->timer_move->interval(), 70);
    hand->timer_move->stop();                       // from here only the test's ticks move it
    QVERIFY(testkit::tick_until_arrival(hand, 20)); // the end of a tap the event loop began

    for (int tap = 0; tap < 2; ++tap) {
        QCOMPARE(hand->pos(), above); // lifted at once for the next tap
        QSignalSpy arrived(hand, &PicObject::move_end);
        QList<QPoint> path;
        while (arrived.isEmpty() && path.size() < 20) {
            tick(hand->timer_move);
            path.append(hand->pos());
        }
        path.removeLast(); // the arrival, after which it stands above again
        const QList<QPoint> down = {{middle.x(), above.y() + 10},
                                    {middle.x(), above.y() + 20},
                                    {middle.x(), above.y() + 30},
                                    {middle.x(), above.y() + 40},
                                    {middle.x(), above.y() + 50}};
        QCOMPARE(path, down); // and then onto the middle, 54 px below where it began
    }
}

void TestPath::firstPressThatReachesTheLevelEndsTheTaps_data()
{
    QTest::addColumn<bool>("on_tile"); // or else on `where`
    QTest::addColumn<Target>("where");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("hand_goes");
    QTest::newRow("a tile") << true << Target::Background << Qt::LeftButton << true;
    QTest::newRow("a tile, middle button")
        << true << Target::Background << Qt::MiddleButton << true;
    QTest::newRow("background") << false << Target::Background << Qt::RightButton << true;
    QTest::newRow("cheese") << false << Target::Cheese << Qt::LeftButton << false;
    QTest::newRow("bubble") << false << Target::Bubble << Qt::LeftButton << false;
}

// Any press that reaches the level, on a tile or beside the grid, with any button, ends the taps
// for good; the pictures round the grid keep their presses, and the hand taps on.
void TestPath::firstPressThatReachesTheLevelEndsTheTaps()
{
    QFETCH(bool, on_tile);
    QFETCH(Target, where);
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, hand_goes);
    build(seed_of_set[1]);
    const QPointer<PicObject> hand = level->hand;
    QVERIFY(hand);
    hand->timer_move->stop(); // it stays where it is, off the points pressed below
    const QPoint at = on_tile                       ? testkit::grip(level->puzle[16])
                      : where == Target::Background ? testkit::free_point(level->background)
                                                    : testkit::grip(target(where));
    QVERIFY(at.x() >= 0);

    testkit::click(level.get(), at, button);
    QCOMPARE(hand.isNull(), hand_goes);
    QCOMPARE(level->hand, hand.data());
}

void TestPath::pressesOffTheTilesTurnNothing_data()
{
    QTest::addColumn<Target>("where");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("cheese, left") << Target::Cheese << Qt::LeftButton;
    QTest::newRow("cheese, right") << Target::Cheese << Qt::RightButton;
    QTest::newRow("dancing mouse") << Target::DancingMouse << Qt::LeftButton;
    QTest::newRow("thinking mouse") << Target::ThinkingMouse << Qt::LeftButton;
    QTest::newRow("bubble") << Target::Bubble << Qt::RightButton;
    QTest::newRow("model in the bubble") << Target::Model << Qt::LeftButton;
    QTest::newRow("background, left") << Target::Background << Qt::LeftButton;
    QTest::newRow("background, right") << Target::Background << Qt::RightButton;
}

// Only the tiles turn, and only for the left and the right button.
void TestPath::pressesOffTheTilesTurnNothing()
{
    QFETCH(Target, where);
    QFETCH(Qt::MouseButton, button);
    build(seed_of_set[3]);
    press(7, Qt::LeftButton); // something turned already
    const Snapshot before = snapshot();

    const QWidget* pressed = target(where);
    const QPoint at =
        where == Target::Background ? testkit::free_point(pressed) : testkit::grip(pressed);
    QVERIFY(at.x() >= 0);
    testkit::click(level.get(), at, button);
    QVERIFY(snapshot() == before);

    for (int tile : {1, 7, 16}) {
        testkit::click(level.get(), level->puzle[tile], Qt::MiddleButton);
        QVERIFY(snapshot() == before);
    }
    QVERIFY(level->puzle[0]);
    QVERIFY(!level->timer_animation);
}

void TestPath::winComesWithTheLastTileUpright_data()
{
    QTest::addColumn<int>("last");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("first tile, left") << 1 << Qt::LeftButton;
    QTest::newRow("top right, right") << 4 << Qt::RightButton;
    QTest::newRow("in the middle, left") << 10 << Qt::LeftButton;
    QTest::newRow("bottom left, right") << 13 << Qt::RightButton;
    QTest::newRow("last tile, left") << 16 << Qt::LeftButton;
}

// Every turn is followed by the test for the win; the one that brings the last turned tile upright
// wins, whichever tile that is: the model leaves the bubble, and the bubble, the thinking mouse and
// the back button give way to the dancing mouse.
void TestPath::winComesWithTheLastTileUpright()
{
    QFETCH(int, last);
    QFETCH(Qt::MouseButton, button);
    build(seed_of_set[0]);
    keep_unsolved(last);
    for (int i = 1; i <= tile_count; ++i) {
        if (i == last)
            continue;
        while (level->position_pusle[i] != 0 && !QTest::currentTestFailed()) {
            press(i, button);
            QVERIFY(!level->timer_animation);
            QVERIFY(level->puzle[0]);
        }
    }
    while (level->position_pusle[last] != 0 && !QTest::currentTestFailed()) {
        QVERIFY(!level->timer_animation);
        press(last, button);
    }
    QCOMPARE(level->position_pusle[last], 0);

    QVERIFY(level->timer_animation);
    QVERIFY(level->timer_animation->isActive());
    QCOMPARE(level->timer_animation->interval(), 3000);
    QVERIFY(!level->puzle[0]);
    QVERIFY(!level->mysl);
    QVERIFY(!level->myschka);
    QVERIFY(!level->button_back);
    QVERIFY(level->mouse_victory);
    QCOMPARE(level->mouse_victory->geometry(), QRect(1440, 540, 480, 540));
    QVERIFY(level->mouse_victory->isVisible());
    QCOMPARE(level->mouse_victory->movie->state(), QMovie::Running);
    QVERIFY(level->chees->isVisible());
    QVERIFY(level->mouse->isVisible());
    for (int i = 1; i <= tile_count; ++i)
        QVERIFY(level->puzle[i]->isVisible());
    QVERIFY(reported->isEmpty());
}

// Once the path is whole the tiles turn no more, so the celebration runs once: its clock ticks
// every three seconds and the fourth call of the celebration, the third tick, nine seconds after
// the last turn, reports level 8, once.
void TestPath::solvedTilesStayPutThroughTheCelebration()
{
    build(seed_of_set[2]);
    solve(Qt::RightButton);
    QVERIFY(level->timer_animation);
    level->timer_animation->stop(); // ticked by hand from here
    const int last = level->CLICKED_PUZLE;
    const Snapshot solved = snapshot();

    for (int tick_number = 1; tick_number <= 3; ++tick_number) {
        for (int tile : {1, last, 16}) {
            testkit::click(level.get(), level->puzle[tile], Qt::LeftButton);
            testkit::click(level.get(), level->puzle[tile], Qt::RightButton);
        }
        QVERIFY(snapshot() == solved);
        QCOMPARE(level->findChildren<QTimer*>(Qt::FindDirectChildrenOnly).size(), 1);
        QVERIFY(reported->isEmpty());
        tick(level->timer_animation);
    }
    QCOMPARE(reported->size(), 1);
    QCOMPARE(reported->at(0).at(0).toInt(), 8);
    QVERIFY(snapshot() == solved);
}

// The count of the celebration's calls is back at 0 once a game has been reported won, so the
// next game's mouse celebrates its full nine seconds too.
void TestPath::nextGameCountsItsCelebrationFromZero()
{
    for (int game = 0; game < 2; ++game) {
        build(seed_of_set[game]);
        solve();
        QVERIFY(level->timer_animation);
        level->timer_animation->stop();
        tick(level->timer_animation);
        tick(level->timer_animation);
        QVERIFY(reported->isEmpty());
        QVERIFY(level->mouse_victory);
        tick(level->timer_animation);
        QCOMPARE(reported->size(), 1);
    }
}

QTEST_MAIN(TestPath)
#include "tst_path.moc"
