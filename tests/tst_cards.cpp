// The cat's memory cards, played with the mouse through the level's own window: the grid and its
// shuffle, the two hands over one pair, turning two cards, the pause before they are compared, the
// pairs that go and the cards that turn back, and the cats' celebration, alone and through the
// shell.

#include "level_01.h"
#include "level_06.h"
#include "level_07.h"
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

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>

namespace {

const QUrl yes_sound(QStringLiteral("qrc:/resource/sound/yes.mp3"));
const QUrl nea_sound(QStringLiteral("qrc:/resource/sound/nea.wav"));

using testkit::shows_figure;
using testkit::tick;

// The cell in row r and column c at 1920x1080.
QPoint cell(int r, int c)
{
    return QPoint(320 + 161 * c, 54 + 198 * r);
}

QPoint place_of(const QList<int>& entry)
{
    return QPoint(entry[0], entry[1]);
}

// The cells in row order, as the grid is laid out before the shuffle.
QList<QPoint> cells_in_row_order()
{
    QList<QPoint> cells;
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 6; ++c)
            cells.append(cell(r, c));
    }
    return cells;
}

// Where the hub's chain shows the cat at 1920x1080.
const QRect cat_in_chain(1436, 720, 320, 360);

// What a press can change: which faces and backs show, the two cards up, the card being compared,
// the pairs found, the hands and the pending comparison.
struct Cards
{
    QList<bool> faces;
    QList<bool> backs;
    int open[2];
    int clicked;
    int counter;
    bool hands;
    bool pending;
};

// What a press that turns nothing is made on.
enum class Target
{
    Background,
    Back,
    FaceUp,
    Cat
};

} // namespace

Q_DECLARE_METATYPE(Target)
Q_DECLARE_METATYPE(Qt::MouseButton)

class TestCards : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void gridAtFullHd();
    void shuffleFollowsTheDraws_data();
    void shuffleFollowsTheDraws();
    void handsSlideOverOnePair();
    void winByMouseReportsLevelSevenOnce();
    void pressesThatTurnNothing_data();
    void pressesThatTurnNothing();
    void pressesDuringThePauseTurnNothing();
    void onlyTheTwoCardsOfAPictureMatch_data();
    void onlyTheTwoCardsOfAPictureMatch();
    void foundPairsLeaveTheirCellsEmpty();
    void backAndResumeKeepTheCardsAndTheWinAddsTheCat();

private:
    void build(bool shown = true, unsigned seed = 7);
    void hold_hands();
    void press(const QWidget* target, Qt::MouseButton button = Qt::LeftButton);
    void turn(int n);
    void compare_now();
    void find_pair(int i);
    Cards state() const;
    void expect(const Cards& before) const;
    void expect_face_down(int n) const;
    void finish_celebration();

    QPointer<Level_06> level;
    std::unique_ptr<Level_06> owned; // a level made by the test, not by the shell
    std::unique_ptr<MainWindow> shell;
    bool reported = false; // the level made by the test has reported its win
};

// The celebration counts its calls for the whole run: one that a test began is taken to its end,
// so that the next one counts from 0 again.
void TestCards::cleanup()
{
    finish_celebration();
    if (level)
        testkit::let_sound_load(level->sound);
    owned.reset();
    shell.reset();
}

void TestCards::finish_celebration()
{
    if (!level || level->COUNTER < 15 || reported)
        return;
    testkit::let_sound_load(level->sound);
    // A level of the shell is deleted inside the report of its win, before a spy made now hears it.
    QSignalSpy next(level.data(), &Level_06::next_level);
    for (int call = 0; call < 4 && level && next.isEmpty(); ++call)
        tick(level->timer_victory);
}

// A level as the shell makes it, with the draws of `seed`.
void TestCards::build(bool shown, unsigned seed)
{
    owned = testkit::make_level<Level_06>(seed);
    level = owned.get();
    reported = false;
    connect(level, &Level_06::next_level, this, [this] { reported = true; });
    if (!shown)
        return;
    level->showFullScreen();
    QVERIFY(QTest::qWaitForWindowExposed(level));
    hold_hands();
}

// The hands glide on their own clocks, which run whenever a test's mouse spins the event loop; held
// still, they cannot slide under a press that was aimed past them.
void TestCards::hold_hands()
{
    for (PicObject* hand : level->hand)
        hand->timer_move->stop();
}

