#include "level_03.h"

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

// What goes into the dough, in the order the grandmother wishes for it. Ingredient k is named by
// the decimal text of k and is wished at stage k + 1.
struct Ingredient
{
    const char* picture;
    ScreenPart size;
};

constexpr std::array<Ingredient, 6> ingredients = {{
    {":/resource/lev_03/milk.png", {60, 15}},
    {":/resource/lev_03/oil.png", {60, 15}},
    {":/resource/lev_03/egs.png", {20, 15}},
    {":/resource/lev_03/muka.png", {30, 15}},
    {":/resource/lev_03/sol.png", {50, 20}},
    {":/resource/lev_03/venchik.png", {60, 15}},
}};

// The basin as it fills up: empty, then after each of the six ingredients (the salt leaves it
// looking as the flour did).
constexpr std::array<const char*, 7> basins = {{
    ":/resource/lev_03/tazik-01.png",
    ":/resource/lev_03/tazik-02.png",
    ":/resource/lev_03/tazik-03.png",
    ":/resource/lev_03/tazik-04.png",
    ":/resource/lev_03/tazik-05.png",
    ":/resource/lev_03/tazik-05.png",
    ":/resource/lev_03/tazik-06.png",
}};
constexpr ScreenPart basin_size = {16, 12};
constexpr ScreenPart stove_thought_size = {20, 12};

// The names of the two basins that can be taken up: their homes are entries 6 and 7.
constexpr int empty_basin = 6;
constexpr int full_basin = 7;

// The home positions of the six ingredients (top-left corners), before they are shuffled.
QList<QList<int>> ingredient_homes(int W, int H)
{
    return {
        {W / 2 - W / 8, H / 2 + H / 60}, {W / 2, H / 2 + H / 3},
        {W / 2 + W / 5, H / 2 - H / 60}, {W / 2 - W / 3 - W / 13, H / 2 - H / 5 - H / 65},
        {W / 6, H / 2 + H / 4},          {W - W / 15, H / 2 - H / 4},
    };
}

// The four animals that pass the open door, one row each. The frame is W/8 − W/frame_cut wide and
// H/10 high, at x W/2 − W/50 and y H/2 + frame_rise·(H/frame_drop); the animal starts outside it
// and walks through it to outside its other side.
struct AnimalRow
{
    const char* picture;
    int frame_cut;
    int frame_rise; // +1: below the middle of the screen, −1: above it
    int frame_drop;
    ScreenPart size;
    bool leftward;
};

// The two ducks and the cat walk on the ground, the crow flies highest; only the cat walks right
// to left. The ducks' frame is a little narrower than the crow's.
constexpr std::array<AnimalRow, 4> animals = {{
    {":/resource/lev_03/utka.gif", 120, 1, 20, {8, 10}, false},
    {":/resource/lev_03/duck.gif", 120, -1, 10, {14, 8}, false},
    {":/resource/lev_03/kar.gif", 90, -1, 8, {14, 8}, false},
    {":/resource/lev_03/cat.gif", 120, 1, 20, {8, 10}, true},
}};

// One pass of animal k at a screen of W x H: the frame it shows in, where it starts, the glide
// along the frame and the size of its animation.
struct Animal
{
    QString picture;
    QRect frame;
    int first_x;
    int from_x;
    int to_x;
    QSize size;
};

Animal animal(int k, int W, int H)
{
    const AnimalRow& row = animals[k];
    const int fw = W / 8 - W / row.frame_cut;
    const QRect frame(W / 2 - W / 50, H / 2 + row.frame_rise * (H / row.frame_drop), fw, H / 10);
    const QSize size = levelkit::size_of(row.size, W, H);
    const QString picture = QString::fromLatin1(row.picture);
    if (row.leftward)
        return {picture, frame, 2 * fw, fw + fw / 2, -fw, size};
    return {picture, frame, -2 * fw, -fw, fw + fw / 2, size};
}

constexpr int animal_step_ms = 80;

// The finale: the Kolobok fades in over 255 ticks of 10 ms, then bounces for 2000 ticks of 4 ms,
// 5 px along each axis a tick.
constexpr int fade_tick_ms = 10;
constexpr int fade_ticks = 255;
constexpr int bounce_tick_ms = 4;
constexpr int bounce_ticks = 2000;
constexpr int bounce_step = 5;

// The four directions of the bounce, in the order their checks run in every tick.
struct Direction
{
    bool rightward;
    bool downward;
};
constexpr std::array<Direction, 4> directions = {{
    {true, true},
    {false, true},
    {true, false},
    {false, false},
}};

} // namespace

