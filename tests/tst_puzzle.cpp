// The dog's picture puzzle: the grid, the tray and the picture the dog thinks of; the pieces
// dragged by mouse through the level's own window, snapping within half a cell of their own cell
// or gliding back to the tray; the hand that shows the first move; the win, whose bark and run
// repeat every 3 seconds, alone and through the shell; and the pictures themselves, whose nine
// pieces must each look like no other.

#include "level_01.h"
#include "level_05.h"
#include "level_06.h"
#include "mainwindow.h"
#include "picobject.h"
#include "testkit.h"

#include <QImage>
#include <QMediaPlayer>
#include <QMovie>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <cstdlib>
#include <memory>
#include <set>
#include <utility>

namespace {

const QUrl yes_sound(QStringLiteral("qrc:/resource/sound/yes.mp3"));
const QUrl nea_sound(QStringLiteral("qrc:/resource/sound/nea.wav"));
const QUrl bark_sound(QStringLiteral("qrc:/resource/sound/lay.mp3"));

using testkit::tick;
using testkit::tick_until_arrival;

// At 1920x1080 cells and pieces are 213x216, the grid's top-left cell lies at (48, 180).
const QSize piece_size(213, 216);
const QPoint half_piece(106, 108);

QPoint cell_corner(int i)
{
    return QPoint(48 + (i % 3) * 213, 180 + (i / 3) * 216);
}

// The tray slots before they are shuffled: a row below the grid (0, 1, 2, 3 and 8 at its far
// end), a column right of the grid climbing from slot 3 (4, 5, 6), and 7 beside its foot.
const QList<QPoint> unshuffled_slots = {{48, 838},  {282, 838}, {516, 838}, {750, 838}, {750, 612},
                                        {750, 386}, {750, 160}, {984, 612}, {984, 838}};

// What a press that takes no piece up is made on.
enum class Target
{
    Background,
    Cell,
    Dog,
    Bubble,
    PieceWithRightButton
};

// The pieces of set `nabor`, as the game shows them: scaled to a cell, opaque.
QList<QImage> shown_pieces(int nabor)
{
    QList<QImage> pieces;
    for (int i = 0; i < 9; ++i) {
        const QImage piece(QStringLiteral(":/resource/lev_05/0%1-%2.png").arg(i + 1).arg(nabor));
        pieces.append(piece.scaled(piece_size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                          .convertToFormat(QImage::Format_RGB32));
    }
    return pieces;
}

// The mean absolute difference of two pictures of one size, per colour channel, from 0 (alike)
// to 255 (black against white).
double mean_difference(const QImage& a, const QImage& b)
{
    qint64 sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            sum += std::abs(qRed(p[x]) - qRed(q[x])) + std::abs(qGreen(p[x]) - qGreen(q[x]))
                   + std::abs(qBlue(p[x]) - qBlue(q[x]));
    }
    return double(sum) / (double(a.width()) * a.height() * 3);
}

bool fully_opaque(const QImage& picture)
{
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) != 255)
                return false;
        }
    }
    return true;
}

} // namespace

Q_DECLARE_METATYPE(Target)

class TestPuzzle : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void sceneStandsWhereTheYardIsPainted();
    void setIsDrawnFirstThenTheWholeSlotsAreShuffled();
    void everySetShowsItsOwnPictures();
    void handShowsTheFirstMoveUntilAPieceIsPressed();
    void handWalksTheColumnWhenPieceZeroLiesBelowItsCell();
    void pieceSnapsWithinHalfACell_data();
    void pieceSnapsWithinHalfACell();
    void pieceOnAnotherCellGoesBack();
    void placedPieceTakenAwayNoLongerCounts();
    void pieceTakenWhileGlidingBackFollowsOnlyThePointer();
    void pressesThatTakeNoPieceStillCheckThePicture_data();
    void pressesThatTakeNoPieceStillCheckThePicture();
    void wholePictureWinsWithTheBarkAndThreeRuns();
    void eachWinNeedsItsOwnThreeRepeats();
    void piecesStayDraggableDuringTheWin();
    void backDuringTheWinStillEndsTheLevel_data();
    void backDuringTheWinStillEndsTheLevel();
    void backAndResumeKeepThePieces();
    void piecesOfOneSetLookApart_data();
    void piecesOfOneSetLookApart();
    void firstThreeSetsAreOpaque();

