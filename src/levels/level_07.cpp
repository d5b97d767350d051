#include "level_07.h"

#include "picobject.h"
#include "sound.h"

#include <QAudioOutput>
#include <QLabel>
#include <QMediaPlayer>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <iterator>

namespace {

// The grid is four tiles across and four down; tile i (1..16) lies in row (i - 1) / 4 and column
// (i - 1) % 4, counted from the top left.
constexpr int grid_side = 4;
constexpr int tiles = grid_side * grid_side;

// One clock tick of the celebration; next_level() comes on the fourth call of victory(), the first
// being the winning turn itself, so three ticks (nine seconds) after it.
constexpr int celebration_tick_ms = 3000;
constexpr int celebration_calls = 4;

// The hand's tap: down onto the tile by a twentieth of the screen's height, 10 px every 70 ms.
constexpr int tap_step_ms = 70;

// The whole picture of set `set` (0..3), shown as the model in the bubble.
QString solved_picture(int set)
{
    return QStringLiteral(":/resource/lev_07/00-%1.png").arg(set);
}

// Tile `tile` (1..16) of set `set`: the tile number always has two digits, 01 to 16.
QString tile_picture(int tile, int set)
{
    return QStringLiteral(":/resource/lev_07/%1-%2.png")
        .arg(tile, 2, 10, QLatin1Char('0'))
        .arg(set);
}

// The quarter turns a press with `button` gives a tile: the left button one way, the right one
// the other, any other button none.
int quarter_turns(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return -1;
    default: return 0;
    }
}

// A count that runs round a circle of `full`: one step past the last is the first again, one step
// back from the first is the last.
int round_the_circle(int value, int full)
{
    return (value % full + full) % full;
}

} // namespace

Level_07::Level_07(QWidget* parent)
    : QMainWindow(parent)
{
    levelkit::init_level_window(this);
}

Level_07::~Level_07()
{
    Sound::retire(sound, output);
    for (int i = 1; i <= tiles; ++i)
        levelkit::destroy(puzle[i]);
    // The model before the bubble that holds it.
    levelkit::destroy(puzle[0], mysl, myschka, chees, mouse, mouse_victory, timer_animation, hand,
                      sound, output, button_back, background);
    std::fill(std::begin(position_pusle), std::end(position_pusle), 0);
    std::fill(std::begin(angle_of_rotate), std::end(angle_of_rotate), 0);
}

void Level_07::initial()
{
    const int W = WIDTH_SCREEN;
    const int H = HEIGHT_SCREEN;
    Sound::make(this, sound, output, 1.0f);
    levelkit::set_game_cursor(this);
    background = levelkit::make_background(this, QStringLiteral(":/resource/lev_07/dvor.jpg"));
    button_back = levelkit::make_back_button(this, W, H);

    myschka = levelkit::make_sprite(this, QStringLiteral(":/resource/lev_07/myshka.png"),
                                    QSize(W / 6, H / 3));
    myschka->move(W - 2 * myschka->width(), H - myschka->height());
    myschka->show();
    mouse = levelkit::make_animation(this, QStringLiteral(":/resource/lev_07/ura.gif"),
                                     QSize(W / 5, H / 3));
    mouse->move(W / 20, H - mouse->height());
    mouse->show();
    // Just left of the grid's top row, where the path begins.
    chees = levelkit::make_sprite(this, QStringLiteral(":/resource/lev_07/syr.png"),
                                  QSize(W / 10, H / 5));
    chees->move(W / 8, H / 6);
    chees->show();
    mysl = levelkit::make_sprite(this, QStringLiteral(":/resource/lev_02/mysl.png"),
                                 QSize(W / 4, H / 3 + H / 15));
    // Over the thinking mouse, from the middle of its head rightwards. On a 1920x1080 screen that
    // ends at the right edge; on a screen whose width the sixths and quarters do not divide evenly
    // it would reach a pixel beyond it, so there it keeps to the edge.
    mysl->move(std::min(myschka->x() + myschka->width() / 2, W - mysl->width()),
               myschka->y() - myschka->height());
    mysl->show();

    create_puzle();
    rotate_puzle();
    // Nothing else tells a child that a tap turns a tile: the hand shows it, as on every level.
    hand = levelkit::make_hand(this, W, H);
    hand->raise();
    connect(hand, &PicObject::move_end, this, &Level_07::show_tap);
    show_tap();
}

void Level_07::get_width(int w)
{
    WIDTH_SCREEN = w;
}

void Level_07::get_height(int h)
{
    HEIGHT_SCREEN = h;
}

