#include "level_04.h"

#include "levelkit.h"
#include "picobject.h"
#include "sound.h"

#include <QAudioOutput>
#include <QLabel>
#include <QMediaPlayer>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <array>

namespace {

using levelkit::ScreenPart;

// The seven regions of the portrait. Region k has pencil k, thought picture k and colour layer k;
// the pencils' files are numbered in another order than the regions.
struct Region
{
    const char* pencil;
    const char* thought;
    ScreenPart thought_size;
    const char* layer;
};

constexpr std::array<Region, 7> regions = {{
    {":/resource/lev_04/karandash-2.png",
     ":/resource/lev_04/platok.png",
     {15, 8},
     ":/resource/lev_04/vn-01.png"}, // headscarf
    {":/resource/lev_04/karandash-1.png",
     ":/resource/lev_04/lico.png",
     {20, 10},
     ":/resource/lev_04/vn-00.png"}, // face
    {":/resource/lev_04/karandash-3.png",
     ":/resource/lev_04/volosy.png",
     {20, 15},
     ":/resource/lev_04/vn-03.png"}, // hair
    {":/resource/lev_04/karandash-5.png",
     ":/resource/lev_04/korzina.png",
     {25, 12},
     ":/resource/lev_04/vn-05.png"}, // basket
    {":/resource/lev_04/karandash-4.png",
     ":/resource/lev_04/grib.png",
     {25, 12},
     ":/resource/lev_04/vn-04.png"}, // mushroom
    {":/resource/lev_04/karandash-6.png",
     ":/resource/lev_04/platie.png",
     {15, 8},
     ":/resource/lev_04/vn-06.png"}, // dress
    {":/resource/lev_04/karandash-7.png",
     ":/resource/lev_04/sapogi.png",
     {15, 20},
     ":/resource/lev_04/vn-07.png"}, // boots
}};

// The value of ACTIVE_PEN while no pencil is taken up: the index of the stand-in pencil.
constexpr int no_pen = 7;

// Where a release of region k's pencil colours region k, in window coordinates, every bound
// included. The zones are fixed parts of the screen, matched to where each region lies on the
// canvas; the headscarf has three, its two flaps and its top.
struct Zone
{
    int region;
    int left;
    int right;
    int top;
    int bottom;
};

std::array<Zone, 9> zone_table(int W, int H)
{
    return {{
        {0, W / 2 + W / 16, W / 2 + W / 13, H / 2 - H / 9, H / 2 - H / 15},
        {0, W / 2 + W / 8, W / 2 + W / 7, H / 2 - H / 9, H / 2 - H / 15},
        {0, W / 2 + W / 14, W / 2 + W / 8, H / 2 - H / 7 - H / 80, H / 2 - H / 8},
        {1, W / 2 + W / 13, W / 2 + W / 8, H / 2 - H / 11, H / 2 - H / 30},
        {2, W / 2 + W / 13, W / 2 + W / 8, H / 2 - H / 8, H / 2 - H / 10},
        {3, W / 2 + W / 24, W / 2 + W / 12, H / 2 - H / 28, H / 2 + H / 45},
        {4, W / 2 + W / 8, W / 2 + W / 6 - W / 80, H / 2 - H / 20, H / 2 - H / 30},
        {5, W / 2 + W / 17, W / 2 + W / 6 - W / 80, H / 2 - H / 50, H / 2 + H / 8},
        {6, W / 2 + W / 12, W / 2 + W / 8 + W / 100, H / 2 + H / 7, H / 2 + H / 6},
    }};
}

// The return glides run one pixel along x every millisecond; the hand steps 10 px every 70 ms.
constexpr int return_ms = 1;
constexpr int hand_step_ms = 70;

// After the seventh region the confetti flies this long before level 5 is next.
constexpr int victory_ms = 9000;

// The integer pointer position of a mouse event, in the coordinates of the widget it reached.
QPoint pointer_of(const QMouseEvent* pe)
{
    return QPoint(static_cast<int>(pe->position().x()), static_cast<int>(pe->position().y()));
}

} // namespace

