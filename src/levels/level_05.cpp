#include "level_05.h"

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

// The six pictures the dog may think of, each whole and cut into nine pieces.
constexpr int picture_sets = 6;

QString whole_picture(int nabor)
{
    return QStringLiteral(":/resource/lev_05/00-%1.png").arg(nabor);
}

// Piece i of a set is the part of the whole picture that belongs in cell i.
QString piece_picture(int i, int nabor)
{
    return QStringLiteral(":/resource/lev_05/0%1-%2.png").arg(i + 1).arg(nabor);
}

const QString cell_picture = QStringLiteral(":/resource/lev_05/cyan.png");
const QString bark_sound = QStringLiteral("qrc:/resource/sound/lay.mp3");

// Cells and pieces are the same size: a ninth of the screen across, a fifth down.
constexpr levelkit::ScreenPart piece_size = {9, 5};

// The tray is an L below and to the right of the grid. Piece 0 lies just below the grid's left
// column; every later piece lies a small gap to the right of an earlier one, and level with, or
// one piece and a small gap above, another earlier one.
struct TraySlot
{
    int right_of; // the piece whose right edge it follows
    int row_of;   // the piece whose row it takes...
    bool above;   // ...or the row just above that piece
};

constexpr std::array<TraySlot, 8> tray = {{
    {0, 0, false}, // 1: the bottom row
    {1, 1, false}, // 2
    {2, 2, false}, // 3
    {2, 3, true},  // 4: the column right of the grid, climbing
    {2, 4, true},  // 5
    {2, 5, true},  // 6
    {4, 0, true},  // 7: beside the column's foot
    {4, 0, false}, // 8: the bottom row's far end
}};

// The dog's run of the win takes one pixel a millisecond, and it comes again every 3 seconds;
// the third time it has come, the level is over.
constexpr int victory_interval_ms = 3000;
constexpr int victory_runs = 3;

} // namespace

Level_05::Level_05(QWidget* parent)
    : QMainWindow(parent)
{
    levelkit::init_level_window(this);
}

Level_05::~Level_05()
{
    Sound::retire(sound, output);
    levelkit::destroy(output, sound, background, button_back, pic_mysl, mysl, dog);
    for (PicObject*& square : panel)
        levelkit::destroy(square);
    for (PicObject*& piece : pazl)
        levelkit::destroy(piece);
    levelkit::destroy(dog_victory, hand, timer_victory);
    coordinates_panel.clear();
    coordinates_pazl.clear();
}

void Level_05::initial()
{
    Sound::make(this, sound, output, 1.0f);
    levelkit::set_game_cursor(this);
    background = levelkit::make_background(this, QStringLiteral(":/resource/lev_05/dvor.jpeg"));
    button_back = levelkit::make_back_button(this, WIDTH_SCREEN, HEIGHT_SCREEN);
    make_dog();
    make_cells();
    const int nabor = rnd(0, picture_sets - 1);
    pic_mysl = levelkit::make_sprite(mysl, whole_picture(nabor),
                                     QSize(WIDTH_SCREEN / 11, HEIGHT_SCREEN / 6));
    pic_mysl->move(mysl->width() / 3, mysl->height() / 5);
    pic_mysl->show();
    make_pieces(nabor);
    lay_out_tray();
    make_hand();
}

// The dog sits at the right of the yard with her thought bubble above her, to the right.
void Level_05::make_dog()
{
    const int W = WIDTH_SCREEN;
    const int H = HEIGHT_SCREEN;
    dog = levelkit::make_sprite(this, QStringLiteral(":/resource/lev_05/zuchka.png"),
                                QSize(W / 4, H / 2 + H / 20));
    dog->move(W / 2 + W / 8, H / 2 - H / 8);
    dog->show();
    mysl = levelkit::make_sprite(this, QStringLiteral(":/resource/lev_02/mysl.png"),
                                 QSize(W / 4, H / 3 + H / 15));
    mysl->move(dog->x() + dog->width() / 2, dog->y() - dog->height() / 2 - dog->height() / 6);
    mysl->show();
}

