#include "level_06.h"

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

// The fifteen pictures of the pairs: card i and card i + 15 show face i, and no other two cards
// share a picture.
constexpr int pairs = 15;
constexpr int cards = 2 * pairs;
constexpr std::array<const char*, pairs> faces = {{
    ":/resource/lev_06/babka.png",
    ":/resource/lev_06/dedka.png",
    ":/resource/lev_06/chesnok1.png",
    ":/resource/lev_06/grusha1.png",
    ":/resource/lev_06/kartoshka1.png",
    ":/resource/lev_06/koshka.png",
    ":/resource/lev_06/morkovka1.png",
    ":/resource/lev_06/myshka.png",
    ":/resource/lev_06/ogurec1.png",
    ":/resource/lev_06/rediska1.png",
    ":/resource/lev_06/kelvo.png",
    ":/resource/lev_06/tomat.png",
    ":/resource/lev_06/tykva1.png",
    ":/resource/lev_06/vnuchka.png",
    ":/resource/lev_06/zuchka.png",
}};
const QString back_picture = QStringLiteral(":/resource/lev_06/plitka.jpg");

constexpr int rows = 5;
constexpr int columns = 6;

// Two cards face up stay so long before they are compared.
constexpr int show_ms = 700;
// The celebration's clock: the win is reported on its third tick, 9 s after the last pair.
constexpr int victory_ms = 3000;
// The hands slide down 10 px every 40 ms.
constexpr int hand_step_ms = 40;

// A sprite made without a picture and then given one, W/14 x H/6 and hidden, at the grid's corner
// until the grid is laid out.
PicObject* make_card(QWidget* level, const QString& picture, int w, int h)
{
    auto* sprite = new PicObject(level);
    sprite->load(picture);
    sprite->resize_object(w / 14, h / 6);
    sprite->move(w / 6, h / 20);
    sprite->hide();
    return sprite;
}

// The top-left corner of the grid's cell in row r and column c: the cards stand W/80 apart across
// and H/60 apart down, the grid's corner at (W/6, H/20).
QList<int> cell(int r, int c, int w, int h)
{
    return {w / 6 + c * (w / 14 + w / 80), h / 20 + r * (h / 6 + h / 60)};
}

} // namespace

Level_06::Level_06(QWidget* parent)
    : QMainWindow(parent)
{
    levelkit::init_level_window(this);
}

Level_06::~Level_06()
{
    Sound::retire(sound, output);
    levelkit::destroy(hand[0], hand[1]);
    for (int i = 0; i < cards; ++i)
        levelkit::destroy(card[i], inv_card[i]);
    levelkit::destroy(anime_cat_1, anime_cat_2, cat, timer_show, timer_victory, sound, output,
                      button_back, background);
    coordinates_card.clear();
}

void Level_06::initial()
{
    const int W = WIDTH_SCREEN;
    const int H = HEIGHT_SCREEN;
    timer_show = new QTimer(this);
    timer_victory = new QTimer(this);
    connect(timer_show, &QTimer::timeout, this, &Level_06::checking_for_math);
    connect(timer_victory, &QTimer::timeout, this, &Level_06::victory);
    Sound::make(this, sound, output, 1.0f);
    levelkit::set_game_cursor(this);
    background = levelkit::make_background(this, QStringLiteral(":/resource/lev_06/fon.jpg"));
    button_back = levelkit::make_back_button(this, W, H);
    cat = levelkit::make_sprite(this, QStringLiteral(":/resource/lev_06/cat.png"),
                                QSize(W / 6, H / 2));
    cat->move(W - cat->width(), H - cat->height());
    cat->show();
    anime_cat_1 = new PicObject(QStringLiteral(":/resource/lev_06/321.gif"), this);
    anime_cat_2 = new PicObject(QStringLiteral(":/resource/lev_06/cat-cats.gif"), this);
    anime_cat_1->hide();
    anime_cat_2->hide();
    create_rubaha();
    create_cards();
    create_coordinates_list();
    mix_coordinates();
    arrange_card();
    for (PicObject*& h : hand) {
        h = levelkit::make_hand(this, W, H);
        h->raise();
    }
    connect(hand[1], &PicObject::move_end, this, &Level_06::help);
    HELP_CARD = rnd(0, pairs - 1);
    help();
}

// The backs come first, so that the faces, made after them, lie in front.
void Level_06::create_rubaha()
{
    for (int i = 0; i < cards; ++i) {
        inv_card[i] = make_card(this, back_picture, WIDTH_SCREEN, HEIGHT_SCREEN);
        inv_card[i]->setObjectName(QString::number(i)); // how a press tells which card it was
        connect(inv_card[i], &PicObject::clicked, this, &Level_06::mousePressEvent);
    }
}

// The faces are connected to nothing, so a card face up keeps a press on it to itself.
void Level_06::create_cards()
{
    for (int i = 0; i < cards; ++i)
        card[i] =
            make_card(this, QString::fromLatin1(faces[i % pairs]), WIDTH_SCREEN, HEIGHT_SCREEN);
}