Level_04::Level_04(QWidget* parent)
    : QMainWindow(parent)
{
    levelkit::init_level_window(this);
}

// The hand and the win's timer are children of the window and go with it.
Level_04::~Level_04()
{
    Sound::retire(sound, output);
    levelkit::destroy(background, button_back, vnuchka);
    for (PicObject*& layer : vnuchka_holst)
        levelkit::destroy(layer); // the layers before their canvas
    levelkit::destroy(holst);
    for (PicObject*& pen : pens)
        levelkit::destroy(pen);
    for (PicObject*& thought : mysl_obj)
        levelkit::destroy(thought); // the thoughts before their bubble
    levelkit::destroy(mysl, bubbles, guk, bab, muh, output, sound, container);
    value_p.clear();
    value_m.clear();
    coordinates.clear();
    STEP = 0;
    ACTIVE_PEN = no_pen;
}

void Level_04::initial()
{
    Sound::make(this, sound, output, 1.0f);
    value_p = {0, 1, 2, 3, 4, 5, 6};
    value_m = {0, 1, 2, 3, 4, 5, 6};
    levelkit::set_game_cursor(this);
    background = levelkit::make_background(this, QStringLiteral(":/resource/lev_04/fon.jpg"));
    button_back = levelkit::make_back_button(this, WIDTH_SCREEN, HEIGHT_SCREEN);
    make_scene();
    make_slots();
    mix_pens();
    mix_mysl();
    place_pens();
    mysl_obj[value_m[STEP]]->show();
    wire_pens();
    make_hand();
}

// Every sprite in the order it stacks: each one lies above those made before it.
void Level_04::make_scene()
{
    const int W = WIDTH_SCREEN;
    const int H = HEIGHT_SCREEN;
    vnuchka = levelkit::make_sprite(this, QStringLiteral(":/resource/lev_04/vnuchka-111.png"),
                                    QSize(W / 8, H / 3));
    vnuchka->move(W / 10, H / 2 + H / 8);
    vnuchka->show();
    mysl = levelkit::make_sprite(this, QStringLiteral(":/resource/lev_02/mysl.png"),
                                 QSize(W / 6, H / 3));
    mysl->move(vnuchka->x() + vnuchka->width() / 2, vnuchka->y() - vnuchka->height());
    mysl->show();
    holst = levelkit::make_sprite(this, QStringLiteral(":/resource/lev_04/holst.png"),
                                  QSize(W / 5, H / 2 + H / 3));
    holst->move(W / 2, H / 2 - H / 4);
    holst->show();
    make_portrait();
    container = levelkit::make_sprite(this, QStringLiteral(":/resource/lev_02/fon.png"),
                                      QSize(W / 3, H / 13));
    container->move(W / 5, H / 20);
    container->show();
    make_pens();
    make_thoughts();
    make_decorations();
}

// All eight layers lie on one spot of the canvas; the lines, made last, lie above every colour,
// and only they show until a region is coloured.
void Level_04::make_portrait()
{
    for (int k = 0; k < 7; ++k)
        vnuchka_holst[k] = new PicObject(QString::fromLatin1(regions[k].layer), holst);
    vnuchka_holst[7] = new PicObject(QStringLiteral(":/resource/lev_04/vnuchka.png"), holst);
    for (PicObject* layer : vnuchka_holst) {
        layer->resize_object(WIDTH_SCREEN / 7, HEIGHT_SCREEN / 3);
        layer->move(holst->width() / 6, holst->height() / 7);
        layer->hide();
    }
    vnuchka_holst[7]->show();
}