// The grid at the top left: cell 0 is placed first, and the others follow from its place and
// size, row by row.
void Level_05::make_cells()
{
    const QSize size = levelkit::size_of(piece_size, WIDTH_SCREEN, HEIGHT_SCREEN);
    panel[0] = levelkit::make_sprite(this, cell_picture, size);
    coordinates_panel.append({WIDTH_SCREEN / 40, HEIGHT_SCREEN / 6});
    panel[0]->move(cell(0));
    const QRect first = panel[0]->geometry();
    for (int i = 1; i < 9; ++i)
        coordinates_panel.append(
            {first.x() + (i % 3) * first.width(), first.y() + (i / 3) * first.height()});
    for (int i = 1; i < 9; ++i) {
        panel[i] = levelkit::make_sprite(this, cell_picture, size);
        panel[i]->move(cell(i));
        panel[i]->show();
    }
}

// The pieces are named by their number, which the press handler reads back. They stay hidden
// until they lie in the tray.
void Level_05::make_pieces(int nabor)
{
    const QSize size = levelkit::size_of(piece_size, WIDTH_SCREEN, HEIGHT_SCREEN);
    for (int i = 0; i < 9; ++i) {
        pazl[i] = levelkit::make_sprite(this, piece_picture(i, nabor), size);
        pazl[i]->hide();
        pazl[i]->setObjectName(QString::number(i));
        connect(pazl[i], &PicObject::clicked, this, &Level_05::mousePressEvent);
    }
}

// The slots are laid out in piece order, each from pieces already laid; then whole slots are
// shuffled among the pieces, and each piece goes to the slot it drew.
void Level_05::lay_out_tray()
{
    const int gap_x = WIDTH_SCREEN / 90;
    const int gap_y = HEIGHT_SCREEN / 100;
    pazl[0]->move(panel[0]->x(), panel[6]->y() + HEIGHT_SCREEN / 5 + gap_y);
    for (int i = 1; i < 9; ++i) {
        const PicObject* left = pazl[tray[i - 1].right_of];
        const PicObject* row = pazl[tray[i - 1].row_of];
        pazl[i]->move(left->x() + left->width() + gap_x,
                      tray[i - 1].above ? row->y() - row->height() - gap_y : row->y());
    }
    for (const PicObject* piece : pazl)
        coordinates_pazl.append({piece->x(), piece->y()});
    levelkit::shuffle(coordinates_pazl);
    for (int i = 0; i < 9; ++i) {
        pazl[i]->move(tray_slot(i));
        pazl[i]->show();
        // A piece sent back stands exactly on its slot once its glide ends.
        levelkit::land_on_arrival(pazl[i], [this, i] { return tray_slot(i); });
    }
}

// The hand starts at a fixed spot and at once begins to show the first move, over and over.
void Level_05::make_hand()
{
    hand = levelkit::make_hand(this, WIDTH_SCREEN, HEIGHT_SCREEN);
    hand->move(500, 500);
    hand->show();
    hand->raise();
    help();
    connect(hand, &PicObject::move_end, this, &Level_05::help);
}

QPoint Level_05::cell(int i) const
{
    const QList<int>& place = coordinates_panel[i];
    return QPoint(place[0], place[1]);
}

QPoint Level_05::tray_slot(int i) const
{
    const QList<int>& place = coordinates_pazl[i];
    return QPoint(place[0], place[1]);
}

void Level_05::get_width(int w)
{
    WIDTH_SCREEN = w;
}

void Level_05::get_height(int h)
{
    HEIGHT_SCREEN = h;
}

// One repeat of the win: the bubble and the back button go, the bark and the run start again,
// and after the third repeat the level reports level 6 as its last action (the shell deletes it
// inside that report).
void Level_05::victory()
{
    // The repeats of the win under way, back at 0 once it is over; a static of this function, not a
    // member, as the level's interface has it.
    static int count = 0;
    mysl->hide();
    button_back->hide();
    Sound::of(sound)->start(); // the bark, still the player's sound: on if it plays, anew if not
    run_dog();
    ++count;
    if (count < victory_runs)
        return;
    count = 0;
    Sound::of(sound)->stop();
    emit next_level(6);
}

// The hand glides from the middle of piece 0, wherever the shuffle put it, to the middle of its
// cell; its arrival starts it again.
void Level_05::help()
{
    const PicObject* piece = pazl[0];
    const PicObject* target = panel[0];
    hand->move_to_xy(piece->x() + piece->width() / 2, target->x() + target->width() / 2,
                     piece->y() + piece->height() / 2, target->y() + target->height() / 2, 5);
}