private:
    void build(unsigned seed = 7);
    void drop_at(int piece, QPoint corner);
    void place(int piece);
    void put_in_place_but(int left_out);
    void refused(int piece, QPoint corner);
    QPoint slot(int piece) const;
    QList<QPoint> piece_places() const;
    QTimer* stop_victory_clock();
    Level_05* open_through_the_shell();
    static int set_of(unsigned seed);
    static unsigned seed_putting_piece_zero_at(QPoint place);
    static void finish_win(Level_05* puzzle);

    std::unique_ptr<Level_05> owned;
    Level_05* level = nullptr; // the puzzle under test, owned here or by the shell
    std::unique_ptr<MainWindow> shell;
};

// The win's repeat counter lives for the whole run: a win that a test began is taken to its end,
// so that the next one counts from 0 again.
void TestPuzzle::cleanup()
{
    finish_win(level);
    if (level)
        testkit::let_sound_load(level->sound);
    level = nullptr;
    owned.reset();
    shell.reset();
}

void TestPuzzle::finish_win(Level_05* puzzle)
{
    if (!puzzle || !puzzle->timer_victory)
        return;
    testkit::let_sound_load(puzzle->sound);
    const QPointer<Level_05> alive = puzzle;
    QSignalSpy next(puzzle, &Level_05::next_level);
    for (int i = 0; i < 3 && alive && next.isEmpty(); ++i)
        tick(puzzle->timer_victory);
}

// A puzzle as the shell makes it, with the draws of `seed`, shown.
void TestPuzzle::build(unsigned seed)
{
    owned = testkit::make_level<Level_05>(seed);
    level = owned.get();
    level->showFullScreen();
    QVERIFY(QTest::qWaitForWindowExposed(level));
}

// The set that the draws of `seed` give: the first draw of the level.
int TestPuzzle::set_of(unsigned seed)
{
    std::srand(seed);
    return std::rand() % 6;
}

// The first seed whose draws put piece 0 into the tray slot at `place`: after the set, the nine
// swaps of the slots.
unsigned TestPuzzle::seed_putting_piece_zero_at(QPoint place)
{
    for (unsigned seed = 1; seed < 1000; ++seed) {
        std::srand(seed);
        std::rand(); // the set
        QList<QPoint> tray = unshuffled_slots;
        for (int i = 0; i < 9; ++i)
            tray.swapItemsAt(i, std::rand() % 9);
        if (tray[0] == place)
            return seed;
    }
    return 0;
}

QPoint TestPuzzle::slot(int piece) const
{
    const QList<int> place = level->coordinates_pazl[piece];
    return QPoint(place[0], place[1]);
}

QList<QPoint> TestPuzzle::piece_places() const
{
    QList<QPoint> places;
    for (const PicObject* piece : level->pazl)
        places.append(piece->pos());
    return places;
}

// Drags the piece by mouse and lets it go where its top-left corner, which hangs half a piece up
// and to the left of the pointer, is at `corner`.
void TestPuzzle::drop_at(int piece, QPoint corner)
{
    // The drop's sound replaces it without holding the game. Let load first: the hand glides on
    // meanwhile, and may come to lie over a point found before.
    testkit::let_sound_load(level->sound);
    const QPoint from = testkit::grip(level->pazl[piece]);
    QVERIFY2(from.x() >= 0, qPrintable(QStringLiteral("piece %1 is covered").arg(piece)));
    testkit::drag(level, from, corner + half_piece);
}

void TestPuzzle::place(int piece)
{
    drop_at(piece, cell_corner(piece));
    QCOMPARE(level->pazl[piece]->pos(), cell_corner(piece));
}

// Every piece but one in its cell, set there without any input.
void TestPuzzle::put_in_place_but(int left_out)
{
    for (int i = 0; i < 9; ++i) {
        if (i != left_out)
            level->pazl[i]->move(cell_corner(i));
    }
}

