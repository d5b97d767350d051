// The granddaughter's portrait: the scene at 1920x1080, the two shuffles, the pencils dragged by
// mouse through the level's own window onto the drop places of the portrait, the hand, the win
// with its confetti, alone and through the shell; and the portrait's pictures, whose coloured
// regions must lie under those drop places.

#include "level_01.h"
#include "level_04.h"
#include "level_05.h"
#include "mainwindow.h"
#include "picobject.h"
#include "testkit.h"

#include <QImage>
#include <QLabel>
#include <QMap>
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

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

const QUrl yes_sound(QStringLiteral("qrc:/resource/sound/yes.mp3"));
const QUrl nea_sound(QStringLiteral("qrc:/resource/sound/nea.wav"));
const QUrl ura_sound(QStringLiteral("qrc:/resource/sound/ura.mp3"));

using testkit::finish_glide;
using testkit::forget_sound;
using testkit::let_sound_load;
using testkit::stack_place;
using testkit::tick;
using testkit::tick_until_arrival;

// The seven regions, in the order of their index, with their pictures under :/resource/lev_04/ and
// the size of their thought at 1920x1080.
struct Region
{
    const char* name;
    const char* pencil;
    const char* thought;
    QSize thought_size;
    const char* layer;
};

const std::array<Region, 7> regions = {{
    {"headscarf", "karandash-2", "platok", {128, 135}, "vn-01"},
    {"face", "karandash-1", "lico", {96, 108}, "vn-00"},
    {"hair", "karandash-3", "volosy", {96, 72}, "vn-03"},
    {"basket", "karandash-5", "korzina", {76, 90}, "vn-05"},
    {"mushroom", "karandash-4", "grib", {76, 90}, "vn-04"},
    {"dress", "karandash-6", "platie", {128, 135}, "vn-06"},
    {"boots", "karandash-7", "sapogi", {128, 54}, "vn-07"},
}};

QString picture(const char* name, const char* extension = "png")
{
    return QStringLiteral(":/resource/lev_04/%1.%2")
        .arg(QLatin1String(name), QLatin1String(extension));
}

// Where a release of a region's pencil colours the region at 1920x1080, in window coordinates,
// every edge included (the rectangles' right and bottom are their last columns and rows). The
// headscarf has three places.
struct Place
{
    int region;
    const char* name;
    QRect rect;
};

const std::array<Place, 9> places = {{
    {0, "headscarf, left flap", QRect(QPoint(1080, 420), QPoint(1107, 468))},
    {0, "headscarf, right flap", QRect(QPoint(1200, 420), QPoint(1234, 468))},
    {0, "headscarf, top", QRect(QPoint(1097, 373), QPoint(1200, 405))},
    {1, "face", QRect(QPoint(1107, 442), QPoint(1200, 504))},
    {2, "hair", QRect(QPoint(1107, 405), QPoint(1200, 432))},
    {3, "basket", QRect(QPoint(1040, 502), QPoint(1120, 564))},
    {4, "mushroom", QRect(QPoint(1200, 486), QPoint(1256, 504))},
    {5, "dress", QRect(QPoint(1072, 519), QPoint(1256, 675))},
    {6, "boots", QRect(QPoint(1120, 694), QPoint(1219, 720))},
}};

// The first place of each region, whose middle belongs to no other region's place.
QPoint middle_of(int region)
{
    for (const Place& place : places) {
        if (place.region == region)
            return place.rect.center();
    }
    return QPoint(-1, -1);
}

// The four corners of a place, each with a point a pixel beyond one of its two edges: together
// the four cross all four edges.
struct Corner
{
    const char* name;
    QPoint (*at)(const QRect&);
    QPoint (*beyond)(const QRect&);
};

const std::array<Corner, 4> corners = {{
    {"top left corner", [](const QRect& r) { return r.topLeft(); },
     [](const QRect& r) { return r.topLeft() - QPoint(1, 0); }},
    {"top right corner", [](const QRect& r) { return r.topRight(); },
     [](const QRect& r) { return r.topRight() - QPoint(0, 1); }},
    {"bottom right corner", [](const QRect& r) { return r.bottomRight(); },
     [](const QRect& r) { return r.bottomRight() + QPoint(1, 0); }},
    {"bottom left corner", [](const QRect& r) { return r.bottomLeft(); },
     [](const QRect& r) { return r.bottomLeft() + QPoint(0, 1); }},
}};

// The pencil slots in the tray at 1920x1080: the tray is 640 x 83 at (384, 54).
QPoint slot(int i)
{
    return QPoint(384 + 42 + 91 * i, 54 + 10);
}

// What a level's initial() draws after std::srand(seed): the pencils' order in the tray, then the
// order of the wishes, every swap of both with a partner drawn from the whole list.
struct Draws
{
    QList<int> pencils = {0, 1, 2, 3, 4, 5, 6};
    QList<int> wishes = {0, 1, 2, 3, 4, 5, 6};
};

Draws draws_of(unsigned seed)
{
    Draws draws;
    std::srand(seed);
    for (int i = 0; i < 7; ++i)
        draws.pencils.swapItemsAt(i, std::rand() % 7);
    for (int i = 0; i < 7; ++i)
        draws.wishes.swapItemsAt(i, std::rand() % 7);
    return draws;
}

// The place in the hub's chain where the granddaughter stands at 1920x1080.
const QRect granddaughter_in_chain(872, 540, 384, 540);

// The parts of the portrait picture (u across, v down, 0..1) where a region must lie, as the
// pictures are drawn to them; a margin of 0.01 inside each range takes up their rounding.
struct Fractions
{
    int region;
    const char* name;
    double u0, u1, v0, v1;
    bool contains(double u, double v) const { return u0 <= u && u <= u1 && v0 <= v && v <= v1; }
};