// The cells in row order, each back shown in its own cell until the shuffle.
void Level_06::create_coordinates_list()
{
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const QList<int> place = cell(r, c, WIDTH_SCREEN, HEIGHT_SCREEN);
            inv_card[columns * r + c]->move(place[0], place[1]);
            inv_card[columns * r + c]->show();
            coordinates_card.append(place);
        }
    }
}

// Every cell in turn swaps with one drawn from all thirty.
void Level_06::mix_coordinates()
{
    levelkit::shuffle(coordinates_card);
}

// Each card, face and back together, goes to the cell it drew; only the backs show.
void Level_06::arrange_card()
{
    for (int i = 0; i < cards; ++i) {
        const QList<int>& place = coordinates_card[i];
        card[i]->move(place[0], place[1]);
        inv_card[i]->move(place[0], place[1]);
    }
}

void Level_06::get_width(int w)
{
    WIDTH_SCREEN = w;
}

void Level_06::get_height(int h)
{
    HEIGHT_SCREEN = h;
}

// Each hand slides down by H/7 from the middle of one card of the pair, a quarter of the way in
// from its left edge; when the second arrives, both start over.
void Level_06::help()
{
    const int pair[2] = {HELP_CARD, HELP_CARD + pairs};
    for (int k = 0; k < 2; ++k) {
        const PicObject* c = card[pair[k]];
        const int x = c->x() + c->width() / 4;
        const int y = c->y() + c->height() / 2;
        hand[k]->move(x, y); // the jump back up shows at once
        hand[k]->move_to_y(x, y, y + HEIGHT_SCREEN / 7, hand_step_ms);
    }
}

// Presses on the background come without a sender, presses on a back through its clicked(). The
// faces and the cat keep their presses to themselves; the hands let them through to what lies
// beneath.
void Level_06::mousePressEvent(QMouseEvent* pe)
{
    if (hand[1])
        levelkit::destroy(hand[0], hand[1]); // the first press ends the demonstration for good
    if (CLICKED_CARD != levelkit::no_selection)
        return; // two cards are up and about to be compared
    if (!sender() || pe->button() != Qt::LeftButton)
        return;
    const int n = sender()->objectName().toInt();
    CLICKED_CARD = n;
    if (OPEN_CARD[0] == levelkit::no_selection) {
        OPEN_CARD[0] = n;
        turn_up(n);
        CLICKED_CARD = levelkit::no_selection;
    } else if (OPEN_CARD[1] == levelkit::no_selection) {
        OPEN_CARD[1] = n;
        turn_up(n);
        timer_show->start(show_ms); // until then every press stops above
    }
}

// Fires once, 700 ms after the second card was turned. Cards i and i + 15 are the pair.
void Level_06::checking_for_math()
{
    timer_show->stop();
    const bool match = OPEN_CARD[0] - OPEN_CARD[1] == pairs || OPEN_CARD[1] - OPEN_CARD[0] == pairs;
    Sound::of(sound)->play(match ? levelkit::right_sound : levelkit::wrong_sound);
    for (int& n : OPEN_CARD) {
        if (match)
            take_away(n);
        else
            turn_down(n);
        n = levelkit::no_selection;
    }
    CLICKED_CARD = levelkit::no_selection;
    if (!match)
        return;
    ++COUNTER;
    if (COUNTER == pairs) {
        victory(); // with the sound of the last pair
        timer_victory->start(victory_ms);
    }
}

void Level_06::turn_up(int n)
{
    inv_card[n]->hide();
    card[n]->show();
}

void Level_06::turn_down(int n)
{
    card[n]->hide();
    inv_card[n]->show();
}

// A found card's face goes; its back stays hidden, so its cell stays empty.
void Level_06::take_away(int n)
{
    levelkit::destroy(card[n]);
}

// Called by the last pair and then by every tick of the clock. The back button goes with the last
// pair, the cats dance from then on, and the fourth call reports the win.
void Level_06::victory()
{
    // Calls of this celebration, back at 0 once it has reported the win; a static of this function,
    // not a member, as the level's interface has it.
    static int count = 0;
    const int W = WIDTH_SCREEN;
    const int H = HEIGHT_SCREEN;
    button_back->hide();
    if (count == 0) {
        for (PicObject* dance : {anime_cat_1, anime_cat_2}) {
            dance->show();
            dance->animation_start(W / 6, H / 3);
        }
        anime_cat_1->move(W / 6, H - anime_cat_1->height());
        anime_cat_2->move(W - W / 2, H - anime_cat_2->height());
    }
    if (count <= 2) {
        ++count;
        return;
    }
    count = 0;
    Sound::of(sound)->stop();
    emit next_level(7); // the last action: the shell deletes the level inside this emission
}

int Level_06::rnd(int a, int b)
{
    return levelkit::rnd(a, b);
}