// One of the four pictures: its model in the bubble and its sixteen tiles, upright, in the grid.
// A tile is known by its object name, its number.
void Level_07::create_puzle()
{
    const int W = WIDTH_SCREEN;
    const int H = HEIGHT_SCREEN;
    const int s = rnd(0, 3);
    puzle[0] = levelkit::make_sprite(mysl, solved_picture(s), QSize(W / 12, H / 8));
    puzle[0]->move(mysl->width() / 4, mysl->height() / 4);
    puzle[0]->show();
    for (int i = 1; i <= tiles; ++i) {
        puzle[i] = levelkit::make_sprite(this, tile_picture(i, s), QSize(W / 10, H / 6));
        puzle[i]->setObjectName(QString::number(i));
        puzle[i]->raise();
        puzle[i]->hide();
        connect(puzle[i], &PicObject::clicked, this, &Level_07::mousePressEvent);
    }
    for (int r = 0; r < grid_side; ++r) {
        for (int c = 0; c < grid_side; ++c) {
            PicObject* tile = puzle[r * grid_side + c + 1];
            tile->move(W / 4 + c * (W / 10), H / 6 + r * (H / 6));
            tile->show();
        }
    }
}

// Every tile gets its own number of quarter turns; the draw is repeated while it leaves all of
// them upright, so the puzzle never starts solved.
void Level_07::rotate_puzle()
{
    bool all_upright = true;
    do {
        all_upright = true;
        for (int i = 1; i <= tiles; ++i) {
            const int p = rnd(0, 3);
            position_pusle[i] = p;
            angle_of_rotate[i] = 90 * p;
            puzle[i]->rotate_object(angle_of_rotate[i]);
            all_upright = all_upright && p == 0;
        }
    } while (all_upright);
}

// Only the tiles are connected here, so a press with a sender is a press on a tile. The first press
// that reaches the level, on a tile or beside the grid, ends the hand's show.
void Level_07::mousePressEvent(QMouseEvent* pe)
{
    levelkit::destroy(hand);
    const QObject* tile = sender();
    const int turns = quarter_turns(pe->button());
    // Once the path is whole the tiles stay as they are: a turn during the celebration could
    // break the finished picture under the dancing mouse, and turning the last tile back and forth
    // would win again, with a second clock that brings the end of the level sooner.
    if (!tile || turns == 0 || timer_animation)
        return;
    const int n = tile->objectName().toInt();
    CLICKED_PUZLE = n;
    position_pusle[n] = round_the_circle(position_pusle[n] + turns, 4);
    angle_of_rotate[n] = round_the_circle(angle_of_rotate[n] + 90 * turns, 360);
    puzle[n]->rotate_object(angle_of_rotate[n]);
    check_to_victory();
}

// The hand's fingertip comes down onto the middle of a tile that is not upright, and starts over
// from above at every arrival.
void Level_07::show_tap()
{
    const PicObject* tile = puzle[first_turned_tile()];
    const QPoint middle = tile->geometry().center();
    const int above = middle.y() - HEIGHT_SCREEN / 20;
    hand->move(middle.x(), above); // the lift back up shows at once
    hand->move_to_y(middle.x(), above, middle.y(), tap_step_ms);
}

// The lowest-numbered tile that is not upright; the puzzle never starts solved, and the hand is
// gone before the last tile is turned upright.
int Level_07::first_turned_tile() const
{
    const auto turned = std::find_if(std::begin(position_pusle) + 1, std::end(position_pusle),
                                     [](int turns) { return turns != 0; });
    return turned == std::end(position_pusle)
               ? 1
               : static_cast<int>(std::distance(std::begin(position_pusle), turned));
}

int Level_07::rnd(int a, int b)
{
    return levelkit::rnd(a, b);
}

void Level_07::check_to_victory()
{
    const int upright =
        static_cast<int>(std::count(std::begin(position_pusle) + 1, std::end(position_pusle), 0));
    if (upright != tiles)
        return;
    levelkit::destroy(puzle[0]);
    timer_animation = new QTimer(this);
    connect(timer_animation, &QTimer::timeout, this, &Level_07::victory);
    timer_animation->start(celebration_tick_ms);
    victory();
}

// Called by the winning turn and then by every tick of the celebration's clock. The count of calls
// lives for the whole run; it is back at 0 once the level has been reported won, so the next game's
// path counts from 0 again. The clock is left running: the shell deletes the level inside the
// report, which is why the report is the last thing done here.
void Level_07::victory()
{
    // The calls so far, in a static of this function, not a member, as the path's interface has it.
    static int k = 0;
    if (k == 0) {
        levelkit::destroy(mysl, myschka, button_back);
        const int W = WIDTH_SCREEN;
        const int H = HEIGHT_SCREEN;
        mouse_victory = levelkit::make_animation(this, QStringLiteral(":/resource/lev_07/ura1.gif"),
                                                 QSize(W / 4, H / 2));
        mouse_victory->move(W - mouse_victory->width(), H - mouse_victory->height());
        mouse_victory->show();
    }
    ++k;
    if (k != celebration_calls)
        return;
    k = 0;
    emit next_level(8);
}