// A press as the child makes it, where `target` shows and nothing lies over it.
void TestCards::press(const QWidget* target, Qt::MouseButton button)
{
    const QPoint at = testkit::grip(target);
    QVERIFY2(at.x() >= 0, "the target is covered all over");
    testkit::click(level, at, button);
}

// A left press on the back of card n.
void TestCards::turn(int n)
{
    press(level->inv_card[n]);
}

// The pause after the second card, cut short: the clock is stopped and handed its one tick.
void TestCards::compare_now()
{
    QVERIFY(level->timer_show->isActive());
    QCOMPARE(level->timer_show->interval(), 700);
    level->timer_show->stop();
    testkit::forget_sound(level->sound); // so that the comparison's sound shows
    tick(level->timer_show);
    QVERIFY(!level->timer_show->isActive());
}

// Turns both cards of picture i and compares them.
void TestCards::find_pair(int i)
{
    turn(i);
    turn(i + 15);
    compare_now();
}

Cards TestCards::state() const
{
    Cards now{{},
              {},
              {level->OPEN_CARD[0], level->OPEN_CARD[1]},
              level->CLICKED_CARD,
              level->COUNTER,
              level->hand[0] != nullptr,
              level->timer_show->isActive()};
    for (int i = 0; i < 30; ++i) {
        now.faces.append(level->card[i] && level->card[i]->isVisibleTo(level));
        now.backs.append(level->inv_card[i]->isVisibleTo(level));
    }
    return now;
}

void TestCards::expect(const Cards& before) const
{
    const Cards now = state();
    QCOMPARE(now.faces, before.faces);
    QCOMPARE(now.backs, before.backs);
    QCOMPARE(now.open[0], before.open[0]);
    QCOMPARE(now.open[1], before.open[1]);
    QCOMPARE(now.clicked, before.clicked);
    QCOMPARE(now.counter, before.counter);
    QCOMPARE(now.hands, before.hands);
    QCOMPARE(now.pending, before.pending);
}

// Card n lies face down in its own cell, where a press reaches its back.
void TestCards::expect_face_down(int n) const
{
    const QPoint home = place_of(level->coordinates_card[n]);
    QVERIFY(level->inv_card[n]->isVisible());
    QVERIFY(level->card[n]->isHidden());
    QCOMPARE(level->inv_card[n]->pos(), home);
    QCOMPARE(level->card[n]->pos(), home);
    QCOMPARE(level->childAt(home + QPoint(68, 90)), level->inv_card[n]);
}

// Thirty backs, 137 x 180, stand in the five rows and six columns; the faces lie hidden in front of
// them, the hands in front of everything; the cat watches from the bottom-right corner.
void TestCards::gridAtFullHd()
{
    build(false);
    std::set<std::pair<int, int>> cells;
    for (int i = 0; i < 30; ++i) {
        const PicObject* face = level->card[i];
        const PicObject* back = level->inv_card[i];
        const QPoint home = place_of(level->coordinates_card[i]);
        QCOMPARE(face->geometry(), QRect(home, QSize(137, 180)));
        QCOMPARE(back->geometry(), QRect(home, QSize(137, 180)));
        QVERIFY(back->isVisibleTo(level));
        QVERIFY(face->isHidden());
        QCOMPARE(back->objectName(), QString::number(i));
        cells.insert({home.x(), home.y()});
    }
    std::set<std::pair<int, int>> grid;
    for (const QPoint& place : cells_in_row_order())
        grid.insert({place.x(), place.y()});
    QCOMPARE(cells, grid);
    QCOMPARE(grid.size(), size_t(30));

    // Card i and card i + 15 show one picture, which no other card shows.
    for (int i = 0; i < 15; ++i) {
        const QImage picture = level->card[i]->pixmap.toImage();
        QVERIFY(!picture.isNull());
        QCOMPARE(level->card[i + 15]->pixmap.toImage(), picture);
        for (int other = i + 1; other < 15; ++other)
            QVERIFY(level->card[other]->pixmap.toImage() != picture);
        QVERIFY(level->inv_card[0]->pixmap.toImage() != picture);
    }

    const QList<QWidget*> stack = level->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    int top_back = 0;
    int bottom_face = int(stack.size());
    for (int i = 0; i < 30; ++i) {
        top_back = std::max(top_back, int(stack.indexOf(level->inv_card[i])));
        bottom_face = std::min(bottom_face, int(stack.indexOf(level->card[i])));
    }
    QVERIFY(bottom_face > top_back);
    for (const PicObject* hand : level->hand) {
        QCOMPARE(hand->size(), QSize(76, 90));
        QVERIFY(hand->isVisibleTo(level));
        for (const PicObject* face : level->card)
            QVERIFY(stack.indexOf(hand) > stack.indexOf(face));
    }

    QCOMPARE(level->cat->geometry(), QRect(1600, 540, 320, 540));
    QVERIFY(level->cat->isVisibleTo(level));
    QVERIFY(level->anime_cat_1->isHidden());
    QVERIFY(level->anime_cat_2->isHidden());
    QVERIFY(!level->timer_show->isActive());
    QVERIFY(!level->timer_victory->isActive());
    QCOMPARE(level->CLICKED_CARD, 100);
    QCOMPARE(level->OPEN_CARD[0], 100);
    QCOMPARE(level->OPEN_CARD[1], 100);
    QCOMPARE(level->COUNTER, 0);
}