// Drops the piece at `corner` and sees it refused: the wrong sound, and a glide from where it
// hangs back to exactly its slot.
void TestPuzzle::refused(int piece, QPoint corner)
{
    PicObject* sprite = level->pazl[piece];
    QList<QPoint> steps;
    const QMetaObject::Connection watch = connect(
        sprite, &PicObject::changing_xy, this, [sprite, &steps] { steps.append(sprite->pos()); });
    drop_at(piece, corner);
    QCOMPARE(level->ACTIVE_PAZL, 100);
    QCOMPARE(sprite->timer_move->interval(), 1);
    QTRY_COMPARE(testkit::asked(level->sound), nea_sound);
    QVERIFY(!sprite->timer_move->isActive() || tick_until_arrival(sprite, 500));
    disconnect(watch);
    QCOMPARE(sprite->pos(), slot(piece));
    // It glides from where it hung (on its line, whose y is cut to whole pixels), 10 px along x a
    // step.
    QVERIFY(steps.size() >= 2);
    QCOMPARE(steps[0].x(), corner.x());
    QVERIFY(std::abs(steps[0].y() - corner.y()) <= 1);
    QCOMPARE(std::abs(steps[1].x() - steps[0].x()), 10);
}

// The win's repeat clock, checked as the win starts it and then stopped, so that only the
// test's ticks move the win on.
QTimer* TestPuzzle::stop_victory_clock()
{
    QTimer* clock = level->timer_victory;
    if (!clock)
        return nullptr;
    if (!clock->isActive() || clock->interval() != 3000 || clock->parent())
        return nullptr;
    clock->stop();
    return clock;
}

// From the start screen to the puzzle as the shell does it, the wins before it stood in for; the
// puzzle becomes the one under test, though the shell owns it.
Level_05* TestPuzzle::open_through_the_shell()
{
    shell = std::make_unique<MainWindow>(nullptr);
    level = qobject_cast<Level_05*>(testkit::open_level_through_shell(shell.get(), 5));
    return level;
}

void TestPuzzle::sceneStandsWhereTheYardIsPainted()
{
    build();
    QCOMPARE(level->dog->geometry(), QRect(1200, 405, 480, 594));
    QCOMPARE(level->mysl->geometry(), QRect(1440, 9, 480, 432));
    QCOMPARE(level->pic_mysl->parentWidget(), level->mysl);
    QCOMPARE(level->pic_mysl->geometry(), QRect(160, 86, 174, 180));
    QVERIFY(level->dog->isVisible());
    QVERIFY(level->pic_mysl->isVisible());

    QCOMPARE(level->coordinates_panel.size(), 9);
    std::set<std::pair<int, int>> places_in_tray;
    for (int i = 0; i < 9; ++i) {
        const QList<int> corner = level->coordinates_panel[i];
        QCOMPARE(QPoint(corner[0], corner[1]), cell_corner(i));
        QCOMPARE(level->panel[i]->geometry(), QRect(cell_corner(i), piece_size));
        QVERIFY(level->panel[i]->isVisible());
        QCOMPARE(level->pazl[i]->objectName(), QString::number(i));
        QCOMPARE(level->pazl[i]->geometry(), QRect(slot(i), piece_size));
        QVERIFY(level->pazl[i]->isVisible());
        places_in_tray.insert({slot(i).x(), slot(i).y()});
    }
    std::set<std::pair<int, int>> expected;
    for (const QPoint& place : unshuffled_slots)
        expected.insert({place.x(), place.y()});
    QCOMPARE(places_in_tray, expected);
    QCOMPARE(level->ACTIVE_PAZL, 100);
    QVERIFY(!level->timer_victory);
    QVERIFY(!level->dog_victory);

    // The tray and the grid lie side by side on the screen, clear of the dog and of each other.
    for (const QPoint& place : unshuffled_slots) {
        const QRect tray(place, piece_size);
        QVERIFY(!tray.intersects(QRect(cell_corner(0), QSize(3 * 213, 3 * 216))));
        QVERIFY(!tray.intersects(level->dog->geometry()));
        QVERIFY(QRect(0, 0, 1920, 1080).contains(tray));
    }

    // The pieces lie above the grid, the hand above the pieces.
    const QList<QWidget*> stack = level->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (int i = 0; i < 9; ++i) {
        QVERIFY(stack.indexOf(level->pazl[i]) > stack.indexOf(level->panel[8]));
        QVERIFY(stack.indexOf(level->hand) > stack.indexOf(level->pazl[i]));
    }
}