Level_03::Level_03(QWidget* parent)
    : QMainWindow(parent)
{
    levelkit::init_level_window(this);
}

Level_03::~Level_03()
{
    Sound::retire(sound, output);
    // Children before their parents: the animal lives in its frame, the thoughts in the bubble.
    levelkit::destroy(hand, animate_persone, prosrach, kolobok);
    for (PicObject*& ingredient : produkt)
        levelkit::destroy(ingredient);
    for (PicObject*& thought : produkt_mysl)
        levelkit::destroy(thought);
    for (PicObject*& basin : tazik)
        levelkit::destroy(basin);
    levelkit::destroy(mysl, babka, table, timer_show_kolobok, timer_victory, sound, output,
                      button_back, background);
    coordinates.clear();
}

void Level_03::initial()
{
    STATUS_LEVEL = 0;
    NUMBER_PRODUKT = 0;
    background = levelkit::make_background(this, QStringLiteral(":/resource/lev_03/level_3.jpg"));
    levelkit::set_game_cursor(this);
    Sound::make(this, sound, output, 1.0f);
    button_back = levelkit::make_back_button(this, WIDTH_SCREEN, HEIGHT_SCREEN);
    make_scene();
    make_animal();
    set_object();
    set_mysl();
    hand = levelkit::make_hand(this, WIDTH_SCREEN, HEIGHT_SCREEN);
    hand->move(500, 500);
    hand->raise();
    connect(hand, &PicObject::move_end, this, &Level_03::help);
    help();
}

// The table, the grandmother with her thought bubble above her to the right, and the Kolobok,
// hidden until the finale.
void Level_03::make_scene()
{
    const int W = WIDTH_SCREEN;
    const int H = HEIGHT_SCREEN;
    table = levelkit::make_sprite(this, QStringLiteral(":/resource/lev_03/stol.png"),
                                  QSize(W / 5, H / 5));
    table->move(W / 2 - W / 20, H / 2 + H / 5);
    table->show();
    babka = levelkit::make_sprite(this, QStringLiteral(":/resource/lev_03/babka.png"),
                                  QSize(W / 8, H / 3));
    babka->move(W / 2 + W / 4, H / 2 + H / 10);
    babka->show();
    mysl = levelkit::make_sprite(this, QStringLiteral(":/resource/lev_02/mysl.png"),
                                 QSize(W / 6, H / 5));
    mysl->move(babka->x() + babka->width() / 2, babka->y() - mysl->height());
    mysl->show();
    kolobok = levelkit::make_sprite(this, QStringLiteral(":/resource/lev_03/kolobok.png"),
                                    QSize(W / 20, H / 12));
    kolobok->hide();
}

// The animal walks inside a transparent frame, its child, so only the part within the door shows.
void Level_03::make_animal()
{
    animate_persone = new PicObject(this);
    prosrach = new PicObject(QStringLiteral(":/resource/lev_03/prosrach.png"), this);
    animate_persone->setParent(prosrach);
    animate();
    connect(animate_persone, &PicObject::move_end, this, &Level_03::animate);
}

void Level_03::set_object()
{
    make_basins();
    make_thoughts();
    make_ingredients();
    coordinates = ingredient_homes(WIDTH_SCREEN, HEIGHT_SCREEN);
    mix_coordinates();
    coordinates.append({WIDTH_SCREEN / 30, HEIGHT_SCREEN - HEIGHT_SCREEN / 3 + HEIGHT_SCREEN / 10});
    const QPoint table_place = on_table(tazik[6]);
    coordinates.append({table_place.x(), table_place.y()});
    for (int k = 0; k < 6; ++k) {
        produkt[k]->move(home(k));
        produkt[k]->show();
    }
    tazik[0]->move(home(empty_basin));
    tazik[0]->show();
    for (PicObject* thing : {tazik[0], tazik[6]})
        connect(thing, &PicObject::clicked, this, &Level_03::mousePressEvent);
    for (PicObject* thing : produkt)
        connect(thing, &PicObject::clicked, this, &Level_03::mousePressEvent);
    // A thing sent back stands exactly on its home once its glide ends.
    levelkit::land_on_arrival(tazik[0], [this] { return home(empty_basin); });
    levelkit::land_on_arrival(tazik[6], [this] { return home(full_basin); });
    for (int k = 0; k < 6; ++k)
        levelkit::land_on_arrival(produkt[k], [this, k] { return home(k); });
}

