#include "level_02.h"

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

// The eight tools; the index is the position in `instruments` and `instruments_mysl`. A floor tool
// is known by its name; its thought picture shows the same drawing, smaller.
struct Tool
{
    const char* name;
    const char* picture;
    ScreenPart floor_size;
    ScreenPart thought_size;
};

constexpr std::array<Tool, 8> tools = {{
    {"fomka", ":/resource/lev_02/fomka.png", {14, 10}, {18, 14}},
    {"leyka", ":/resource/lev_02/leyka.png", {13, 10}, {17, 14}},
    {"lopata", ":/resource/lev_02/lopata.png", {10, 6}, {14, 12}},
    {"molotok", ":/resource/lev_02/molotok.png", {21, 12}, {25, 16}},
    {"serp", ":/resource/lev_02/serp.png", {21, 12}, {25, 16}},
    {"topor", ":/resource/lev_02/topor.png", {26, 12}, {30, 16}},
    {"vedro", ":/resource/lev_02/vedro.png", {26, 12}, {26, 12}},
    {"vily", ":/resource/lev_02/vily.png", {20, 8}, {20, 12}},
}};

// The eight places on the floor where the tools may lie (top-left corners), in slot order.
QList<QList<int>> slot_table(int W, int H)
{
    return {
        {W / 2 - W / 8, H / 2 - H / 5}, {W / 3, H - H / 6},
        {W - W / 5, H - H / 6},         {W / 2, H / 2 - H / 17},
        {W - W / 4, H / 2 + H / 17},    {W / 2 - W / 5, H / 2 + H / 12},
        {W / 2 + W / 12, H - H / 5},    {W / 2 + W / 5, H / 2 - H / 5},
    };
}

// The firework of the win plays this long before the level closes.
constexpr int firework_ms = 11000;

// The cockroach's runs: 10 px every 40 ms; between runs, a chance of one in 151 every 100 ms.
constexpr int tarakan_step_ms = 40;
constexpr int tarakan_poll_ms = 100;

QString name_of(const Tool& tool)
{
    return QString::fromLatin1(tool.name);
}

QString picture_of(const Tool& tool)
{
    return QString::fromLatin1(tool.picture);
}

} // namespace

Level_02::Level_02(QWidget* parent)
    : QMainWindow(parent)
{
    levelkit::init_level_window(this);
}

Level_02::~Level_02()
{
    Sound::retire(sound, output);
    for (int i = 0; i < 8; ++i)
        levelkit::destroy(instruments[i], instruments_mysl[i]); // the thoughts before their bubble
    levelkit::destroy(dedka, mysl, cell, firework, spider, tarakan, hand, timer_firework,
                      timer_tarakan, sound, output, button_back, background_lev02);
    coordinates.clear();
    value_i.clear();
    value_m.clear();
}

void Level_02::initial()
{
    FLAG_LEVEL = 0;
    for (int i = 0; i < 8; ++i) {
        x[i] = 0;
        y[i] = 0;
    }
    background_lev02 =
        levelkit::make_background(this, QStringLiteral(":/resource/lev_02/saray.jpg"));
    levelkit::set_game_cursor(this);
    Sound::make(this, sound, output, 1.0f);
    button_back = levelkit::make_back_button(this, WIDTH_SCREEN, HEIGHT_SCREEN);
    make_figures();
    animation_level();
    make_tools();
    coordinates = slot_table(WIDTH_SCREEN, HEIGHT_SCREEN);
    for (int i = 0; i < 8; ++i) {
        instruments[i]->show();
        instruments_mysl[i]->setParent(mysl); // which leaves it hidden
    }
    mix_instruments();
    place_tools();
    mysl_deda(STEP_NUMBER);
    hand = levelkit::make_hand(this, WIDTH_SCREEN, HEIGHT_SCREEN);
    for (PicObject* tool : instruments)
        connect(tool, &PicObject::clicked, this, &Level_02::mousePressEvent);
    connect(hand, &PicObject::move_end, this, &Level_02::help);
    help();
}