// The draws come in this order: the set, then the nine swaps of the tray's slots, each
// with a draw from the whole range; a swap moves a whole (x, y) pair.
void TestPuzzle::setIsDrawnFirstThenTheWholeSlotsAreShuffled()
{
    for (unsigned seed : {1u, 2u, 3u, 99u}) {
        build(seed);
        std::srand(seed);
        std::rand(); // the set
        QList<QPoint> places_in_tray = unshuffled_slots;
        for (int i = 0; i < 9; ++i)
            places_in_tray.swapItemsAt(i, std::rand() % 9);
        for (int i = 0; i < 9; ++i)
            QCOMPARE(slot(i), places_in_tray[i]);
    }
}

// Each of the six sets can be drawn; the bubble shows its whole picture and the pieces its
// nine parts, piece i the part of cell i.
void TestPuzzle::everySetShowsItsOwnPictures()
{
    std::set<int> seen;
    for (unsigned seed = 1; seed < 200 && seen.size() < 6; ++seed) {
        const int nabor = set_of(seed);
        if (seen.count(nabor))
            continue;
        seen.insert(nabor);
        owned = testkit::make_level<Level_05>(seed);
        level = owned.get();
        const QImage whole(QStringLiteral(":/resource/lev_05/00-%1.png").arg(nabor));
        QVERIFY(!whole.isNull());
        QCOMPARE(level->pic_mysl->pixmap.toImage().convertToFormat(QImage::Format_ARGB32),
                 whole.convertToFormat(QImage::Format_ARGB32));
        for (int i = 0; i < 9; ++i) {
            const QImage piece(
                QStringLiteral(":/resource/lev_05/0%1-%2.png").arg(i + 1).arg(nabor));
            QVERIFY(!piece.isNull());
            QCOMPARE(level->pazl[i]->pixmap.toImage().convertToFormat(QImage::Format_ARGB32),
                     piece.convertToFormat(QImage::Format_ARGB32));
        }
    }
    QCOMPARE(seen.size(), size_t(6));
}

// The hand, its fingertip at its top-left corner, glides from the middle of piece 0 to the
// middle of cell 0, 1 px of x every 5 ms, and starts again on arrival; the first press on a
// piece takes it away.
void TestPuzzle::handShowsTheFirstMoveUntilAPieceIsPressed()
{
    const unsigned seed = seed_putting_piece_zero_at(QPoint(750, 160)); // up and to the right
    QVERIFY(seed);
    build(seed);
    QPointer<PicObject> hand = level->hand;
    QCOMPARE(hand->size(), QSize(76, 90));
    QVERIFY(hand->isVisible());
    QCOMPARE(hand->timer_move->interval(), 5);
    const QPoint from = QPoint(750, 160) + half_piece;
    const QPoint to = cell_corner(0) + half_piece;
    QPoint last;
    QObject watch; // the watch ends with `hand` and `last`: the hand glides on after this test
    connect(hand, &PicObject::changing_xy, &watch, [&hand, &last] { last = hand->pos(); });
    QVERIFY(tick_until_arrival(hand, 2000)); // the round under way, which may have begun
    for (int round = 0; round < 2; ++round) {
        tick(hand->timer_move);
        QCOMPARE(hand->pos(), from);
        QVERIFY(tick_until_arrival(hand, 2000));
        QCOMPARE(last.x(), to.x() + 1); // the line glide stops one step short
        QVERIFY(std::abs(last.y() - to.y()) <= 1);
    }

    testkit::click(level, testkit::grip(level->pazl[4]), Qt::LeftButton);
    QVERIFY(hand.isNull());
    QVERIFY(!level->hand);
}

// With piece 0 in the slot right below its cell, the hand walks straight up the column and still
// arrives, and starts again.
void TestPuzzle::handWalksTheColumnWhenPieceZeroLiesBelowItsCell()
{
    const unsigned seed = seed_putting_piece_zero_at(QPoint(48, 838));
    QVERIFY(seed);
    build(seed);
    PicObject* hand = level->hand;
    QVERIFY(tick_until_arrival(hand, 2000));
    for (int round = 0; round < 2; ++round) {
        tick(hand->timer_move);
        QCOMPARE(hand->pos(), QPoint(154, 838 + 108 - 1));
        QVERIFY(tick_until_arrival(hand, 2000));
        QCOMPARE(hand->pos(), cell_corner(0) + half_piece);
    }
}