// Every stage of the basin stands on the table, hidden; only the empty and the full basin carry a
// name, and only they can be taken up.
void Level_03::make_basins()
{
    const QSize size = levelkit::size_of(basin_size, WIDTH_SCREEN, HEIGHT_SCREEN);
    for (int i = 0; i < 7; ++i) {
        tazik[i] = levelkit::make_sprite(this, QString::fromLatin1(basins[i]), size);
        tazik[i]->move(on_table(tazik[i]));
        tazik[i]->hide();
    }
    tazik[0]->setObjectName(QString::number(empty_basin));
    tazik[6]->setObjectName(QString::number(full_basin));
}

// The eight thoughts, each centred across the bubble with its centre a third of the way down.
void Level_03::make_thoughts()
{
    const int W = WIDTH_SCREEN;
    const int H = HEIGHT_SCREEN;
    produkt_mysl[0] = levelkit::make_sprite(mysl, QString::fromLatin1(basins[0]),
                                            levelkit::size_of(basin_size, W, H));
    for (int k = 0; k < 6; ++k)
        produkt_mysl[k + 1] =
            levelkit::make_sprite(mysl, QString::fromLatin1(ingredients[k].picture),
                                  levelkit::size_of(ingredients[k].size, W, H));
    produkt_mysl[7] = levelkit::make_sprite(mysl, QStringLiteral(":/resource/lev_03/pechka.png"),
                                            levelkit::size_of(stove_thought_size, W, H));
    for (PicObject* thought : produkt_mysl) {
        thought->hide();
        thought->move(mysl->width() / 2 - thought->width() / 2,
                      mysl->height() / 3 - thought->height() / 2);
    }
}

void Level_03::make_ingredients()
{
    for (int k = 0; k < 6; ++k) {
        produkt[k] = levelkit::make_sprite(
            this, QString::fromLatin1(ingredients[k].picture),
            levelkit::size_of(ingredients[k].size, WIDTH_SCREEN, HEIGHT_SCREEN));
        produkt[k]->setObjectName(QString::number(k));
    }
}

// Where a sprite of the basin's size stands on the table, as the basin does.
QPoint Level_03::on_table(const PicObject* sprite) const
{
    return QPoint(table->x() + table->width() / 3,
                  table->y() - sprite->height() / 2 - sprite->height() / 6);
}

QPoint Level_03::home(int entry) const
{
    const QList<int> place = coordinates.value(entry, {0, 0});
    return QPoint(place[0], place[1]);
}

void Level_03::get_width(int w)
{
    WIDTH_SCREEN = w;
}

void Level_03::get_height(int h)
{
    HEIGHT_SCREEN = h;
}

void Level_03::back_level()
{
    close();
}

// Every step swaps with a draw from the whole range 0..5.
void Level_03::mix_coordinates()
{
    levelkit::shuffle(coordinates);
}

void Level_03::set_mysl()
{
    if (NUMBER_PRODUKT > 0)
        produkt_mysl[NUMBER_PRODUKT - 1]->hide();
    produkt_mysl[NUMBER_PRODUKT]->show();
}

// The hand shows the first move: from the empty basin to the table, and once all six are in, from
// the full basin to the stove's mouth. Every arrival starts the same path again.
void Level_03::help()
{
    const PicObject* t = nullptr;
    QPoint target;
    if (STATUS_LEVEL == 0) {
        t = tazik[0];
        target = QPoint(table->x() + table->width() / 2, table->y());
    } else if (STATUS_LEVEL == 7) {
        t = tazik[6];
        target = QPoint(WIDTH_SCREEN / 6, HEIGHT_SCREEN / 2);
    } else {
        return;
    }
    const QPoint start = t->pos() + QPoint(t->width() / 2, t->height() / 2);
    hand->move(start); // the jump back to the start shows at once
    hand->move_to_xy(start.x(), target.x(), start.y(), target.y(), 2);
}

// Only a left press on one of the things to bring takes it up; pressing does not look at the stage.
// Presses on the background and on the other sprites take nothing up, but the moves and the
// release that follow are still handled with what was taken up before.
void Level_03::mousePressEvent(QMouseEvent* pe)
{
    auto* pressed = qobject_cast<PicObject*>(sender());
    if (!pressed || pe->button() != Qt::LeftButton)
        return;
    name_active_object = pressed->objectName();
    CURRENT_OBJECT = name_active_object.toInt();
    hand->hide();
    disconnect(hand, &PicObject::move_end, this, &Level_03::help);
    pressed->stop_move(); // taken up again on its way home, it follows only the pointer
}