void TestCards::shuffleFollowsTheDraws_data()
{
    QTest::addColumn<unsigned>("seed");
    for (unsigned seed : {1u, 2u, 7u, 2024u, 99999u})
        QTest::addRow("seed %u", seed) << seed;
}

// Each cell in turn swaps with one drawn from all thirty; then the pair of the hands is drawn.
// Face and back of a card always share the cell it drew.
void TestCards::shuffleFollowsTheDraws()
{
    QFETCH(unsigned, seed);
    build(false, seed);
    std::srand(seed);
    QList<QPoint> cells = cells_in_row_order();
    for (int i = 0; i < 30; ++i)
        cells.swapItemsAt(i, std::rand() % 30);
    const int help_card = std::rand() % 15;
    for (int i = 0; i < 30; ++i) {
        QCOMPARE(place_of(level->coordinates_card[i]), cells[i]);
        QCOMPARE(level->inv_card[i]->pos(), cells[i]);
        QCOMPARE(level->card[i]->pos(), cells[i]);
    }
    QCOMPARE(level->HELP_CARD, help_card);
}

// Each hand slides down H/7 from the middle of one card of the pair, a quarter of the way in from
// its left edge, 10 px every 40 ms; when the second arrives both start over.
void TestCards::handsSlideOverOnePair()
{
    build(false); // not shown: only the ticks below move the hands
    const int pair[2] = {level->HELP_CARD, level->HELP_CARD + 15};
    QPoint start[2];
    for (int k = 0; k < 2; ++k) {
        start[k] = level->card[pair[k]]->pos() + QPoint(137 / 4, 180 / 2);
        QCOMPARE(level->hand[k]->pos(), start[k]);
        QCOMPARE(level->hand[k]->timer_move->interval(), 40);
        QVERIFY(level->hand[k]->timer_move->isActive());
    }
    for (int round = 0; round < 2; ++round) {
        for (int k = 0; k < 2; ++k) {
            PicObject* hand = level->hand[k];
            tick(hand->timer_move);
            QCOMPARE(hand->pos(), start[k] + QPoint(0, 10));
            if (k == 0) {
                QVERIFY(testkit::tick_until_arrival(hand, 20));
                QCOMPARE(hand->pos(), start[k] + QPoint(0, 160)); // 154 px, in steps of 10
            }
        }
        // The second hand's arrival sends both back to the middle of their cards.
        QVERIFY(testkit::tick_until_arrival(level->hand[1], 20));
        for (int k = 0; k < 2; ++k) {
            QCOMPARE(level->hand[k]->pos(), start[k]);
            QVERIFY(level->hand[k]->timer_move->isActive());
        }
    }
}

// Two levels, one after the other, are won by mouse: each pair vanishes with the confirming sound,
// the fifteenth starts the celebration at once, and the fourth call of the celebration, 9 s on,
// reports level 7 once. The second level needs its four calls too: the count is back at 0.
void TestCards::winByMouseReportsLevelSevenOnce()
{
    const testkit::RealMedia real_media; // the player's state once the celebration ends
    for (unsigned seed : {3u, 11u}) {
        build(true, seed);
        QSignalSpy next(level.data(), &Level_06::next_level);
        for (int i = 0; i < 15; ++i) {
            find_pair(i);
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(level->COUNTER, i + 1);
            QVERIFY(!level->card[i] && !level->card[i + 15]);
            QCOMPARE(level->button_back->isVisible(), i < 14);
        }
        // The last pair: its sound, the dancing cats and the celebration's clock, all at once.
        for (PicObject* dance : {level->anime_cat_1, level->anime_cat_2}) {
            QVERIFY(dance->isVisible());
            QCOMPARE(dance->size(), QSize(320, 360));
            QCOMPARE(dance->movie->state(), QMovie::Running);
        }
        QCOMPARE(level->anime_cat_1->pos(), QPoint(320, 720));
        QCOMPARE(level->anime_cat_2->pos(), QPoint(960, 720));
        QVERIFY(level->timer_victory->isActive());
        QCOMPARE(level->timer_victory->interval(), 3000);
        level->timer_victory->stop(); // from here only the test's ticks move the celebration
        QTRY_COMPARE(testkit::asked(level->sound), yes_sound);
        testkit::let_sound_load(level->sound);

        for (int call = 2; call <= 4; ++call) {
            QVERIFY(next.isEmpty());
            tick(level->timer_victory);
            QVERIFY(level->button_back->isHidden());
        }
        QCOMPARE(next.count(), 1);
        QCOMPARE(next.first().first().toInt(), 7);
        QCOMPARE(level->sound->playbackState(), QMediaPlayer::StoppedState);
        owned.reset(); // reported: nothing is left for the cleanup to finish
    }
}