void TestPuzzle::pieceSnapsWithinHalfACell_data()
{
    QTest::addColumn<QPoint>("offset"); // of the released corner from the cell's corner
    QTest::addColumn<bool>("snaps");
    QTest::newRow("half a cell left") << QPoint(-106, 0) << true;
    QTest::newRow("a pixel more left") << QPoint(-107, 0) << false;
    QTest::newRow("half a cell right") << QPoint(106, 0) << true;
    QTest::newRow("a pixel more right") << QPoint(107, 0) << false;
    QTest::newRow("half a cell up") << QPoint(0, -108) << true;
    QTest::newRow("a pixel more up") << QPoint(0, -109) << false;
    QTest::newRow("half a cell down") << QPoint(0, 108) << true;
    QTest::newRow("a pixel more down") << QPoint(0, 109) << false;
    QTest::newRow("the top-left corner of the range") << QPoint(-106, -108) << true;
    QTest::newRow("the bottom-right corner of the range") << QPoint(106, 108) << true;
    QTest::newRow("right and a pixel too low") << QPoint(106, 109) << false;
}

// The middle piece, released with its corner near its cell's corner: within half a cell along
// both axes, the bounds included, it is set exactly into the cell with the confirming sound;
// beyond, it glides back to its slot with the refusing sound.
void TestPuzzle::pieceSnapsWithinHalfACell()
{
    QFETCH(QPoint, offset);
    QFETCH(bool, snaps);
    build();
    const QPoint corner = cell_corner(4) + offset;
    if (snaps) {
        drop_at(4, corner);
        QCOMPARE(level->pazl[4]->pos(), cell_corner(4));
        QVERIFY(!level->pazl[4]->timer_move->isActive());
        QTRY_COMPARE(testkit::asked(level->sound), yes_sound);
    } else {
        refused(4, corner);
    }
    QCOMPARE(level->ACTIVE_PAZL, 100);
}

// There is no wrong cell, only a piece's own one: a piece let go right on another cell goes back.
void TestPuzzle::pieceOnAnotherCellGoesBack()
{
    build();
    refused(2, cell_corner(0));
    refused(0, cell_corner(1));
    place(1);
    QCOMPARE(level->pazl[0]->pos(), slot(0));
    QCOMPARE(level->pazl[2]->pos(), slot(2));
}

// A piece in its cell can be taken up again; let go away from its cell it glides back to the
// tray, and the picture is not whole until it is put back.
void TestPuzzle::placedPieceTakenAwayNoLongerCounts()
{
    build();
    place(3);
    refused(3, QPoint(1000, 300));
    put_in_place_but(3);
    testkit::click(level, testkit::free_point(level->background)); // looks at the picture again
    QVERIFY(!level->timer_victory);
    place(3);
    QVERIFY(level->timer_victory);
}

void TestPuzzle::pieceTakenWhileGlidingBackFollowsOnlyThePointer()
{
    build();
    PicObject* piece = level->pazl[5];
    drop_at(5, QPoint(1000, 200));
    QVERIFY(piece->timer_move->isActive());
    for (int i = 0; i < 20; ++i)
        tick(piece->timer_move); // on its way back, away from the pointer

    QWindow* window = level->windowHandle();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, testkit::grip(piece));
    QCOMPARE(level->ACTIVE_PAZL, 5);
    QVERIFY(!piece->timer_move->isActive());
    const QPoint pointer(1100, 500);
    QTest::mouseMove(window, pointer);
    QCOMPARE(piece->pos(), pointer - half_piece);
    QTest::qWait(50);
    QCOMPARE(piece->pos(), pointer - half_piece);
    const QPoint onto = cell_corner(5) + half_piece;
    QTest::mouseMove(window, onto);
    testkit::let_sound_load(level->sound);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, onto);
    QCOMPARE(piece->pos(), cell_corner(5));
    QTest::qWait(50);
    QCOMPARE(piece->pos(), cell_corner(5)); // no glide left over carries it off
}