// Any press that reaches the level, on a piece or on the bare yard, ends the hand's show. Only a
// left press on a piece takes it up; a piece taken up on its way back to the tray stops there and
// follows only the pointer.
void Level_05::mousePressEvent(QMouseEvent* pe)
{
    levelkit::destroy(hand);
    auto* pressed = qobject_cast<PicObject*>(sender());
    if (ACTIVE_PAZL != levelkit::no_selection || !pressed || pe->button() != Qt::LeftButton)
        return;
    ACTIVE_PAZL = pressed->objectName().toInt();
    pazl[ACTIVE_PAZL]->stop_move();
}

// The piece taken up lies on top of everything, its middle under the pointer.
void Level_05::mouseMoveEvent(QMouseEvent* pe)
{
    if (ACTIVE_PAZL == levelkit::no_selection)
        return;
    pazl[ACTIVE_PAZL]->raise();
    levelkit::centre_on(pazl[ACTIVE_PAZL], pe->position());
}

// A piece let go near its own cell snaps in; anywhere else it glides back to its tray slot from
// where it hangs, 10 px along x every millisecond. Whatever was let go of, even nothing, the
// picture is then looked at: once all nine pieces are in, the win begins, only the first time.
void Level_05::mouseReleaseEvent(QMouseEvent* pe)
{
    if (ACTIVE_PAZL != levelkit::no_selection) {
        PicObject* piece = pazl[ACTIVE_PAZL];
        if (near_own_cell(ACTIVE_PAZL, levelkit::corner_centred_on(piece, pe->position()))) {
            piece->move(cell(ACTIVE_PAZL));
            Sound::of(sound)->play(levelkit::right_sound);
        } else {
            Sound::of(sound)->play(levelkit::wrong_sound);
            const QPoint slot = tray_slot(ACTIVE_PAZL);
            piece->move_to_xy(piece->x(), slot.x(), piece->y(), slot.y(), 1, 10);
        }
    }
    ACTIVE_PAZL = levelkit::no_selection;
    if (all_in_place() && !timer_victory)
        begin_victory();
}

// Within half a cell of the piece's own cell along both axes, the bounds included.
bool Level_05::near_own_cell(int piece, QPoint corner) const
{
    const QPoint target = cell(piece);
    const int half_w = panel[piece]->width() / 2;
    const int half_h = panel[piece]->height() / 2;
    return target.x() - half_w <= corner.x() && corner.x() <= target.x() + half_w
           && target.y() - half_h <= corner.y() && corner.y() <= target.y() + half_h;
}

bool Level_05::all_in_place() const
{
    for (int i = 0; i < 9; ++i) {
        if (pazl[i]->pos() != cell(i))
            return false;
    }
    return true;
}

// The bark replaces the sound of the last piece; the running dog crosses the bottom of the yard.
void Level_05::begin_victory()
{
    Sound::of(sound)->play(bark_sound);
    timer_victory = new QTimer();
    connect(timer_victory, &QTimer::timeout, this, &Level_05::victory);
    timer_victory->start(victory_interval_ms);
    dog_victory = new PicObject(this);
    dog_victory->load(QStringLiteral(":/resource/lev_05/dog1.gif"));
    dog_victory->animation_start(WIDTH_SCREEN / 8, HEIGHT_SCREEN / 6);
    run_dog();
    // Until the run's first step the dog waits at its start, beyond the right edge, rather than
    // at the top-left corner where every new sprite begins.
    dog_victory->move(WIDTH_SCREEN + dog_victory->width(), HEIGHT_SCREEN - dog_victory->height());
    dog_victory->show();
}

// From just beyond the right edge to just beyond the left, along the bottom, 1 px a millisecond.
// A run still under way when the next begins is ended first: two runs at once would add their
// steps, and the dog would cross at twice the speed.
void Level_05::run_dog()
{
    const int w = dog_victory->width();
    dog_victory->stop_move();
    dog_victory->move_to_x(WIDTH_SCREEN + w, -w, HEIGHT_SCREEN - dog_victory->height(), 1, 1);
}

int Level_05::rnd(int a, int b)
{
    return levelkit::rnd(a, b);
}