void TestCards::pressesThatTurnNothing_data()
{
    QTest::addColumn<Target>("target");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("hands_go");

    QTest::newRow("the background") << Target::Background << Qt::LeftButton << true;
    QTest::newRow("the right button on a back") << Target::Back << Qt::RightButton << true;
    QTest::newRow("the middle button on a back") << Target::Back << Qt::MiddleButton << true;
    QTest::newRow("the cat") << Target::Cat << Qt::LeftButton << false;
    // Turning the card took the hands away already.
    QTest::newRow("a face that is up") << Target::FaceUp << Qt::LeftButton << false;
}

// None of these turns a card. A press that reaches the level takes the hands away for good; the
// cat and a face up keep their presses, so the hands stay.
void TestCards::pressesThatTurnNothing()
{
    QFETCH(Target, target);
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, hands_go);
    build();
    const int first = level->HELP_CARD == 0 ? 1 : 0; // a card the hands do not point at
    if (target == Target::FaceUp) {
        turn(first);
        QCOMPARE(level->OPEN_CARD[0], first);
    }
    Cards expected = state();
    expected.hands = expected.hands && !hands_go;

    const QWidget* pressed = nullptr;
    switch (target) {
    case Target::Background: pressed = level->background; break;
    case Target::Back: pressed = level->inv_card[first]; break;
    case Target::FaceUp: pressed = level->card[first]; break;
    case Target::Cat: pressed = level->cat; break;
    }
    if (target == Target::Background)
        testkit::click(level, testkit::free_point(level->background), button);
    else
        press(pressed, button);
    expect(expected);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(level->hand[1] != nullptr, level->hand[0] != nullptr);

    // Nothing is left half done: a left press on a back turns it as ever.
    const int next_card = target == Target::FaceUp ? first + 15 : first;
    turn(next_card);
    QVERIFY(level->card[next_card]->isVisible());
}

// While two cards wait to be compared no press turns a third, and a press on one of the two faces
// changes nothing either; after the comparison the next press turns a card again.
void TestCards::pressesDuringThePauseTurnNothing()
{
    build();
    turn(2);
    turn(5);
    QVERIFY(level->timer_show->isActive());
    level->timer_show->stop(); // the pause lasts as long as the test needs
    QCOMPARE(level->CLICKED_CARD, 5);
    const Cards pending = state();

    press(level->inv_card[17]); // the partner of card 2
    press(level->inv_card[9]);
    press(level->inv_card[9], Qt::RightButton);
    press(level->card[2]);
    testkit::click(level, testkit::free_point(level->background));
    expect(pending);
    if (QTest::currentTestFailed())
        return;

    level->timer_show->start(700);
    compare_now();
    QCOMPARE(level->CLICKED_CARD, 100);
    turn(9);
    QCOMPARE(level->OPEN_CARD[0], 9);
    QVERIFY(level->card[9]->isVisible());
}

void TestCards::onlyTheTwoCardsOfAPictureMatch_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<bool>("match");

    QTest::newRow("a pair, the lower card first") << 3 << 18 << true;
    QTest::newRow("a pair, the higher card first") << 18 << 3 << true;
    QTest::newRow("the first pair") << 15 << 0 << true;
    QTest::newRow("the last pair") << 14 << 29 << true;
    QTest::newRow("neighbours") << 3 << 4 << false;
    QTest::newRow("fourteen apart") << 1 << 15 << false;
    QTest::newRow("sixteen apart") << 19 << 3 << false;
    QTest::newRow("the first card and the last") << 0 << 29 << false;
    QTest::newRow("two of the second half") << 16 << 17 << false;
}