// The grandfather in the bottom-left corner, his thought bubble above him and the shelf along the
// top.
void Level_02::make_figures()
{
    const int W = WIDTH_SCREEN;
    const int H = HEIGHT_SCREEN;
    dedka = levelkit::make_sprite(this, QStringLiteral(":/resource/lev_02/dedka.png"),
                                  QSize(W / 6, H / 3));
    dedka->move(0, H - dedka->height());
    dedka->show();
    mysl = levelkit::make_sprite(this, QStringLiteral(":/resource/lev_02/mysl.png"),
                                 QSize(W / 6, H / 3));
    mysl->move(dedka->width() / 2, dedka->height());
    mysl->show();
    cell = levelkit::make_sprite(this, QStringLiteral(":/resource/lev_02/fon.png"),
                                 QSize(W / 2, H / 10));
    cell->move(W / 2 - W / 4, H / 30);
    cell->show();
}

// Both sprites of every tool, hidden; the thought pictures join the bubble later.
void Level_02::make_tools()
{
    const int W = WIDTH_SCREEN;
    const int H = HEIGHT_SCREEN;
    for (int i = 0; i < 8; ++i) {
        instruments[i] = levelkit::make_sprite(this, picture_of(tools[i]),
                                               levelkit::size_of(tools[i].floor_size, W, H));
        instruments[i]->setObjectName(name_of(tools[i]));
        // A collected tool stands exactly on its shelf place, however its glide ended.
        levelkit::land_on_arrival(instruments[i], [this, i] { return shelf_place[i]; });
    }
    for (PicObject* tool : instruments)
        tool->raise();
    for (int i = 0; i < 8; ++i) {
        instruments_mysl[i] = levelkit::make_sprite(this, picture_of(tools[i]),
                                                    levelkit::size_of(tools[i].thought_size, W, H));
        instruments_mysl[i]->setObjectName(QStringLiteral("mysl_") + name_of(tools[i]));
    }
    for (int i = 0; i < 8; ++i) {
        instruments[i]->hide();
        instruments_mysl[i]->hide();
    }
}

// Tool i goes to slot value_i[i].
void Level_02::place_tools()
{
    for (int i = 0; i < 8; ++i) {
        x[i] = coordinates[value_i[i]][0];
        y[i] = coordinates[value_i[i]][1];
        instruments[i]->move(x[i], y[i]);
    }
}

void Level_02::get_width(int w)
{
    WIDTH_SCREEN = w;
}

void Level_02::get_height(int h)
{
    HEIGHT_SCREEN = h;
}

void Level_02::back_level()
{
    close();
}

// The hand rises in a column under the wanted tool, from H/5 below its top edge to one hand height
// below it, and starts again from below at every arrival.
void Level_02::help()
{
    const PicObject* t = instruments[value_m[STEP_NUMBER]];
    const int column = t->x() + t->width() / 4;
    const int below = t->y() + HEIGHT_SCREEN / 5;
    hand->move(column, below); // the jump back down shows at once
    hand->move_to_y(column, below, t->y() + hand->height(), 40);
}

// The places first, then the wishes.
void Level_02::mix_instruments()
{
    value_i = {0, 1, 2, 3, 4, 5, 6, 7};
    value_m = {0, 1, 2, 3, 4, 5, 6, 7};
    levelkit::shuffle(value_i);
    levelkit::shuffle(value_m);
}

// Shows the wish of step `step_number` in the bubble.
void Level_02::mysl_deda(int step_number)
{
    PicObject* t = instruments_mysl[value_m[step_number]];
    t->move(mysl->width() / 4, mysl->height() / 4);
    t->show();
}