void TestPuzzle::pressesThatTakeNoPieceStillCheckThePicture_data()
{
    QTest::addColumn<Target>("target");
    QTest::addColumn<bool>("hand_goes");
    QTest::newRow("the bare yard") << Target::Background << true;
    QTest::newRow("an empty cell") << Target::Cell << false;
    QTest::newRow("the dog") << Target::Dog << false;
    QTest::newRow("the bubble") << Target::Bubble << false;
    QTest::newRow("a piece, with the right button") << Target::PieceWithRightButton << true;
}

// A drag from any of these moves no piece. With the last piece put into its cell while the
// button is down, the release finds the picture whole, and the win begins.
void TestPuzzle::pressesThatTakeNoPieceStillCheckThePicture()
{
    QFETCH(Target, target);
    QFETCH(bool, hand_goes);
    build();
    PicObject* hand = level->hand;
    hand->stop_move(); // held still, so that the press finds it where it was looked for
    put_in_place_but(8);
    QWidget* pressed = nullptr;
    switch (target) {
    case Target::Background: pressed = level->background; break;
    case Target::Cell: pressed = level->panel[8]; break;
    case Target::Dog: pressed = level->dog; break;
    case Target::Bubble: pressed = level->mysl; break;
    case Target::PieceWithRightButton: pressed = level->pazl[8]; break;
    }
    const QPoint from = target == Target::Background ? testkit::free_point(level->background)
                                                     : testkit::grip(pressed);
    QVERIFY(from.x() >= 0);
    const Qt::MouseButton button =
        target == Target::PieceWithRightButton ? Qt::RightButton : Qt::LeftButton;
    const QPointer<PicObject> hand_alive = hand;
    const QList<QPoint> before = piece_places();
    QWindow* window = level->windowHandle();

    QTest::mouseMove(window, from);
    QTest::mousePress(window, button, Qt::NoModifier, from);
    QCOMPARE(level->ACTIVE_PAZL, 100);
    QCOMPARE(hand_alive.isNull(), hand_goes);
    for (const QPoint& pointer : {QPoint(900, 300), QPoint(400, 500)})
        QTest::mouseMove(window, pointer);
    QCOMPARE(piece_places(), before);
    QVERIFY(!level->timer_victory);
    level->pazl[8]->move(cell_corner(8));
    QTest::mouseRelease(window, button, Qt::NoModifier, QPoint(400, 500));

    QVERIFY(level->timer_victory);
    QCOMPARE(level->ACTIVE_PAZL, 100);
    QTRY_COMPARE(testkit::asked(level->sound), bark_sound);
}

// All nine placed by mouse: the last piece's confirming sound gives way at once to the bark, the
// running dog crosses the bottom of the yard, one pixel a millisecond, and the bark and the run
// come again on each of the three repeats, 3 seconds apart. The bubble and the back button go at
// the first; the third stops the sound and reports level 6, once.
void TestPuzzle::wholePictureWinsWithTheBarkAndThreeRuns()
{
    const testkit::RealMedia real_media; // what the player itself is given, and its state
    build();
    for (int i = 0; i < 8 && !QTest::currentTestFailed(); ++i)
        place(i);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!level->timer_victory);
    testkit::let_sound_load(level->sound);
    level->sound->setSource(QUrl()); // so that any sound given to the player shows
    QSignalSpy sources(level->sound, &QMediaPlayer::sourceChanged);
    place(8);
    if (QTest::currentTestFailed())
        return;
    PicObject* runner = level->dog_victory;
    QVERIFY(runner);
    QCOMPARE(runner->timer_move->interval(), 1);
    runner->timer_move->stop(); // from here on only the test's ticks move the dog
    QTimer* clock = stop_victory_clock();
    QVERIFY(clock);
    QCOMPARE(runner->size(), QSize(240, 180));
    QCOMPARE(runner->y(), 900);
    QVERIFY(runner->x() > 1920); // just beyond the right edge, on its way in
    QVERIFY(runner->isVisible());
    QVERIFY(runner->movie);
    QCOMPARE(runner->movie->fileName(), QStringLiteral(":/resource/lev_05/dog1.gif"));
    QTRY_COMPARE(testkit::asked(level->sound), bark_sound);
    QCOMPARE(sources.count(), 1); // the confirming sound was never given to the player
    QVERIFY(level->mysl->isVisible());
    QVERIFY(level->button_back->isVisible());

    testkit::let_sound_load(level->sound);
    QSignalSpy next(level, &Level_05::next_level);
    for (int repeat = 1; repeat <= 3; ++repeat) {
        for (int i = 0; i < 500; ++i)
            tick(runner->timer_move); // partway across when the next run begins
        tick(clock);
        QVERIFY(level->mysl->isHidden());
        QVERIFY(level->button_back->isHidden());
        QCOMPARE(testkit::asked(level->sound), bark_sound);
        QCOMPARE(next.count(), repeat == 3 ? 1 : 0);
        // The run begins again from the right edge, at its own speed.
        tick(runner->timer_move);
        QCOMPARE(runner->pos(), QPoint(2159, 900));
        tick(runner->timer_move);
        QCOMPARE(runner->pos(), QPoint(2158, 900));
    }
    QCOMPARE(next.first().first().toInt(), 6);
    QCOMPARE(level->sound->playbackState(), QMediaPlayer::StoppedState);
}