const std::array<Fractions, 9> portrait_places = {{
    {0, "headscarf, left flap", 0.20, 0.31, 0.06, 0.19},
    {0, "headscarf, right flap", 0.64, 0.77, 0.06, 0.19},
    {0, "headscarf, top", 0.27, 0.64, 0.00, 0.02},
    {2, "hair", 0.31, 0.64, 0.02, 0.09},
    {1, "face", 0.31, 0.64, 0.12, 0.29},
    {3, "basket", 0.06, 0.35, 0.29, 0.46},
    {4, "mushroom", 0.64, 0.85, 0.24, 0.29},
    {5, "dress", 0.18, 0.85, 0.33, 0.77},
    {6, "boots", 0.35, 0.71, 0.82, 0.89},
}};
constexpr double fraction_margin = 0.01;

QImage layer_image(int region)
{
    return QImage(picture(regions[region].layer)).convertToFormat(QImage::Format_ARGB32);
}

std::array<QImage, 7> colour_layers()
{
    std::array<QImage, 7> layers;
    for (int k = 0; k < 7; ++k)
        layers[k] = layer_image(k);
    return layers;
}

// The colour that covers most of a picture's opaque pixels.
QRgb main_colour(const QImage& image)
{
    QHash<QRgb, int> counts;
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            if (qAlpha(line[x]) == 255)
                ++counts[line[x] | 0xff000000u];
        }
    }
    QRgb best = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    }
    return best;
}

double rgb_distance(QRgb a, QRgb b)
{
    const int dr = qRed(a) - qRed(b);
    const int dg = qGreen(a) - qGreen(b);
    const int db = qBlue(a) - qBlue(b);
    return std::sqrt(double(dr * dr + dg * dg + db * db));
}

// What a press that takes up no pencil is made on.
enum class Target
{
    Background,
    Canvas,
    Portrait,
    Granddaughter,
    Bubble,
    Wish,
    Tray,
    Ladybird,
    Fly,
    Butterfly
};

} // namespace

Q_DECLARE_METATYPE(Target)

class TestPortrait : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void sceneStandsInItsPlaces();
    void regionsHaveTheirPictures();
    void shufflesDrawThePencilsThenTheWishes_data();
    void shufflesDrawThePencilsThenTheWishes();
    void pencilHangsFromThePointerByItsLeftEdge();
    void winColoursAllSevenAndReportsLevelFiveAfterNineSeconds();
    void winThroughTheShellAddsTheGranddaughter();
    void refusedDropsSendThePencilBackHome_data();
    void refusedDropsSendThePencilBackHome();
    void dropPlacesCountWithTheirEdges_data();
    void dropPlacesCountWithTheirEdges();
    void rightButtonTakesNoPencil();
    void pressesOffThePencilsMoveNothing_data();
    void pressesOffThePencilsMoveNothing();
    void handWalksUnderTheFirstWishUntilTheFirstPress();
    void pencilPickedUpOnItsWayBackFollowsOnlyThePointer();
    void everyPencilLandsWhereItWasPickedUp();
    void releaseWithNoPencilLeavesThePencilsFreeToTake();
    void afterTheWinPressesAndReleasesChangeNothing();
    void leftForTheHubAndResumedAsItWas();

    void colourLayersCoverTheirDropPlaces_data();
    void colourLayersCoverTheirDropPlaces();
    void colourLayersHoldOnlyTheirRegion();
    void outlineHoldsOnlyTheLines();
    void pencilsShowTheColoursOfTheirRegions_data();
    void pencilsShowTheColoursOfTheirRegions();
    void pencilColoursAreEasyToTellApart();

private:
    void build(unsigned seed = 1);
    static void drop(Level_04* level, PicObject* pen, QPoint at);
    static void colour_next(Level_04* level);
    static void advance_to(Level_04* level, int step);
    static QList<int> visible_layers(const Level_04* level);
    static QList<int> visible_thoughts(const Level_04* level);
    static QList<QRect> pencil_geometries(const Level_04* level);
    static QPoint target_point(const Level_04* level, Target target);
    static QList<QRect> sprite_geometries(const Level_04* level);
    Level_04* open_portrait_through_the_shell();

    std::array<unsigned, 7> seed_wishing_first = {}; // a seed whose first wish is region k
    std::unique_ptr<Level_04> level;
    std::unique_ptr<MainWindow> shell;
};

void TestPortrait::initTestCase()
{
    for (int k = 0; k < 7; ++k) {
        for (unsigned candidate = 1; candidate < 10000 && seed_wishing_first[k] == 0; ++candidate) {
            if (draws_of(candidate).wishes[0] == k)
                seed_wishing_first[k] = candidate;
        }
        QVERIFY(seed_wishing_first[k] != 0);
    }
}

void TestPortrait::cleanup()
{
    testkit::let_every_sound_load();
    level.reset();
    shell.reset();
}

// A portrait as the shell makes it, with the draws of `seed`, shown full screen.
void TestPortrait::build(unsigned seed)
{
    if (level)
        let_sound_load(level->sound);
    level.reset();
    level = testkit::make_level<Level_04>(seed);
    level->showFullScreen();
    QVERIFY(QTest::qWaitForWindowExposed(level.get()));
}

// Drags `pen` by mouse from a point where nothing lies over it and lets go with the pointer at
// `at`.
void TestPortrait::drop(Level_04* level, PicObject* pen, QPoint at)
{
    let_sound_load(level->sound); // the drop's sound replaces it without holding the game
    const QPoint from = testkit::grip(pen);
    QVERIFY2(from.x() >= 0, "the pencil is covered");
    testkit::drag(level, from, at);
}