// Presses on the background come without a sender; presses on the floor tools come through their
// clicked(). The grandfather, the bubble, the shelf and the animals keep their presses to
// themselves.
void Level_02::mousePressEvent(QMouseEvent* pe)
{
    // step: how far from the shelf's left edge the next collected tool stands. It lives for the
    // whole run, so it is set up again on the first press of every new shed (and after a win).
    // It is a static of this function, not a member, as the level's interface has it.
    static int step = 0;
    levelkit::destroy(hand); // the first press, right or wrong, ends the demonstration
    if (!sender() || pe->button() != Qt::LeftButton) {
        Sound::of(sound)->play(levelkit::wrong_sound);
        return;
    }
    if (FLAG_LEVEL == 0) {
        step = cell->width() / 50;
        FLAG_LEVEL = 1;
    }
    const int w = value_m[STEP_NUMBER];
    if (sender()->objectName() != instruments[w]->objectName()) {
        Sound::of(sound)->play(levelkit::wrong_sound);
        return;
    }
    collect(w, cell->x() + step);
    if (STEP_NUMBER == 7) {
        victory();
        return;
    }
    step += instruments_mysl[w]->width() + cell->width() / 50;
    Sound::of(sound)->play(levelkit::right_sound);
    ++STEP_NUMBER;
    mysl_deda(STEP_NUMBER);
}

// The wanted tool leaves the bubble, takes its thought size and glides in a straight line to its
// place on the shelf at shelf_x, 1 px along x every 1 ms.
void Level_02::collect(int w, int shelf_x)
{
    PicObject* tool = instruments[w];
    instruments_mysl[w]->hide();
    tool->resize_object(instruments_mysl[w]->width(), instruments_mysl[w]->height());
    shelf_place[w] = QPoint(shelf_x, cell->y() + cell->height() / 10);
    tool->move_to_xy(tool->x(), shelf_place[w].x(), tool->y(), shelf_place[w].y(), 1);
}

// The child cannot leave during the firework; the level closes when it is over.
void Level_02::victory()
{
    mysl->hide();
    button_back->hide();
    Sound::of(sound)->play(QStringLiteral("qrc:/resource/sound/salut.mp3"));
    timer_firework = new QTimer(this);
    timer_firework->start(firework_ms);
    connect(timer_firework, &QTimer::timeout, this, &Level_02::close_level);
    firework = new PicObject(QStringLiteral(":/resource/lev_02/salut.gif"), this);
    firework->show();
    firework->animation_start(WIDTH_SCREEN / 2, HEIGHT_SCREEN / 2);
    FLAG_LEVEL = 0;
}

// The first timeout of the firework's clock: the shell deletes the level when it hears of the win,
// so no second timeout comes.
void Level_02::close_level()
{
    for (int i = 0; i < 8; ++i)
        levelkit::destroy(instruments[i], instruments_mysl[i]);
    levelkit::destroy(mysl);
    close();
    emit next_level(3); // the last action: the shell deletes the level inside this emission
}

// The spider hangs at a place drawn once; the cockroach makes its first run along the floor.
void Level_02::animation_level()
{
    const int W = WIDTH_SCREEN;
    const int H = HEIGHT_SCREEN;
    timer_tarakan = new QTimer(this);
    spider = new PicObject(QStringLiteral(":/resource/lev_02/spider.gif"), this);
    spider->animation_start(W / 20, H / 3);
    spider->move(rnd(W / 2 - W / 3, W - W / 20), H / 2 - H / 3);
    spider->show();
    tarakan = new PicObject(QStringLiteral(":/resource/lev_02/tarakan.gif"), this);
    tarakan->animation_start(W / 15, H / 10);
    tarakan->move(W / 6, H - H / 10); // where the run begins, not the corner, until its first step
    tarakan->move_to_x(W / 6, W - W / 6, H - H / 10, tarakan_step_ms);
    tarakan->show();
    connect(tarakan, &PicObject::move_end, this, [this] {
        tarakan->hide();
        timer_tarakan->start(tarakan_poll_ms);
    });
    connect(timer_tarakan, &QTimer::timeout, this, &Level_02::run_tarakan);
}

// About once in 15 s the cockroach runs again, above the tools.
void Level_02::run_tarakan()
{
    const int a = rnd(0, 150);
    const int b = rnd(0, 150);
    if (a != b)
        return;
    const int W = WIDTH_SCREEN;
    const int H = HEIGHT_SCREEN;
    tarakan->move(W / 6, H - H / 10);
    tarakan->move_to_x(W / 6, W - W / 6, H - H / 10, tarakan_step_ms);
    tarakan->show();
    tarakan->raise();
    timer_tarakan->stop();
}

int Level_02::rnd(int a, int b)
{
    return levelkit::rnd(a, b);
}