// The repeats are counted for the whole run, and the count is back at 0 once a win is over: a
// second puzzle's win needs its three repeats too.
void TestPuzzle::eachWinNeedsItsOwnThreeRepeats()
{
    for (int puzzle = 0; puzzle < 2; ++puzzle) {
        build(11 + puzzle);
        put_in_place_but(0);
        place(0);
        QTimer* clock = stop_victory_clock();
        QVERIFY(clock);
        testkit::let_sound_load(level->sound);
        QTRY_COMPARE(testkit::asked(level->sound), bark_sound);
        testkit::let_sound_load(level->sound);
        QSignalSpy next(level, &Level_05::next_level);
        tick(clock);
        tick(clock);
        QVERIFY(next.isEmpty());
        tick(clock);
        QCOMPARE(next.count(), 1);
        testkit::let_sound_load(level->sound);
        owned.reset();
        level = nullptr;
    }
}

// While the dog runs, the pieces can still be taken up and put down, and a release that leaves
// the picture whole does not begin the win again.
void TestPuzzle::piecesStayDraggableDuringTheWin()
{
    build();
    put_in_place_but(6);
    place(6);
    QTimer* clock = stop_victory_clock();
    QVERIFY(clock);
    const PicObject* runner = level->dog_victory;
    const qsizetype sprites = level->findChildren<PicObject*>().size();

    refused(6, QPoint(1000, 250));
    place(6);
    place(2); // taken from its cell and put back
    QCOMPARE(level->timer_victory, clock);
    QCOMPARE(level->dog_victory, runner);
    QCOMPARE(level->findChildren<PicObject*>().size(), sprites); // no second running dog
    QTRY_COMPARE(testkit::asked(level->sound), yes_sound);

    testkit::let_sound_load(level->sound);
    QSignalSpy next(level, &Level_05::next_level);
    for (int i = 0; i < 3; ++i)
        tick(clock);
    QCOMPARE(next.count(), 1);
}

// The back button still shows during the first 3 seconds of the win. Pressed then, it hides the
// level, but the win goes on: at the third repeat the level reports level 6, the shell deletes
// it, and the hub's next button opens level 6. The child may have gone on from the hub to the
// start screen by then; the hub that comes with the dog takes its place.
void TestPuzzle::backDuringTheWinStillEndsTheLevel_data()
{
    QTest::addColumn<bool>("on_to_start");
    QTest::newRow("waiting on the hub") << false;
    QTest::newRow("gone on to the start screen") << true;
}