// The wished pencil let go in the middle of its region's first place: the region is coloured.
void TestPortrait::colour_next(Level_04* level)
{
    const int step = level->STEP;
    const int k = level->value_m[step];
    QPointer<PicObject> pen = level->pens[k];
    QVERIFY(pen);
    drop(level, pen, middle_of(k));
    QCOMPARE(level->STEP, step + 1);
    QVERIFY(pen.isNull());
    QVERIFY(!level->pens[k]);
    QVERIFY(!level->mysl_obj[k]);
    QVERIFY(level->vnuchka_holst[k]->isVisibleTo(level));
    QCOMPARE(level->ACTIVE_PEN, 7);
}

void TestPortrait::advance_to(Level_04* level, int step)
{
    while (level->STEP < step && !QTest::currentTestFailed())
        colour_next(level);
}

QList<int> TestPortrait::visible_layers(const Level_04* level)
{
    QList<int> shown;
    for (int k = 0; k < 8; ++k) {
        if (level->vnuchka_holst[k]->isVisibleTo(level))
            shown.append(k);
    }
    return shown;
}

QList<int> TestPortrait::visible_thoughts(const Level_04* level)
{
    QList<int> shown;
    for (int k = 0; k < 7; ++k) {
        if (level->mysl_obj[k] && level->mysl_obj[k]->isVisibleTo(level))
            shown.append(k);
    }
    return shown;
}

// Where every pencil stands; an empty rectangle for one used up.
QList<QRect> TestPortrait::pencil_geometries(const Level_04* level)
{
    QList<QRect> geometries;
    for (int k = 0; k < 7; ++k)
        geometries.append(level->pens[k] ? level->pens[k]->geometry() : QRect());
    return geometries;
}

QPoint TestPortrait::target_point(const Level_04* level, Target target)
{
    switch (target) {
    case Target::Background: return testkit::free_point(level->background);
    case Target::Canvas: return testkit::grip(level->holst);
    case Target::Portrait: return testkit::grip(level->vnuchka_holst[7]);
    case Target::Granddaughter: return testkit::grip(level->vnuchka);
    case Target::Bubble: return testkit::grip(level->mysl);
    case Target::Wish: return testkit::grip(level->mysl_obj[level->value_m[level->STEP]]);
    case Target::Tray: return testkit::grip(level->container);
    case Target::Ladybird: return testkit::grip(level->guk);
    case Target::Fly: return testkit::grip(level->muh);
    case Target::Butterfly: return testkit::grip(level->bab);
    }
    return QPoint(-1, -1);
}

// Where every sprite that can be seen stands, but the hand, which walks on its own, and the
// stand-in pencil, which shows nothing.
QList<QRect> TestPortrait::sprite_geometries(const Level_04* level)
{
    QList<QRect> geometries;
    const QList<PicObject*> sprites = level->findChildren<PicObject*>();
    for (const PicObject* sprite : sprites) {
        if (sprite != level->hand && sprite != level->pens[7])
            geometries.append(sprite->geometry());
    }
    return geometries;
}

// From the start screen to the portrait as the shell routes a child.
Level_04* TestPortrait::open_portrait_through_the_shell()
{
    shell = std::make_unique<MainWindow>(nullptr);
    return qobject_cast<Level_04*>(testkit::open_level_through_shell(shell.get(), 4));
}

void TestPortrait::sceneStandsInItsPlaces()
{
    build();
    QCOMPARE(level->vnuchka->geometry(), QRect(192, 675, 240, 360));
    QCOMPARE(level->mysl->geometry(), QRect(312, 315, 320, 360));
    QCOMPARE(level->holst->geometry(), QRect(960, 270, 384, 900));
    QCOMPARE(level->container->geometry(), QRect(384, 54, 640, 83));
    for (const QWidget* sprite : {level->vnuchka, level->mysl, level->holst, level->container})
        QVERIFY(sprite->isVisible());

    // The portrait: eight layers on one spot of the canvas, only the lines shown, above the rest.
    for (const PicObject* layer : level->vnuchka_holst) {
        QCOMPARE(layer->parentWidget(), level->holst);
        QCOMPARE(layer->geometry(), QRect(64, 128, 274, 360));
    }
    QCOMPARE(visible_layers(level.get()), QList<int>{7});
    for (int k = 0; k < 7; ++k)
        QVERIFY(stack_place(level->vnuchka_holst[7]) > stack_place(level->vnuchka_holst[k]));

    // Pencil value_p[i] stands in slot i; the slots run along the tray.
    QList<QList<int>> tray;
    for (int i = 0; i < 7; ++i)
        tray.append({slot(i).x(), slot(i).y()});
    QCOMPARE(level->coordinates, tray);
    for (int i = 0; i < 7; ++i) {
        const PicObject* pen = level->pens[level->value_p[i]];
        QCOMPARE(pen->geometry(), QRect(slot(i), QSize(19, 72)));
        QVERIFY(pen->isVisible());
        QVERIFY(stack_place(pen) > stack_place(level->container));
        QVERIFY(stack_place(pen) > stack_place(level->holst));
    }
    // The stand-in pencil shows nothing and lets every press through.
    QVERIFY(level->pens[7]->pixmap.isNull());
    QVERIFY(level->pens[7]->testAttribute(Qt::WA_TransparentForMouseEvents));

    // Only the first wish shows, centred across the bubble with its bottom at the middle.
    QCOMPARE(visible_thoughts(level.get()), QList<int>{level->value_m[0]});
    for (int k = 0; k < 7; ++k) {
        const PicObject* thought = level->mysl_obj[k];
        QCOMPARE(thought->parentWidget(), level->mysl);
        const QSize size = regions[k].thought_size;
        QCOMPARE(thought->geometry(),
                 QRect(QPoint(160 - size.width() / 2, 180 - size.height()), size));
    }

    // The three creatures play from the start, above the canvas and the pencils.
    QCOMPARE(level->guk->geometry(), QRect(1056, 594, 240, 135));
    QCOMPARE(level->muh->geometry(), QRect(1056, 54, 192, 108));
    QCOMPARE(level->bab->geometry(), QRect(576, 432, 480, 270));
    for (const PicObject* creature : {level->guk, level->muh, level->bab}) {
        QVERIFY(creature->isVisible());
        QCOMPARE(creature->movie->state(), QMovie::Running);
        QVERIFY(stack_place(creature) > stack_place(level->pens[7]));
    }
    QCOMPARE(level->guk->movie->fileName(), picture("guk", "gif"));
    QCOMPARE(level->muh->movie->fileName(), picture("muh", "gif"));
    QCOMPARE(level->bab->movie->fileName(), picture("bab", "gif"));

    QVERIFY(level->hand);
    QCOMPARE(level->hand->size(), QSize(76, 90));
    QVERIFY(stack_place(level->hand) > stack_place(level->bab));
    QVERIFY(!level->bubbles);
    QVERIFY(!level->victory_timer);
    QCOMPARE(level->STEP, 0);
    QCOMPARE(level->ACTIVE_PEN, 7);
    QCOMPARE(level->old_x, 0);
    QCOMPARE(level->old_y, 0);
}