// The thing taken up follows the pointer with its centre, where the stage lets it move at all.
void Level_03::mouseMoveEvent(QMouseEvent* pe)
{
    PicObject* s = nullptr;
    if (CURRENT_OBJECT == empty_basin && STATUS_LEVEL == 0)
        s = active_object();
    else if (STATUS_LEVEL >= 1 && STATUS_LEVEL <= 6 && CURRENT_OBJECT >= 0 && CURRENT_OBJECT < 6)
        s = produkt[CURRENT_OBJECT];
    else if (STATUS_LEVEL == 7 && CURRENT_OBJECT == full_basin)
        s = tazik[6];
    if (!s)
        return;
    // Dragged from the background while it still glides home, it follows only the pointer too.
    s->stop_move();
    s->raise();
    levelkit::centre_on(s, pe->position());
}

void Level_03::mouseReleaseEvent(QMouseEvent* pe)
{
    if (CURRENT_OBJECT == levelkit::no_selection)
        return;
    if (STATUS_LEVEL == 0 && CURRENT_OBJECT == empty_basin)
        drop_basin(pe);
    else if (STATUS_LEVEL >= 1 && STATUS_LEVEL <= 6 && CURRENT_OBJECT != empty_basin)
        drop_ingredient(pe);
    else if (STATUS_LEVEL == 7 && CURRENT_OBJECT == full_basin)
        drop_full_basin(pe);
}

// The empty basin counts as on the table when its top-left corner lies over the table, from half
// a table height above its top edge to an eighth below it.
bool Level_03::basin_over_table() const
{
    const PicObject* b = tazik[0];
    return table->x() <= b->x() && b->x() <= table->x() + table->width()
           && table->y() - table->height() / 2 <= b->y()
           && b->y() <= table->y() + table->height() / 8;
}

void Level_03::drop_basin(QMouseEvent* pe)
{
    if (!basin_over_table()) {
        return_object(pe);
        Sound::of(sound)->play(levelkit::wrong_sound); // still held: the next release judges again
        return;
    }
    PicObject* b = tazik[0];
    b->stop_move(); // a glide home left over from a wrong drop would carry it off the table
    b->move(on_table(b));
    ++STATUS_LEVEL;
    CURRENT_OBJECT = levelkit::no_selection;
    ++NUMBER_PRODUKT;
    set_mysl();
    Sound::of(sound)->play(levelkit::right_sound);
}

// Only the wished ingredient's top-left corner is looked at, whichever one was dragged: it must
// lie over the basin, from half a basin height above its top edge to its bottom edge.
bool Level_03::wish_in_basin() const
{
    const PicObject* e = produkt[NUMBER_PRODUKT - 1];
    const PicObject* t = tazik[0]; // hidden or not, it keeps the basin's place on the table
    return t->x() <= e->x() && e->x() <= t->x() + t->width() && t->y() - t->height() / 2 <= e->y()
           && e->y() <= t->y() + t->height();
}

void Level_03::drop_ingredient(QMouseEvent* pe)
{
    if (!wish_in_basin()) {
        refuse(pe);
        return;
    }
    produkt[NUMBER_PRODUKT - 1]->hide();
    tazik[NUMBER_PRODUKT - 1]->hide();
    ++NUMBER_PRODUKT;
    tazik[NUMBER_PRODUKT - 1]->show();
    ++STATUS_LEVEL;
    if (STATUS_LEVEL > 6) {
        // All six are in: the hand comes back to show the way to the stove.
        connect(hand, &PicObject::move_end, this, &Level_03::help, Qt::UniqueConnection);
        hand->show();
        hand->raise();
        help();
    }
    set_mysl();
    Sound::of(sound)->play(levelkit::right_sound);
}

// The stove's mouth, the rectangle of pointer positions where the full basin is put in.
bool Level_03::in_stove(QPointF pointer) const
{
    const int W = WIDTH_SCREEN;
    const int H = HEIGHT_SCREEN;
    return W / 7 <= pointer.x() && pointer.x() <= W / 5 && H / 2 - H / 20 <= pointer.y()
           && pointer.y() <= H / 2 + H / 20;
}

// The pointer counts, wherever the basin sprite happens to be. Accepted once: nothing is held
// afterwards, so the finale cannot start again.
void Level_03::drop_full_basin(QMouseEvent* pe)
{
    if (!in_stove(pe->position())) {
        refuse(pe);
        return;
    }
    tazik[6]->hide();
    mysl->hide();
    button_back->hide();
    CURRENT_OBJECT = levelkit::no_selection;
    start_finale();
}

void Level_03::refuse(QMouseEvent* pe)
{
    return_object(pe);
    CURRENT_OBJECT = levelkit::no_selection;
    Sound::of(sound)->play(levelkit::wrong_sound);
}