void TestPuzzle::backDuringTheWinStillEndsTheLevel()
{
    QFETCH(bool, on_to_start);
    QPointer<Level_05> puzzle = open_through_the_shell();
    QVERIFY(puzzle);
    auto* hub = testkit::find_top_level<Level_01>();
    put_in_place_but(8);
    place(8);
    QTimer* clock = level->timer_victory;
    QVERIFY(clock);
    QVERIFY(clock->isActive());

    testkit::click(puzzle, puzzle->button_back);
    QVERIFY(!puzzle->isVisible());
    QVERIFY(hub->isVisible());
    QVERIFY(clock->isActive()); // the win goes on unseen
    clock->stop();
    if (on_to_start) {
        testkit::click(hub, hub->button_back);
        QVERIFY(shell->isVisible());
        QVERIFY(!hub->isVisible());
    }

    // The shell deletes the puzzle inside its report, before a spy made here would hear of it:
    // that the hub's next button opens level 6 shows what was reported.
    testkit::let_sound_load(puzzle->sound);
    tick(clock);
    tick(clock);
    QVERIFY(puzzle);
    QVERIFY(!testkit::find_top_level<Level_06>());
    tick(clock); // the shell deletes the puzzle, and the clock with it
    QVERIFY(puzzle.isNull());
    level = nullptr;
    QVERIFY(hub->isVisible());
    QVERIFY(!shell->isVisible());
    testkit::click(hub, hub->button_next);
    QVERIFY(testkit::find_top_level<Level_06>());
}

// Left through the back button halfway and opened again, the puzzle is the one it was: its
// pieces where they were left, the hand still gone.
void TestPuzzle::backAndResumeKeepThePieces()
{
    QPointer<Level_05> puzzle = open_through_the_shell();
    QVERIFY(puzzle);
    auto* hub = testkit::find_top_level<Level_01>();
    place(4);
    place(0);
    refused(7, QPoint(1000, 300));
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!level->hand);
    const QList<QPoint> places = piece_places();
    const QList<QList<int>> places_in_tray = level->coordinates_pazl;

    testkit::click(puzzle, puzzle->button_back);
    QVERIFY(!puzzle->isVisible());
    QVERIFY(hub->isVisible());
    testkit::click(hub, hub->button_next);
    QCOMPARE(testkit::find_top_level<Level_05>(), puzzle.data());
    QVERIFY(puzzle->isVisible());
    QCOMPARE(piece_places(), places);
    QCOMPARE(level->coordinates_pazl, places_in_tray);
    QVERIFY(!level->hand);
    place(7);
}

void TestPuzzle::piecesOfOneSetLookApart_data()
{
    QTest::addColumn<int>("nabor");
    for (int nabor = 0; nabor < 6; ++nabor)
        QTest::addRow("set %d", nabor) << nabor;
}

// A child tells the pieces apart by what they show: two that look alike could go into each
// other's cells and leave a picture that looks whole while the game waits on. Every pair of
// pieces of a set, as big as the game shows them, must differ by at least 40 of 255 per colour
// channel on average. Pieces of one plain sky or one bare bed of soil, with at most a small thing
// of their own, differ by 11 to 26; with a big thing of its own in every piece, the closest pair
// of the six sets (the turnip's leaves and the grandfather's head in set 1, both against the sky)
// differs by 42.9.
void TestPuzzle::piecesOfOneSetLookApart()
{
    QFETCH(int, nabor);
    constexpr double least_difference = 40;
    const QList<QImage> pieces = shown_pieces(nabor);
    for (int i = 0; i < 9; ++i) {
        for (int j = i + 1; j < 9; ++j) {
            const double difference = mean_difference(pieces[i], pieces[j]);
            QVERIFY2(difference >= least_difference,
                     qPrintable(QStringLiteral("pieces %1 and %2 differ by only %3")
                                    .arg(i + 1)
                                    .arg(j + 1)
                                    .arg(difference, 0, 'f', 1)));
        }
    }
}

// The first three pictures are painted edge to edge, and so are their pieces.
void TestPuzzle::firstThreeSetsAreOpaque()
{
    for (int nabor = 0; nabor < 3; ++nabor) {
        for (int i = 0; i < 10; ++i) {
            const QString path = QStringLiteral(":/resource/lev_05/0%1-%2.png").arg(i).arg(nabor);
            const QImage picture(path);
            QVERIFY2(!picture.isNull(), qPrintable(path));
            QVERIFY2(fully_opaque(picture), qPrintable(path));
        }
    }
}

QTEST_MAIN(TestPuzzle)
#include "tst_puzzle.moc"