// Pencil k, thought k and colour layer k belong to region k; the pencils' files are numbered in
// another order.
void TestPortrait::regionsHaveTheirPictures()
{
    level = testkit::make_level<Level_04>(1);
    const auto same = [](const PicObject* sprite, const QString& file) {
        const QImage drawn = QPixmap(file).toImage();
        return !drawn.isNull() && sprite->pixmap.toImage() == drawn;
    };
    for (int k = 0; k < 7; ++k) {
        QVERIFY2(same(level->pens[k], picture(regions[k].pencil)), regions[k].name);
        QVERIFY2(same(level->mysl_obj[k], picture(regions[k].thought)), regions[k].name);
        QVERIFY2(same(level->vnuchka_holst[k], picture(regions[k].layer)), regions[k].name);
    }
    QVERIFY(same(level->vnuchka_holst[7], picture("vnuchka")));
    QVERIFY(same(level->holst, picture("holst")));
    QVERIFY(same(level->vnuchka, picture("vnuchka-111")));
}

void TestPortrait::shufflesDrawThePencilsThenTheWishes_data()
{
    QTest::addColumn<unsigned>("seed");
    for (unsigned seed : {1u, 2u, 77u, 31337u})
        QTest::addRow("seed %u", seed) << seed;
}

// Two shuffles, each swapping every entry with one drawn from the whole list: first the tray, then
// the wishes. Each holds every region once.
void TestPortrait::shufflesDrawThePencilsThenTheWishes()
{
    QFETCH(unsigned, seed);
    std::unique_ptr<Level_04> portrait = testkit::make_level<Level_04>(seed);
    const Draws draws = draws_of(seed);
    QCOMPARE(portrait->value_p, draws.pencils);
    QCOMPARE(portrait->value_m, draws.wishes);
    for (const QList<int>& order : {portrait->value_p, portrait->value_m}) {
        QList<int> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(sorted, (QList<int>{0, 1, 2, 3, 4, 5, 6}));
    }
}

// Taken up, the pencil hangs with its left edge at the pointer and its middle at the pointer's
// height; its place when it was taken up is kept.
void TestPortrait::pencilHangsFromThePointerByItsLeftEdge()
{
    build();
    PicObject* pen = level->pens[level->value_m[0]];
    const QPoint home = pen->pos();
    QWindow* window = level->windowHandle();
    const QPoint from = testkit::grip(pen);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
    QCOMPARE(level->ACTIVE_PEN, level->value_m[0]);
    QCOMPARE(QPoint(level->old_x, level->old_y), home);
    QCOMPARE(pen->pos(), home); // the press alone does not move it
    for (const QPoint& at : {QPoint(700, 400), QPoint(1500, 900), QPoint(30, 1000)}) {
        QTest::mouseMove(window, at);
        QCOMPARE(pen->pos(), at - QPoint(0, 36));
    }
    let_sound_load(level->sound);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, QPoint(30, 1000));
    QCOMPARE(level->ACTIVE_PEN, 7);
    QVERIFY(finish_glide(pen));
    QCOMPARE(pen->pos(), home);
}

// All seven regions by mouse in the order wished: each right drop colours its region, is heard,
// uses up the pencil and its thought and shows the next wish. After the seventh the bubble and
// the back button go, the cheer plays and confetti covers the whole window above everything; nine
// seconds later level 5 is reported.
void TestPortrait::winColoursAllSevenAndReportsLevelFiveAfterNineSeconds()
{
    build(2);
    for (int step = 0; step < 7; ++step) {
        forget_sound(level->sound);
        colour_next(level.get());
        if (QTest::currentTestFailed())
            return;
        QList<int> coloured = level->value_m.mid(0, step + 1);
        std::sort(coloured.begin(), coloured.end());
        coloured.append(7);
        QCOMPARE(visible_layers(level.get()), coloured);
        if (step < 6) {
            QTRY_COMPARE(testkit::asked(level->sound), yes_sound);
            QCOMPARE(visible_thoughts(level.get()), QList<int>{level->value_m[step + 1]});
            QVERIFY(level->mysl->isVisible());
            QVERIFY(!level->bubbles);
        }
    }
    QCOMPARE(level->STEP, 7);
    QTRY_COMPARE(testkit::asked(level->sound), ura_sound);
    QVERIFY(!level->mysl->isVisible());
    QVERIFY(!level->button_back->isVisible());
    QVERIFY(level->bubbles);
    QCOMPARE(level->bubbles->geometry(), QRect(0, 0, 1920, 1080));
    QVERIFY(level->bubbles->isVisible());
    QCOMPARE(level->bubbles->movie->fileName(), picture("confetti-12", "gif"));
    QCOMPARE(level->bubbles->movie->state(), QMovie::Running);
    const QList<QWidget*> stack = level->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    QCOMPARE(stack.last(), level->bubbles);

    QVERIFY(level->victory_timer);
    QVERIFY(level->victory_timer->isActive());
    QCOMPARE(level->victory_timer->interval(), 9000);
    level->victory_timer->stop(); // from here only the test's ticks move the win on
    QSignalSpy next(level.get(), &Level_04::next_level);
    QTest::qWait(20);
    QVERIFY(next.isEmpty());
    tick(level->victory_timer);
    QCOMPARE(next.count(), 1);
    QCOMPARE(next.first().first().toInt(), 5);
}