// The seven pencils, and the stand-in moved when a release comes with no pencil taken up. The
// stand-in shows nothing, so it must not catch presses either: wherever its glide leaves it, it
// would otherwise lie unseen over a pencil and keep the child from taking that pencil up.
void Level_04::make_pens()
{
    const QSize size(WIDTH_SCREEN / 100, HEIGHT_SCREEN / 15);
    for (int k = 0; k < 7; ++k)
        pens[k] = levelkit::make_sprite(this, QString::fromLatin1(regions[k].pencil), size);
    pens[no_pen] = new PicObject(this);
    pens[no_pen]->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Each thought stands centred across the bubble, its bottom edge at the bubble's middle.
void Level_04::make_thoughts()
{
    for (int k = 0; k < 7; ++k) {
        const QSize size = levelkit::size_of(regions[k].thought_size, WIDTH_SCREEN, HEIGHT_SCREEN);
        mysl_obj[k] = levelkit::make_sprite(mysl, QString::fromLatin1(regions[k].thought), size);
        mysl_obj[k]->move(mysl->width() / 2 - size.width() / 2, mysl->height() / 2 - size.height());
        mysl_obj[k]->hide();
    }
}

void Level_04::make_decorations()
{
    const int W = WIDTH_SCREEN;
    const int H = HEIGHT_SCREEN;
    guk = new PicObject(QStringLiteral(":/resource/lev_04/guk.gif"), this);
    guk->move(W / 2 + W / 20, H / 2 + H / 20);
    guk->show();
    guk->animation_start(W / 8, H / 8);
    muh = new PicObject(QStringLiteral(":/resource/lev_04/muh.gif"), this);
    muh->move(W / 2 + W / 20, H / 20);
    muh->show();
    muh->animation_start(W / 10, H / 10);
    bab = new PicObject(QStringLiteral(":/resource/lev_04/bab.gif"), this);
    bab->move(W / 2 - W / 5, H / 2 - H / 10);
    bab->show();
    bab->animation_start(W / 4, H / 4);
}

// The slots run along the tray, container.width/7 apart, the first container.width/15 in from its
// left edge, all an eighth of its height below its top edge.
void Level_04::make_slots()
{
    for (int i = 0; i < 7; ++i)
        coordinates.append({container->x() + container->width() / 15 + (container->width() / 7) * i,
                            container->y() + container->height() / 8});
}

void Level_04::place_pens()
{
    for (int i = 0; i < 7; ++i) {
        PicObject* pen = pens[value_p[i]];
        pen->move(coordinates[i][0], coordinates[i][1]);
        pen_home[value_p[i]] = pen->pos();
    }
    for (int k = 0; k < 7; ++k)
        pens[k]->show();
}

// A press on pencil k names it before the press handler runs, since the connections deliver in
// the order they were made. A pencil sent back stands exactly where it was picked up once its
// glide ends.
void Level_04::wire_pens()
{
    for (int k = 0; k < 7; ++k)
        connect(pens[k], &PicObject::clicked, this, [this, k] { ACTIVE_PEN = k; });
    for (int i = 0; i < 7; ++i)
        connect(pens[i], &PicObject::clicked, this, &Level_04::mousePressEvent);
    for (int k = 0; k < 7; ++k)
        levelkit::land_on_arrival(pens[k], [this, k] { return pen_home[k]; });
}

void Level_04::make_hand()
{
    hand = levelkit::make_hand(this, WIDTH_SCREEN, HEIGHT_SCREEN);
    hand->move(500, 500);
    hand->raise();
    help();
    connect(hand, &PicObject::move_end, this, &Level_04::help);
}

void Level_04::get_width(int w)
{
    WIDTH_SCREEN = w;
}

void Level_04::get_height(int h)
{
    HEIGHT_SCREEN = h;
}

void Level_04::back_level()
{
    close();
}

// Every step swaps with a draw from the whole range 0..6. The pencils and the wishes are shuffled
// each on their own, so the tray does not give the order away.
void Level_04::mix_pens()
{
    levelkit::shuffle(value_p);
}

void Level_04::mix_mysl()
{
    levelkit::shuffle(value_m);
}

// The hand points at the pencil of the first wish: it walks down from just below that pencil's
// lower left corner, and every arrival starts the walk again.
void Level_04::help()
{
    const PicObject* pen = pens[value_m[0]];
    const int column = pen->x() - pen->width();
    const int top = pen->y() + pen->height();
    const int bottom = top + HEIGHT_SCREEN / 20;
    hand->move_to_y(column, top, bottom, hand_step_ms);
}

// Presses on the pencils come through their clicked(), with the pencil as sender; presses on the
// bare window come on their own. The first of either takes the hand away for good.
void Level_04::mousePressEvent(QMouseEvent* pe)
{
    levelkit::destroy(hand);
    if (sender() && pe->button() == Qt::LeftButton) {
        PicObject* pen = pens[ACTIVE_PEN];
        // Caught on its way back, it follows only the pointer and still belongs in its tray slot:
        // sent back again, it must not end up hanging where it was caught in the air.
        if (!pen->timer_move->isActive())
            pen_home[ACTIVE_PEN] = pen->pos();
        pen->stop_move();
        old_x = pen_home[ACTIVE_PEN].x();
        old_y = pen_home[ACTIVE_PEN].y();
    } else {
        ACTIVE_PEN = no_pen;
    }
}

// The pencil hangs from the pointer: its left edge at the pointer, its middle at the pointer's
// height.
void Level_04::mouseMoveEvent(QMouseEvent* pe)
{
    if (ACTIVE_PEN >= no_pen)
        return;
    PicObject* pen = pens[ACTIVE_PEN];
    const QPoint at = pointer_of(pe);
    pen->move(at.x(), at.y() - pen->height() / 2);
}

// Only the pointer counts, not where the pencil's picture lies. A pencil that is not wished for,
// or the wished one let go outside its region, glides back from the pointer; a release with no
// pencil taken up sends back the stand-in, which shows nothing.
void Level_04::mouseReleaseEvent(QMouseEvent* pe)
{
    if (STEP > 6)
        return;
    const QPoint at = pointer_of(pe);
    if (value_m[STEP] == ACTIVE_PEN && in_zone(ACTIVE_PEN, at)) {
        colour_region();
    } else {
        Sound::of(sound)->play(levelkit::wrong_sound);
        send_back(pens[ACTIVE_PEN], at);
    }
    ACTIVE_PEN = no_pen;
}

// The wished region takes its colour, and the next wish shows in the bubble.
void Level_04::colour_region()
{
    vnuchka_holst[ACTIVE_PEN]->show();
    Sound::of(sound)->play(levelkit::right_sound);
    delete_pen();
    ++STEP;
    if (STEP < 7)
        mysl_obj[value_m[STEP]]->show();
    else
        victory();
}

bool Level_04::in_zone(int region, QPoint at) const
{
    for (const Zone& z : zone_table(WIDTH_SCREEN, HEIGHT_SCREEN)) {
        if (z.region == region && z.left <= at.x() && at.x() <= z.right && z.top <= at.y()
            && at.y() <= z.bottom)
            return true;
    }
    return false;
}

// From the release point to where the pencil was picked up; one glide at a time.
void Level_04::send_back(PicObject* pen, QPoint from)
{
    pen->stop_move();
    pen->move_to_xy(from.x(), old_x, from.y(), old_y, return_ms);
}

// The coloured region's pencil and its thought are used up.
void Level_04::delete_pen()
{
    levelkit::destroy(pens[ACTIVE_PEN], mysl_obj[ACTIVE_PEN]);
}

// The child cannot leave during the confetti, which covers the whole window above everything.
void Level_04::victory()
{
    mysl->hide();
    button_back->hide();
    victory_timer = new QTimer(this);
    victory_timer->start(victory_ms);
    // The shell deletes the level when it hears of the win, so no second timeout comes.
    connect(victory_timer, &QTimer::timeout, this, [this] { emit next_level(5); });
    Sound::of(sound)->play(QStringLiteral("qrc:/resource/sound/ura.mp3"));
    bubbles = new PicObject(QStringLiteral(":/resource/lev_04/confetti-12.gif"), this);
    bubbles->show();
    bubbles->animation_start(WIDTH_SCREEN, HEIGHT_SCREEN);
}

int Level_04::rnd(int a, int b)
{
    return levelkit::rnd(a, b);
}