PicObject* Level_03::active_object() const
{
    return findChild<PicObject*>(name_active_object);
}

// The thing last taken up glides from the pointer back to its home, 4 px along x every 1 ms.
void Level_03::return_object(QMouseEvent* pe)
{
    PicObject* s = active_object();
    if (!s || CURRENT_OBJECT < 0 || CURRENT_OBJECT >= coordinates.size())
        return;
    const QPoint to = home(CURRENT_OBJECT);
    const int px = static_cast<int>(pe->position().x());
    const int py = static_cast<int>(pe->position().y());
    s->stop_move(); // one glide at a time, at its own speed
    s->move_to_xy(px, to.x(), py, to.y(), 1, 4);
}

// The Kolobok appears where the basin stood and fades in.
void Level_03::start_finale()
{
    kolobok->opacity(0);
    kolobok->move(on_table(kolobok));
    kolobok->show();
    timer_show_kolobok = new QTimer(this);
    timer_show_kolobok->start(fade_tick_ms);
    connect(timer_show_kolobok, &QTimer::timeout, this, &Level_03::show_kolobok);
    Sound::of(sound)->play(QStringLiteral("qrc:/resource/sound/show.mp3"));
}

// One step of the fade; on the last one the bounce begins, with the knock ready to play.
void Level_03::show_kolobok()
{
    // The fade's step, back at 0 once the Kolobok has faded in; a static of this function, not a
    // member, as the level's interface has it.
    static int opacity = 0;
    ++opacity;
    kolobok->opacity(opacity);
    kolobok->show();
    if (opacity < fade_ticks)
        return;
    timer_show_kolobok->stop();
    disconnect(timer_show_kolobok, &QTimer::timeout, this, &Level_03::show_kolobok);
    levelkit::destroy(timer_show_kolobok);
    timer_victory = new QTimer(this);
    timer_victory->start(bounce_tick_ms);
    connect(timer_victory, &QTimer::timeout, this, &Level_03::victory);
    Sound::of(sound)->load(QStringLiteral("qrc:/resource/sound/tuk.mp3"));
    opacity = 0;
}

// One tick of the bounce: diagonally, 5 px along each axis, knocking at every wall. The four
// checks run one after the other, each seeing the flags as the ones before left them, so in a
// tick where a flag flips a second check moves the Kolobok back along that axis.
void Level_03::victory()
{
    // The bounce state lives for the whole run; it is back at its start when a bounce ends. It is
    // kept in statics of this function, not in members, as the level's interface has it.
    static int x = 0;
    static int y = 0;
    static bool FLAG_X = true; // moving right
    static bool FLAG_Y = true; // moving down
    static int index = 0;      // ticks so far
    if (index == 0) {
        const QPoint start = on_table(kolobok);
        x = start.x();
        y = start.y();
    }
    ++index;
    if (index >= bounce_ticks) {
        timer_victory->stop();
        disconnect(timer_victory, &QTimer::timeout, this, &Level_03::victory);
        FLAG_X = true;
        FLAG_Y = true;
        index = 0;
        emit next_level(4); // the last action: the shell deletes the level inside this emission
        return;
    }
    const int right = WIDTH_SCREEN - kolobok->width();
    const int bottom = HEIGHT_SCREEN - kolobok->height();
    for (const Direction& d : directions) {
        if (FLAG_X != d.rightward || FLAG_Y != d.downward)
            continue;
        x += d.rightward ? bounce_step : -bounce_step;
        y += d.downward ? bounce_step : -bounce_step;
        if (d.rightward ? x >= right : x <= 0) {
            FLAG_X = !d.rightward;
            Sound::of(sound)->replay(); // the knock, from its beginning
        }
        if (d.downward ? y >= bottom : y <= 0) {
            FLAG_Y = !d.downward;
            Sound::of(sound)->replay();
        }
    }
    kolobok->move(x, y);
}

// A pass of one animal, drawn anew each time (it may be the same one again).
void Level_03::animate()
{
    const Animal pass = animal(rnd(0, 3), WIDTH_SCREEN, HEIGHT_SCREEN);
    prosrach->resize(pass.frame.size());
    prosrach->move(pass.frame.topLeft());
    animate_persone->load(pass.picture);
    animate_persone->move(pass.first_x, 0);
    animate_persone->move_to_x(pass.from_x, pass.to_x, 0, animal_step_ms);
    animate_persone->animation_start(pass.size.width(), pass.size.height());
    animate_persone->show();
}

int Level_03::rnd(int a, int b)
{
    return levelkit::rnd(a, b);
}