// Played by mouse from the hub: once the confetti's nine seconds are over the shell has deleted
// the level, the granddaughter stands in the hub's chain and the hub's next button opens level 5.
void TestPortrait::winThroughTheShellAddsTheGranddaughter()
{
    QPointer<Level_04> portrait = open_portrait_through_the_shell();
    QVERIFY(portrait);
    Level_01* hub = testkit::find_top_level<Level_01>();
    QVERIFY(hub);
    QVERIFY(!hub->isVisible());
    QVERIFY(!testkit::shows_figure(hub, granddaughter_in_chain));
    advance_to(portrait, 7);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(portrait->victory_timer);
    portrait->victory_timer->stop();
    QVERIFY(!testkit::shows_figure(hub, granddaughter_in_chain));

    QTRY_COMPARE(testkit::asked(portrait->sound), ura_sound);
    let_sound_load(portrait->sound); // the shell deletes the level, and its player, in the tick
    tick(portrait->victory_timer);
    QVERIFY(portrait.isNull());
    QVERIFY(!testkit::find_top_level<Level_04>());
    QVERIFY(hub->isVisible());
    QVERIFY(testkit::shows_figure(hub, granddaughter_in_chain));
    testkit::click(hub, hub->button_next);
    QVERIFY(testkit::find_top_level<Level_05>());
    QVERIFY(!testkit::find_top_level<Level_04>());
}

void TestPortrait::refusedDropsSendThePencilBackHome_data()
{
    QTest::addColumn<bool>("wished");   // the wished pencil, or another one
    QTest::addColumn<QString>("where"); // where the pointer lets it go
    QTest::newRow("wished pencil on the floor") << true << "floor";
    QTest::newRow("wished pencil on another region") << true << "other region";
    QTest::newRow("wished pencil a pixel left of its place") << true << "beside its place";
    QTest::newRow("wished pencil back on the tray") << true << "tray";
    QTest::newRow("other pencil on its own region") << false << "own region";
    QTest::newRow("other pencil on the wished region") << false << "wished region";
}

// A refused drop is heard, colours nothing and sends the pencil back: its glide starts where the
// pointer let go and ends exactly where the pencil was taken up.
void TestPortrait::refusedDropsSendThePencilBackHome()
{
    QFETCH(bool, wished);
    QFETCH(QString, where);
    build(3);
    const int w = level->value_m[0];
    const int k = wished ? w : level->value_m[1];
    const int other_region = w == 6 ? 2 : 6; // the boots and the hair have places all their own
    const Place& first = *std::find_if(places.begin(), places.end(),
                                       [w](const Place& place) { return place.region == w; });
    const QMap<QString, QPoint> points = {
        {QStringLiteral("floor"), QPoint(700, 950)},
        {QStringLiteral("other region"), middle_of(other_region)},
        {QStringLiteral("beside its place"),
         QPoint(first.rect.left() - 1, first.rect.center().y())},
        {QStringLiteral("tray"), QPoint(400, 120)},
        {QStringLiteral("own region"), middle_of(k)},
        {QStringLiteral("wished region"), middle_of(w)},
    };
    const QPoint at = points.value(where);
    PicObject* pen = level->pens[k];
    const QPoint home = pen->pos();
    const QList<QRect> others = [this, k] {
        QList<QRect> geometries = pencil_geometries(level.get());
        geometries[k] = QRect();
        return geometries;
    }();

    QPoint first_step(-1, -1);
    QObject watch; // the watch ends with `first_step`: the pen may glide on after this test
    connect(pen, &PicObject::changing_xy, &watch, [pen, &first_step] {
        if (first_step.x() < 0)
            first_step = pen->pos();
    });
    forget_sound(level->sound);
    drop(level.get(), pen, at);
    QCOMPARE(level->STEP, 0);
    QCOMPARE(level->ACTIVE_PEN, 7);
    QCOMPARE(visible_layers(level.get()), QList<int>{7});
    QCOMPARE(visible_thoughts(level.get()), QList<int>{w});
    QTRY_COMPARE(testkit::asked(level->sound), nea_sound);
    QVERIFY(finish_glide(pen));
    QCOMPARE(first_step.x(), at.x());
    QVERIFY(std::abs(first_step.y() - at.y()) <= 1);
    QCOMPARE(pen->pos(), home);
    QList<QRect> now = pencil_geometries(level.get());
    now[k] = QRect();
    QCOMPARE(now, others);
}

void TestPortrait::dropPlacesCountWithTheirEdges_data()
{
    QTest::addColumn<int>("corner");
    for (int c = 0; c < int(corners.size()); ++c)
        QTest::newRow(corners[c].name) << c;
}

// Every place counts up to and with its edges, the headscarf's three places each on their own; a
// pixel beyond an edge does not. Each row tries one corner of every place: the headscarf's places
// each on a portrait of its own that wishes for the headscarf first, and on the first of these the
// other six regions too, as they are wished. Just before a place takes its pencil at the corner,
// the pencil is refused a pixel beyond one of the corner's two edges.
void TestPortrait::dropPlacesCountWithTheirEdges()
{
    QFETCH(int, corner);
    const Corner& c = corners[corner];
    for (int flap = 0; flap < 3; ++flap) {
        build(seed_wishing_first[0]);
        const int regions_to_try = flap == 0 ? 7 : 1;
        for (int step = 0; step < regions_to_try; ++step) {
            const int k = level->value_m[step];
            const QRect place = places[k == 0 ? flap : k + 2].rect;
            QCOMPARE(places[k == 0 ? flap : k + 2].region, k);
            const QString where = QString::fromLatin1(regions[k].name);

            drop(level.get(), level->pens[k], c.beyond(place));
            QVERIFY2(level->STEP == step, qPrintable(where + " took a pencil beyond its edge"));
            QVERIFY(finish_glide(level->pens[k]));

            drop(level.get(), level->pens[k], c.at(place));
            QVERIFY2(level->STEP == step + 1, qPrintable(where + " refused its corner"));
            QVERIFY(level->vnuchka_holst[k]->isVisibleTo(level.get()));
        }
    }
}