// Two cards match when they show one picture, whichever is turned first: they go with the
// confirming sound. Any other two turn face down again in their own cells with the refusing sound.
void TestCards::onlyTheTwoCardsOfAPictureMatch()
{
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(bool, match);
    build();
    turn(first);
    QCOMPARE(level->OPEN_CARD[0], first);
    QCOMPARE(level->OPEN_CARD[1], 100);
    QCOMPARE(level->CLICKED_CARD, 100);
    QVERIFY(level->card[first]->isVisible());
    QVERIFY(level->inv_card[first]->isHidden());
    turn(second);
    QCOMPARE(level->OPEN_CARD[1], second);
    QCOMPARE(level->CLICKED_CARD, second);
    QVERIFY(level->card[second]->isVisible());
    compare_now();
    if (QTest::currentTestFailed())
        return;

    QCOMPARE(level->OPEN_CARD[0], 100);
    QCOMPARE(level->OPEN_CARD[1], 100);
    QCOMPARE(level->CLICKED_CARD, 100);
    QCOMPARE(level->COUNTER, match ? 1 : 0);
    for (int n : {first, second}) {
        if (match) {
            QVERIFY(!level->card[n]);
            QVERIFY(level->inv_card[n]->isHidden());
        } else {
            expect_face_down(n);
        }
    }
    QTRY_COMPARE(testkit::asked(level->sound), match ? yes_sound : nea_sound);
}

// A found pair leaves two holes in the grid: a press there reaches only the background, and the
// rest of the game goes on around them.
void TestCards::foundPairsLeaveTheirCellsEmpty()
{
    build();
    find_pair(6);
    const QPoint holes[2] = {place_of(level->coordinates_card[6]),
                             place_of(level->coordinates_card[21])};
    Cards after = state();
    for (const QPoint& hole : holes) {
        const QPoint middle = hole + QPoint(68, 90);
        QCOMPARE(level->childAt(middle), level->background);
        testkit::click(level, middle);
        expect(after);
    }
    find_pair(7);
    QCOMPARE(level->COUNTER, 2);
    for (const QPoint& hole : holes)
        QCOMPARE(level->childAt(hole + QPoint(68, 90)), level->background);
}

// Left through the back button with two cards waiting to be compared, the level is only hidden:
// its clock runs on, and when the hub's next button brings it back it shows the same cards. Its
// win then takes it away, the cat joins the hub's chain and the next button opens level 7.
void TestCards::backAndResumeKeepTheCardsAndTheWinAddsTheCat()
{
    shell = std::make_unique<MainWindow>(nullptr);
    QVERIFY(testkit::open_level_through_shell(shell.get(), 6));
    level = testkit::find_top_level<Level_06>();
    QVERIFY(level);
    QVERIFY(QTest::qWaitForWindowExposed(level));
    Level_01* hub = testkit::find_top_level<Level_01>();
    QVERIFY(!shows_figure(hub, cat_in_chain));

    find_pair(4);
    turn(0);
    turn(8);
    QVERIFY(level->timer_show->isActive());
    const QList<QList<int>> cells = level->coordinates_card;

    testkit::click(level, level->button_back);
    QVERIFY(!level->isVisible());
    QVERIFY(hub->isVisible());
    QVERIFY(level->timer_show->isActive());
    compare_now(); // the pause ends while the child is away
    if (QTest::currentTestFailed())
        return;

    testkit::click(hub, hub->button_next);
    QCOMPARE(testkit::find_top_level<Level_06>(), level.data());
    QVERIFY(level->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(level));
    QCOMPARE(level->coordinates_card, cells);
    QCOMPARE(level->COUNTER, 1);
    QVERIFY(!level->card[4] && !level->card[19]);
    expect_face_down(0);
    expect_face_down(8);

    for (int i = 0; i < 15; ++i) {
        if (level->card[i])
            find_pair(i);
    }
    if (QTest::currentTestFailed())
        return;
    level->timer_victory->stop();
    finish_celebration();
    QVERIFY(level.isNull());
    QVERIFY(!testkit::find_top_level<Level_06>());
    QVERIFY(hub->isVisible());
    QVERIFY(shows_figure(hub, cat_in_chain));
    testkit::click(hub, hub->button_next);
    QVERIFY(testkit::find_top_level<Level_07>());
}

QTEST_MAIN(TestCards)
#include "tst_cards.moc"