// A right press on a pencil takes it up for no longer than the press itself: the pencil stays in
// its slot, the release is refused, and the press still takes the hand away.
void TestPortrait::rightButtonTakesNoPencil()
{
    build();
    const int w = level->value_m[0];
    PicObject* pen = level->pens[w];
    const QPoint home = pen->pos();
    const QPoint from = testkit::grip(pen);
    QWindow* window = level->windowHandle();
    forget_sound(level->sound);
    QTest::mousePress(window, Qt::RightButton, Qt::NoModifier, from);
    QCOMPARE(level->ACTIVE_PEN, 7);
    QVERIFY(!level->hand);
    QTest::mouseMove(window, middle_of(w));
    QCOMPARE(pen->pos(), home);
    QTest::mouseRelease(window, Qt::RightButton, Qt::NoModifier, middle_of(w));
    QCOMPARE(level->STEP, 0);
    QCOMPARE(visible_layers(level.get()), QList<int>{7});
    QTRY_COMPARE(testkit::asked(level->sound), nea_sound);
    QCOMPARE(pen->pos(), home);
    QVERIFY(!pen->timer_move->isActive());
}

void TestPortrait::pressesOffThePencilsMoveNothing_data()
{
    QTest::addColumn<Target>("target");
    QTest::addColumn<bool>("hand_goes"); // the press reaches the level and takes the hand away
    QTest::newRow("bare background") << Target::Background << true;
    QTest::newRow("canvas") << Target::Canvas << false;
    QTest::newRow("portrait") << Target::Portrait << false;
    QTest::newRow("granddaughter") << Target::Granddaughter << false;
    QTest::newRow("thought bubble") << Target::Bubble << false;
    QTest::newRow("the wish in the bubble") << Target::Wish << false;
    QTest::newRow("pencil tray") << Target::Tray << false;
    QTest::newRow("ladybird") << Target::Ladybird << false;
    QTest::newRow("fly") << Target::Fly << false;
    QTest::newRow("butterfly") << Target::Butterfly << false;
}

// A click anywhere but on a pencil is refused on its release and moves nothing that can be seen.
// Only a press on the bare background reaches the level and takes the hand away; every other
// picture keeps its press to itself.
void TestPortrait::pressesOffThePencilsMoveNothing()
{
    QFETCH(Target, target);
    QFETCH(bool, hand_goes);
    build();
    const QList<QRect> before = sprite_geometries(level.get());
    forget_sound(level->sound);
    const QPoint at = target_point(level.get(), target);
    QVERIFY(at.x() >= 0);
    QWindow* window = level->windowHandle();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(bool(level->hand), !hand_goes);
    QTest::mouseMove(window, middle_of(level->value_m[0]));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, middle_of(level->value_m[0]));
    QTRY_COMPARE(testkit::asked(level->sound), nea_sound);
    QVERIFY(finish_glide(level->pens[7]));
    QCOMPARE(sprite_geometries(level.get()), before);
    QCOMPARE(level->STEP, 0);
    QCOMPARE(level->ACTIVE_PEN, 7);
    QCOMPARE(visible_layers(level.get()), QList<int>{7});
    QCOMPARE(bool(level->hand), !hand_goes);
}

// The hand starts at (500, 500) and walks down from just below and left of the first wish's
// pencil, 10 px every 70 ms, from its bottom edge to 54 px lower, starting over on every arrival.
// A press on another picture leaves it; the first press on a pencil takes it away for good.
void TestPortrait::handWalksUnderTheFirstWishUntilTheFirstPress()
{
    level = testkit::make_level<Level_04>(4); // not shown: only the ticks below move the hand
    PicObject* hand = level->hand;
    const PicObject* pen = level->pens[level->value_m[0]];
    const int x = pen->x() - 19;
    const int top = pen->y() + 72;
    QCOMPARE(hand->pos(), QPoint(500, 500));
    QVERIFY(hand->isVisibleTo(level.get()));
    QCOMPARE(hand->timer_move->interval(), 70);
    QList<QPoint> walk;
    QObject watch; // the watch ends with `walk`: the hand glides on after this test
    connect(hand, &PicObject::changing_xy, &watch, [hand, &walk] { walk.append(hand->pos()); });
    for (int round = 0; round < 2; ++round) {
        walk.clear();
        QVERIFY(tick_until_arrival(hand, 20));
        QCOMPARE(walk, (QList<QPoint>{{x, top + 10},
                                      {x, top + 20},
                                      {x, top + 30},
                                      {x, top + 40},
                                      {x, top + 50},
                                      {x, top + 60}}));
    }

    level->showFullScreen();
    QVERIFY(QTest::qWaitForWindowExposed(level.get()));
    testkit::click(level.get(), testkit::grip(level->vnuchka));
    QVERIFY(level->hand);
    // Another pencil than the wished one, taken up and refused: the hand is gone all the same.
    PicObject* other = level->pens[level->value_m[3]];
    drop(level.get(), other, QPoint(700, 950));
    QVERIFY(!level->hand);
    QVERIFY(finish_glide(other));
    colour_next(level.get());
    const QList<PicObject*> sprites = level->findChildren<PicObject*>();
    for (const PicObject* sprite : sprites)
        QVERIFY(sprite->pixmap.toImage() != QPixmap(":/resource/lev_01/ruka.png").toImage());
}

// Pressed again on its way back, a pencil stops and follows only the pointer; refused once more,
// it goes back to its place in the tray, not to the point in the air where it was caught.
void TestPortrait::pencilPickedUpOnItsWayBackFollowsOnlyThePointer()
{
    build();
    PicObject* pen = level->pens[level->value_m[2]];
    const QPoint home = pen->pos();
    drop(level.get(), pen, QPoint(1700, 950));
    QVERIFY(pen->timer_move->isActive());
    for (int i = 0; i < 200; ++i)
        tick(pen->timer_move);

    QWindow* window = level->windowHandle();
    const QPoint from = testkit::grip(pen);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
    QVERIFY(!pen->timer_move->isActive());
    QVERIFY(pen->pos() != home);
    QCOMPARE(QPoint(level->old_x, level->old_y), home);
    const QPoint pointer(1400, 800);
    QTest::mouseMove(window, pointer);
    QCOMPARE(pen->pos(), pointer - QPoint(0, 36));
    QTest::qWait(50);
    QCOMPARE(pen->pos(), pointer - QPoint(0, 36));
    let_sound_load(level->sound);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, pointer);
    QVERIFY(finish_glide(pen));
    QCOMPARE(pen->pos(), home);
}

// A second pencil taken up while the first still glides back leaves the first its own way home.
void TestPortrait::everyPencilLandsWhereItWasPickedUp()
{
    build();
    PicObject* first = level->pens[level->value_m[1]];
    PicObject* second = level->pens[level->value_m[2]];
    const QPoint first_home = first->pos();
    const QPoint second_home = second->pos();
    drop(level.get(), first, QPoint(1800, 1000));
    QVERIFY(first->timer_move->isActive());
    drop(level.get(), second, QPoint(100, 1000));
    QCOMPARE(QPoint(level->old_x, level->old_y), second_home);
    QVERIFY(finish_glide(first));
    QVERIFY(finish_glide(second));
    QCOMPARE(first->pos(), first_home);
    QCOMPARE(second->pos(), second_home);
}

// A release with no pencil taken up sends the unseen stand-in to where the last pencil was taken
// up, right over that pencil; the pencil can still be taken up there, even by its very top.
void TestPortrait::releaseWithNoPencilLeavesThePencilsFreeToTake()
{
    build();
    const int k = level->value_m[1];
    PicObject* pen = level->pens[k];
    drop(level.get(), pen, QPoint(700, 950));
    QVERIFY(finish_glide(pen));
    testkit::click(level.get(), testkit::free_point(level->background));
    QVERIFY(finish_glide(level->pens[7]));
    QVERIFY(level->pens[7]->geometry().intersects(pen->geometry()));

    const QPoint top = pen->pos() + QPoint(9, 3);
    QCOMPARE(level->childAt(top), pen);
    QWindow* window = level->windowHandle();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, top);
    QCOMPARE(level->ACTIVE_PEN, k);
    QTest::mouseMove(window, QPoint(600, 600));
    QCOMPARE(pen->pos(), QPoint(600, 564));
    let_sound_load(level->sound);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, QPoint(600, 600));
    QVERIFY(finish_glide(pen));
}

// Once the portrait is whole, nothing the child does is heard or changes anything.
void TestPortrait::afterTheWinPressesAndReleasesChangeNothing()
{
    build(5);
    advance_to(level.get(), 7);
    if (QTest::currentTestFailed())
        return;
    level->victory_timer->stop();
    QTRY_COMPARE(testkit::asked(level->sound), ura_sound);
    forget_sound(level->sound);
    const QList<QRect> before = sprite_geometries(level.get());

    // The confetti covers the whole window: every press lands on it.
    QWindow* window = level->windowHandle();
    QCOMPARE(level->childAt(QPoint(700, 950)), level->bubbles);
    testkit::click(level.get(), QPoint(700, 950));
    testkit::drag(level.get(), QPoint(1200, 500), QPoint(1150, 470));
    QTest::mousePress(window, Qt::RightButton, Qt::NoModifier, QPoint(1150, 470));
    QTest::mouseRelease(window, Qt::RightButton, Qt::NoModifier, QPoint(1150, 470));
    QTest::qWait(20);
    QCOMPARE(testkit::asked(level->sound), QUrl());
    QCOMPARE(level->STEP, 7);
    QCOMPARE(visible_layers(level.get()), (QList<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    QCOMPARE(sprite_geometries(level.get()), before);
    QCOMPARE(level->victory_timer->interval(), 9000);
}

// Left through the back button halfway and opened again from the hub, the portrait is the same:
// its coloured regions, its wish, its remaining pencils where they stood, and no hand; and the
// task goes on from there.
void TestPortrait::leftForTheHubAndResumedAsItWas()
{
    QPointer<Level_04> portrait = open_portrait_through_the_shell();
    QVERIFY(portrait);
    Level_01* hub = testkit::find_top_level<Level_01>();
    advance_to(portrait, 2);
    if (QTest::currentTestFailed())
        return;
    const QList<int> pencils = portrait->value_p;
    const QList<int> wishes = portrait->value_m;
    const QList<int> layers = visible_layers(portrait);
    const QList<int> thoughts = visible_thoughts(portrait);
    const QList<QRect> geometries = pencil_geometries(portrait);

    testkit::click(portrait, portrait->button_back);
    QVERIFY(portrait);
    QVERIFY(!portrait->isVisible());
    QVERIFY(hub->isVisible());
    testkit::click(hub, hub->button_next);
    QCOMPARE(testkit::find_top_level<Level_04>(), portrait.data());
    QVERIFY(portrait->isVisible());
    QVERIFY(portrait->isFullScreen());
    QVERIFY(!hub->isVisible());
    QCOMPARE(portrait->STEP, 2);
    QCOMPARE(portrait->value_p, pencils);
    QCOMPARE(portrait->value_m, wishes);
    QCOMPARE(visible_layers(portrait), layers);
    QCOMPARE(visible_thoughts(portrait), thoughts);
    QCOMPARE(pencil_geometries(portrait), geometries);
    QVERIFY(!portrait->hand);
    QCOMPARE(portrait->guk->movie->state(), QMovie::Running);
    advance_to(portrait, 3);
}

void TestPortrait::colourLayersCoverTheirDropPlaces_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(portrait_places.size()); ++i)
        QTest::newRow(portrait_places[i].name) << i;
}

// Wherever the pencil of a region counts, the portrait shows that region: its colour layer is
// opaque there and every other colour layer clear. Where two regions' places overlap, either may
// lie.
void TestPortrait::colourLayersCoverTheirDropPlaces()
{
    QFETCH(int, index);
    const Fractions& place = portrait_places[index];
    const std::array<QImage, 7> layers = colour_layers();
    const int width = layers[0].width();
    const int height = layers[0].height();
    QCOMPARE(layers[0].size(), QSize(736, 950));
    int checked = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double u = (x + 0.5) / width;
            const double v = (y + 0.5) / height;
            if (u < place.u0 + fraction_margin || u > place.u1 - fraction_margin
                || v < place.v0 + fraction_margin || v > place.v1 - fraction_margin)
                continue;
            const bool shared = std::any_of(
                portrait_places.begin(), portrait_places.end(), [&](const Fractions& other) {
                    return other.region != place.region && other.contains(u, v);
                });
            if (shared)
                continue;
            ++checked;
            for (int k = 0; k < 7; ++k) {
                const int alpha = qAlpha(layers[k].pixel(x, y));
                const bool right = k == place.region ? alpha >= 250 : alpha == 0;
                if (!right)
                    QFAIL(qPrintable(QStringLiteral("%1 has alpha %2 at (%3, %4)")
                                         .arg(QLatin1String(regions[k].layer))
                                         .arg(alpha)
                                         .arg(x)
                                         .arg(y)));
            }
        }
    }
    QVERIFY(checked > 200);
}

// Each colour layer shows its own region only: no two layers cover one pixel, and each is clear
// along the whole edge of the picture, so none of them is a whole portrait.
void TestPortrait::colourLayersHoldOnlyTheirRegion()
{
    const std::array<QImage, 7> layers = colour_layers();
    const int width = layers[0].width();
    const int height = layers[0].height();
    int twice = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int covering = 0;
            for (const QImage& layer : layers) {
                if (qAlpha(layer.pixel(x, y)) > 160)
                    ++covering;
            }
            if (covering > 1)
                ++twice;
            const bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
            for (int k = 0; edge && k < 7; ++k)
                QCOMPARE(qAlpha(layers[k].pixel(x, y)), 0);
        }
    }
    QCOMPARE(twice, 0);
}

// The outline is the dark lines and the light in the eyes, on clear paper, so coloured regions
// show through it wherever they lie: every pixel it covers is the lines' brown, the eyes' light,
// or, where the two meet, a blend of them.
void TestPortrait::outlineHoldsOnlyTheLines()
{
    const QImage lines = QImage(picture("vnuchka")).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(lines.size(), QSize(736, 950));
    const QColor brown(0x4a, 0x2f, 0x1d);
    const QColor light(0xff, 0xfa, 0xf0);
    int opaque = 0;
    for (int y = 0; y < lines.height(); ++y) {
        for (int x = 0; x < lines.width(); ++x) {
            const QColor pixel = lines.pixelColor(x, y);
            if (pixel.alpha() < 255)
                continue;
            ++opaque;
            const double t = double(pixel.red() - brown.red()) / (light.red() - brown.red());
            const auto off = [t](int value, int from, int to) {
                return std::abs(value - (from + t * (to - from)));
            };
            QVERIFY2(off(pixel.green(), brown.green(), light.green()) <= 3
                         && off(pixel.blue(), brown.blue(), light.blue()) <= 3,
                     qPrintable(QStringLiteral("%1 at (%2, %3)").arg(pixel.name()).arg(x).arg(y)));
        }
    }
    QVERIFY(opaque < lines.width() * lines.height() / 8);
}

void TestPortrait::pencilsShowTheColoursOfTheirRegions_data()
{
    QTest::addColumn<int>("k");
    for (int k = 0; k < 7; ++k)
        QTest::newRow(regions[k].name) << k;
}

// A pencil's body is painted the very colour that covers most of its region's layer and most of
// its thought picture.
void TestPortrait::pencilsShowTheColoursOfTheirRegions()
{
    QFETCH(int, k);
    const QImage pencil = QImage(picture(regions[k].pencil)).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(pencil.size(), QSize(116, 572));
    const QRgb body = pencil.pixel(58, 220); // the middle face of the painted body
    QCOMPARE(main_colour(layer_image(k)), body);
    QCOMPARE(main_colour(QImage(picture(regions[k].thought))), body);
}

// However small the pencils stand in the tray, no two of their colours are near each other.
void TestPortrait::pencilColoursAreEasyToTellApart()
{
    std::array<QRgb, 7> colours;
    for (int k = 0; k < 7; ++k)
        colours[k] = QImage(picture(regions[k].pencil)).pixel(58, 220);
    for (int a = 0; a < 7; ++a) {
        for (int b = a + 1; b < 7; ++b)
            QVERIFY2(rgb_distance(colours[a], colours[b]) >= 60,
                     qPrintable(
                         QStringLiteral("%1 and %2")
                             .arg(QLatin1String(regions[a].name), QLatin1String(regions[b].name))));
    }
}

QTEST_MAIN(TestPortrait)
#include "tst_portrait.moc"
