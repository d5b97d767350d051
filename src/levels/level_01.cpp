#include "level_01.h"

#include "chainheave.h"
#include "levelkit.h"
#include "picobject.h"
#include "sound.h"

#include <QAudioOutput>
#include <QColor>
#include <QLabel>
#include <QMediaPlayer>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSize>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <array>

namespace {

// The nine pictures of the task; the index is the position in `vegetable` and `vegetable_gray`. A
// picture and its silhouette share one size.
struct Vegetable
{
    const char* name;
    const char* picture;
    const char* silhouette;
    levelkit::ScreenPart size;
};

constexpr std::array<Vegetable, 9> vegetables = {{
    {"kelvo", ":/resource/lev_01/kelvo.png", ":/resource/lev_01/kelvo-gray.png", {10, 4}},
    {"baklagan", ":/resource/lev_01/baklagan.png", ":/resource/lev_01/baklagan-gray.png", {19, 7}},
    {"chesnok", ":/resource/lev_01/chesnok.png", ":/resource/lev_01/chesnok-gray.png", {15, 6}},
    {"grusha", ":/resource/lev_01/grusha.png", ":/resource/lev_01/grusha-gray.png", {15, 6}},
    {"morkovka", ":/resource/lev_01/morkovka.png", ":/resource/lev_01/morkovka-gray.png", {15, 5}},
    {"ogurec", ":/resource/lev_01/ogurec.png", ":/resource/lev_01/ogurec-gray.png", {12, 5}},
    {"tomat", ":/resource/lev_01/tomat.png", ":/resource/lev_01/tomat-gray.png", {12, 8}},
    {"tykva", ":/resource/lev_01/tykva.png", ":/resource/lev_01/tykva-gray.png", {12, 6}},
    {"rediska", ":/resource/lev_01/rediska.png", ":/resource/lev_01/rediska-gray.png", {13, 6}},
}};

// The nine slots of the silhouettes in the lower half of the screen (top-left corners), in slot
// order.
QList<QList<int>> slot_table(int W, int H)
{
    return {
        {W / 25, H - H / 4},
        {W / 60, H / 2 + H / 20},
        {W / 2 + W / 10, H / 2 + H / 3},
        {W / 2 + W / 3, H / 2 + H / 3},
        {W / 2 - W / 4, H / 2 + H / 4},
        {W / 2 - W / 20, H / 2 + H / 5},
        {W / 2 + W / 5, H / 2 + H / 5},
        {W / 6, H / 2 + H / 15},
        {W - W / 9, H / 2 + H / 8},
    };
}

// The chain of the tale, one row for each won level. Every figure after the first stands over the
// right 1/overlap of the figure before it, as if pulling at it; its own size plays no part in
// where it stands.
struct Figure
{
    const char* picture;
    QSize size;
    int overlap; // 0 for the giant vegetable, which stands at the left edge
    int y;
};

std::array<Figure, 7> chain_table(int W, int H)
{
    return {{
        {":/resource/lev_01/kelvo.png", QSize((W / 10) * 2, (H / 4) * 2), 0, H / 2 + H / 8},
        {":/resource/lev_01/dedka.png", QSize(W / 5, H / 2), 3, H / 2},
        {":/resource/lev_01/babka.png", QSize(W / 5, H / 2), 5, H / 2},
        {":/resource/lev_01/vnuchka.png", QSize(W / 5, H / 2), 5, H / 2},
        {":/resource/lev_01/zuchka.png", QSize(W / 6, H / 3), 5, H - H / 3},
        {":/resource/lev_01/koshka.png", QSize(W / 6, H / 3), 5, H - H / 3},
        {":/resource/lev_01/myshka.png", QSize(W / 10, H / 6), 5, H - H / 5},
    }};
}

// The credits' letters are 22 points high on a 1920x1080 screen and grow and shrink with the
// screen, by the smaller of its two ratios to that one: fixed at 22 points, the lines ran out of
// their labels (a third of the screen wide, a quarter of it high) on a small netbook's screen and
// shrank to a corner's worth of print on a television.
QString credits_style(int W, int H)
{
    const int points = std::min(22 * W / 1920, 22 * H / 1080);
    return QStringLiteral("QLabel {color: yellow; font-size: %1pt;font-weight: bold;}").arg(points);
}

// The bubble that holds the pile, near the top right corner.
QRect bubble_place(int W, int H)
{
    return QRect(W - W / 4, H / 20, W / 5, H / 3);
}

// The next button, at the top right corner.
QRect next_button_place(int W, int H)
{
    return QRect(W - W / 12, H / 20, W / 20, H / 10);
}

// A credit label: yellow letters alone are hard to read on the light brown of the field, so every
// letter gets a dark edge, which makes it stand out on every ground it lies on. The edge is the
// text drawn eight times in dark brown round where the label then draws it in its own colour; the
// label paints once, as the end screen appears, and again only if something passes over it.
class OutlinedLabel : public QLabel
{
public:
    OutlinedLabel(const QString& text, QWidget* parent)
        : QLabel(text, parent)
    {
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(QColor(60, 30, 10));
        const int edge = std::max(1, font().pointSize() / 10); // 2 px at 22 points
        const QRect area = contentsRect();
        for (int dx = -edge; dx <= edge; dx += edge) {
            for (int dy = -edge; dy <= edge; dy += edge) {
                if (dx != 0 || dy != 0)
                    painter.drawText(area.translated(dx, dy), int(alignment()), text());
            }
        }
        painter.end();
        QLabel::paintEvent(event);
    }
};

// The happy end shows its end screen on this call: four seconds of the full chain after the first.
constexpr int ending_calls = 5;

// The rectangles share at least one pixel; rectangles that only touch at an edge do not count.
bool overlap_strictly(const QRect& a, const QRect& b)
{
    return a.x() + a.width() > b.x() && a.x() < b.x() + b.width() && a.y() + a.height() > b.y()
           && a.y() < b.y() + b.height();
}

} // namespace

Level_01::Level_01(QWidget* parent)
    : QMainWindow(parent)
{
    levelkit::init_level_window(this);
    // Unlike the other levels, the hub has its player from the start.
    Sound::make(this, sound, output, 1.0f);
}

Level_01::~Level_01()
{
    Sound::retire(sound, output);
    levelkit::destroy(button_next, button_back, button_end, background_lev01);
    for (int i = 0; i < 9; ++i)
        levelkit::destroy(vegetable[i], vegetable_gray[i]);
    levelkit::destroy(warehouse, bird, help, kelvo, dedka, babka, vnuchka, zuchka, cat, mouse,
                      timer_bird, sound, output, end_game, the_end, timer_end, about, about_1,
                      heave);
    value_i.clear();
    coordinates_g.clear();
}

void Level_01::initial()
{
    if (LEVEL_FLAG)
        return;
    LEVEL_FLAG = true;
    const int W = WIDTH_SCREEN;
    const int H = HEIGHT_SCREEN;
    timer_bird = new QTimer(this);
    background_lev01 = levelkit::make_background(this, QStringLiteral(":/resource/lev_01/fon.jpg"));
    make_credits();
    levelkit::set_game_cursor(this);
    warehouse = levelkit::make_sprite(this, QStringLiteral(":/resource/lev_01/icon.png"),
                                      bubble_place(W, H).size());
    warehouse->move(bubble_place(W, H).topLeft());
    warehouse->show();
    button_back = levelkit::make_back_button(this, W, H);
    button_next = levelkit::make_picture_button(this, QStringLiteral(":/resource/lev_01/next.png"),
                                                next_button_place(W, H));
    button_next->hide();
    make_end_screen();
    make_vegetables();
    coordinates_g = slot_table(W, H);
    make_silhouettes();
    mix_vegetables();
    place_silhouettes();
    stack_pile();
    animation_level();
}

// The two credit labels of the end screen, built hidden along the bottom edge.
void Level_01::make_credits()
{
    about = new OutlinedLabel(QStringLiteral("Pull Together\n"
                                             "made with love\n"
                                             "by the Pull Together team\n"
                                             "2026"),
                              this);
    about_1 = new OutlinedLabel(QStringLiteral("For every child\n"
                                               "who plays this game:\n"
                                               "we pull best\n"
                                               "when we pull together!"),
                                this);
    for (QLabel* label : {about, about_1})
        label->setAlignment(Qt::AlignCenter);
    place_credits();
    about->raise();
    about_1->raise();
    about->hide();
    about_1->hide();
}

void Level_01::place_credits()
{
    const int W = WIDTH_SCREEN;
    const int H = HEIGHT_SCREEN;
    for (QLabel* label : {about, about_1}) {
        label->resize(W / 3, H / 4);
        label->setStyleSheet(credits_style(W, H));
    }
    about->move(W - about->width(), H - about->height());
    about_1->move(about_1->width() / 2, H - about_1->height());
}

// The victory animation in the middle, its caption above it and the end button below it; all hidden
// until the happy end. The animation only starts with the end screen: a game takes many minutes,
// and frames decoded for nobody would cost an old computer dearly all that time.
void Level_01::make_end_screen()
{
    const int W = WIDTH_SCREEN;
    const int H = HEIGHT_SCREEN;
    end_game = new PicObject(QStringLiteral(":/resource/lev_01/victory.gif"), this);
    end_game->resize(W / 2, H / 2);
    end_game->hide();
    end_game->raise();
    the_end = levelkit::make_sprite(this, QStringLiteral(":/resource/lev_01/theend.png"),
                                    QSize(W / 4, H / 5));
    the_end->hide();
    the_end->raise();
    // The same arrow as the next button: "on" means "once more" here.
    button_end = levelkit::make_picture_button(this, QStringLiteral(":/resource/lev_01/next.png"),
                                               QRect(0, 0, W / 20, H / 10));
    button_end->hide();
    place_end_screen();
}

// The animation in the middle, its caption centred over it and the end button centred just below.
void Level_01::place_end_screen()
{
    end_game->move(WIDTH_SCREEN / 4, HEIGHT_SCREEN / 4);
    const int centre_x = end_game->x() + end_game->width() / 2;
    the_end->move(centre_x - the_end->width() / 2, end_game->y() - end_game->height() / 2);
    button_end->move(centre_x - button_end->width() / 2,
                     end_game->y() + end_game->height() + button_end->height() / 2);
}

// The nine pictures, each centred on the bubble; they are shown once the pile is stacked.
void Level_01::make_vegetables()
{
    for (int i = 0; i < 9; ++i) {
        vegetable[i] = levelkit::make_sprite(
            this, QString::fromLatin1(vegetables[i].picture),
            levelkit::size_of(vegetables[i].size, WIDTH_SCREEN, HEIGHT_SCREEN));
        vegetable[i]->setObjectName(QString::fromLatin1(vegetables[i].name));
    }
    for (PicObject* picture : vegetable) {
        connect(picture, &PicObject::clicked, this, &Level_01::mousePressEvent);
        picture->move(home_of(picture));
        connect(picture, &PicObject::move_end, this, [this, picture] { land_home(picture); });
    }
}

void Level_01::make_silhouettes()
{
    for (int i = 0; i < 9; ++i) {
        vegetable_gray[i] = levelkit::make_sprite(
            this, QString::fromLatin1(vegetables[i].silhouette),
            levelkit::size_of(vegetables[i].size, WIDTH_SCREEN, HEIGHT_SCREEN));
    }
    for (PicObject* silhouette : vegetable_gray)
        silhouette->show();
}

// Silhouette k goes to slot value_i[k], so the slots are shuffled along with the order.
void Level_01::place_silhouettes()
{
    for (int k = 0; k < 9; ++k) {
        x1[k] = coordinates_g[value_i[k]][0];
        y1[k] = coordinates_g[value_i[k]][1];
        vegetable_gray[k]->move(x1[k], y1[k]);
    }
}

// Raised from the last of the order to the first, so the picture that is due lies on top.
void Level_01::stack_pile()
{
    for (int j = 8; j >= 0; --j) {
        vegetable[value_i[j]]->raise();
        vegetable[value_i[j]]->show();
    }
}

// Everything goes where initial() and the tale would have put it on a screen of this size: the
// order of the task, the pictures placed so far, the chain and the ending stay as they are. A
// picture on its way home, or dragged, is home at once or where the pointer takes it next; the
// bird ends its crossing where it was headed and flies the new sky from its next one on.
void Level_01::lay_out()
{
    if (!LEVEL_FLAG)
        return;
    const int W = WIDTH_SCREEN;
    const int H = HEIGHT_SCREEN;
    levelkit::fill_primary_screen(this);
    place_credits();
    if (warehouse) {
        warehouse->resize_object(bubble_place(W, H).width(), bubble_place(W, H).height());
        warehouse->move(bubble_place(W, H).topLeft());
    }
    if (button_back)
        button_back->setGeometry(levelkit::back_button_place(W, H));
    if (button_next)
        button_next->setGeometry(next_button_place(W, H));
    if (end_game->isVisible())
        end_game->animation_start(W / 2, H / 2);
    else
        end_game->resize(W / 2, H / 2);
    the_end->resize_object(W / 4, H / 5);
    button_end->resize(W / 20, H / 10);
    place_end_screen();
    coordinates_g = slot_table(W, H);
    place_vegetables();
    place_figures();
    bird->animation_start(W / 10, H / 8);
    if (help) {
        help->resize_object(W / 20, H / 11);
        help_move_end(); // from the first picture's new place to its silhouette's
    }
}

// Until the task is won: the silhouettes in their slots, the placed pictures on them and the
// waiting ones in the bubble. The pictures of a won task have flown off the screen: laid out for a
// larger one, the place they are bound for could lie on it.
void Level_01::place_vegetables()
{
    if (LEVEL_END) {
        for (PicObject* picture : vegetable)
            picture->hide();
        return;
    }
    for (int i = 0; i < 9; ++i) {
        const QSize size = levelkit::size_of(vegetables[i].size, WIDTH_SCREEN, HEIGHT_SCREEN);
        vegetable[i]->resize_object(size.width(), size.height());
        vegetable_gray[i]->resize_object(size.width(), size.height());
    }
    place_silhouettes();
    for (int p = 0; p < 9; ++p) {
        PicObject* picture = vegetable[value_i[p]];
        if (p < CURRENT_OBJECT) {
            picture->move(vegetable_gray[value_i[p]]->pos());
        } else if (p > CURRENT_OBJECT || !CURRENT_OBJECT_ACTIVE) {
            picture->stop_move();
            picture->move(home_of(picture));
        }
    }
}

void Level_01::place_figures()
{
    const std::array<Figure, 7> chain = chain_table(WIDTH_SCREEN, HEIGHT_SCREEN);
    for (int number = 1; number <= 7 && figure(number); ++number) {
        const QSize size = chain[number - 1].size;
        figure(number)->resize_object(size.width(), size.height());
        figure(number)->move(chain_place(number));
    }
}

void Level_01::get_width(int w)
{
    WIDTH_SCREEN = w;
}

void Level_01::get_height(int h)
{
    HEIGHT_SCREEN = h;
}

// Adds the figure of the won level to the chain; the shell calls it with 2..7, each once and in
// this order, so the figure a new one stands against is on screen already.
void Level_01::view_rdbvgkm(int current_level)
{
    if (current_level < 1 || current_level > 7)
        return;
    if (current_level > 1 && !figure(current_level - 1))
        return; // out of the tale's order: nothing to stand against, so nobody joins
    const Figure row = chain_table(WIDTH_SCREEN, HEIGHT_SCREEN)[current_level - 1];
    PicObject*& shown = figure(current_level);
    shown = levelkit::make_sprite(this, QString::fromLatin1(row.picture), row.size);
    shown->move(chain_place(current_level));
    shown->show();
    if (current_level == 1) {
        LEVEL_END = true; // the sorting task takes no more drops
        button_next->show();
    }
}

// The member that holds figure `number` (1..7) of the chain.
PicObject*& Level_01::figure(int number)
{
    PicObject** const members[] = {&kelvo, &dedka, &babka, &vnuchka, &zuchka, &cat, &mouse};
    return *members[number - 1];
}

// Where figure `number` (1..7) stands: against the figure before it, which is on screen already.
QPoint Level_01::chain_place(int number)
{
    const Figure row = chain_table(WIDTH_SCREEN, HEIGHT_SCREEN)[number - 1];
    if (number == 1)
        return QPoint(0, row.y);
    const PicObject* before = figure(number - 1);
    return QPoint(before->x() + before->width() - before->width() / row.overlap, row.y);
}

// Called first by the shell after the last figure has joined, then every second by timer_end. The
// count lives for the whole run, not for one hub; it is back at 0 once an ending has shown its end
// screen, so a fresh hub after the restart counts from 0 again. Until the end screen, the chain
// pulls at the vegetable on every call, and on the last call before it the vegetable comes out.
void Level_01::happy_end()
{
    // The calls so far, in a static of this function, not a member, as the hub's interface has it.
    static int k = 0;
    if (k == 0)
        start_ending();
    ++k;
    if (k != ending_calls) {
        pull_at_the_vegetable(k == ending_calls - 1);
        return;
    }
    k = 0;
    show_end_screen();
}

// From here until the end screen no button is on screen, so nothing can cut the ending short. The
// shell's connections to the two buttons go with them.
void Level_01::start_ending()
{
    timer_end = new QTimer(this);
    connect(timer_end, &QTimer::timeout, this, &Level_01::happy_end);
    timer_end->start(1000);
    levelkit::destroy(button_back, button_next);
    heave = new ChainHeave(this, WIDTH_SCREEN, HEIGHT_SCREEN);
}

// The figures pull where they stand; what they paint moves, not where they stand.
void Level_01::pull_at_the_vegetable(bool last)
{
    const QList<PicObject*> chain = {kelvo, dedka, babka, vnuchka, zuchka, cat, mouse};
    if (last)
        heave->pull_out(chain,
                        QString::fromLatin1(chain_table(WIDTH_SCREEN, HEIGHT_SCREEN)[0].picture));
    else
        heave->heave(chain);
}

void Level_01::show_end_screen()
{
    levelkit::destroy(mouse, cat, zuchka, vnuchka, babka, dedka, kelvo);
    // The clock keeps running, but it has nothing more to do.
    disconnect(timer_end, &QTimer::timeout, this, &Level_01::happy_end);
    about->show();
    about_1->show();
    the_end->show();
    end_game->show();
    end_game->animation_start(WIDTH_SCREEN / 2, HEIGHT_SCREEN / 2); // on screen, so it plays
    button_end->show();
}

// Starts the hand's demonstration again from the first picture of the order to its silhouette.
void Level_01::help_move_end()
{
    help->hide();
    const PicObject* v = vegetable[value_i[0]];
    const PicObject* g = vegetable_gray[value_i[0]];
    help->move_to_xy(v->x(), g->x(), v->y(), g->y(), 3);
    help->show();
}

// The bird waits outside the right edge; about once in 15 s it crosses the sky again, at a new
// height, from the left edge.
void Level_01::flight_bird()
{
    const int a = rnd(0, 150);
    const int b = rnd(0, 150);
    if (a != b)
        return;
    const int y = rnd(0, HEIGHT_SCREEN / 10);
    bird->move_to_x(-bird->width(), WIDTH_SCREEN + bird->width(), y, 40);
    bird->raise();
    timer_bird->stop();
}

// The nine pictures fly off the screen, the giant vegetable comes out and level 2 is next.
void Level_01::victory()
{
    for (int i = 0; i < 9; ++i) {
        fly_off(vegetable[i]);
        // Asked for nine times within one moment, so it is heard once.
        Sound::of(sound)->play(QStringLiteral("qrc:/resource/sound/kelvo.wav"));
        levelkit::destroy(vegetable_gray[i]);
    }
    levelkit::destroy(warehouse);
    view_rdbvgkm(1);
    emit next_level(2); // the last action: the shell may act on the hub inside this emission
}

// Sends a picture off towards a random point beyond one of the four corners. The draws come in the
// order direction, x, y. The picture has left the game: a press where it passes goes to what lies
// under it, such as the next button, which shows at the same moment and which a child presses at
// once.
void Level_01::fly_off(PicObject* picture)
{
    const int W = WIDTH_SCREEN;
    const int H = HEIGHT_SCREEN;
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    const int d = rnd(0, 3); // 0 bottom-right, 1 top-right, 2 top-left, 3 bottom-left
    const int tx = d <= 1 ? rnd(W, 2 * W) : rnd(-2 * W, -W);
    const int ty = d == 0 || d == 3 ? rnd(H, 2 * H) : rnd(-2 * H, -H);
    picture->move_to_xy(picture->x(), tx, picture->y(), ty, 2, 4);
}

// Only a left press on a waiting picture picks up; presses that reach the hub on their own (on the
// background, a silhouette, the bubble or a placed picture) come without a sender.
void Level_01::mousePressEvent(QMouseEvent* pe)
{
    if (!sender() || pe->button() != Qt::LeftButton)
        return;
    CURRENT_OBJECT_ACTIVE = true;
    levelkit::destroy(help); // the child has found the first move; the hand does not come back
    // A picture picked up while it still glides home stops there and follows only the pointer.
    due_vegetable()->stop_move();
}

// Whichever waiting picture was pressed, the due one moves: its centre follows the pointer.
void Level_01::mouseMoveEvent(QMouseEvent* pe)
{
    if (!CURRENT_OBJECT_ACTIVE)
        return;
    PicObject* v = due_vegetable();
    v->raise();
    levelkit::centre_on(v, pe->position());
}

// Every release judges where the due picture lies, whether or not it was dragged.
void Level_01::mouseReleaseEvent(QMouseEvent*)
{
    if (LEVEL_END)
        return;
    PicObject* v = due_vegetable();
    const PicObject* g = due_silhouette();
    CURRENT_OBJECT_ACTIVE = false;
    // A glide home left over from an earlier wrong drop would carry the picture away from where
    // this release puts it.
    v->stop_move();
    if (overlap_strictly(v->geometry(), g->geometry()))
        place(v, g);
    else
        send_home(v);
}

// A right drop: the picture covers its silhouette for good and the next one is due.
void Level_01::place(PicObject* picture, const PicObject* silhouette)
{
    picture->move(silhouette->pos());
    disconnect(picture, &PicObject::clicked, this, &Level_01::mousePressEvent);
    ++CURRENT_OBJECT;
    Sound::of(sound)->play(levelkit::right_sound);
    if (CURRENT_OBJECT > 8) {
        CURRENT_OBJECT = 8;
        LEVEL_END = true;
        victory();
    }
}

// A wrong drop glides back into the bubble. One straight above or below its home has an equal x
// at both ends; the sprite's glide walks such a column, so it needs no case of its own here.
void Level_01::send_home(PicObject* picture)
{
    Sound::of(sound)->play(levelkit::wrong_sound);
    const QPoint home = home_of(picture);
    picture->move_to_xy(picture->x(), home.x(), picture->y(), home.y(), 1, 4);
}

// The line glide stops on the last point short of its target x, up to one step (4 px) away, and
// on a steep line that is far short in y: a drop just below the bubble would stay well under it,
// or where it was dropped. So a picture that has glided home is put exactly on its home, and the
// pile stays centred. Placed and flown-off pictures are left alone.
void Level_01::land_home(PicObject* picture)
{
    if (!LEVEL_END && picture == due_vegetable())
        picture->move(home_of(picture));
}

PicObject* Level_01::due_vegetable() const
{
    return vegetable[value_i[CURRENT_OBJECT]];
}

PicObject* Level_01::due_silhouette() const
{
    return vegetable_gray[value_i[CURRENT_OBJECT]];
}

// The top-left corner that centres the picture on the bubble.
QPoint Level_01::home_of(const PicObject* picture) const
{
    return QPoint(warehouse->x() + warehouse->width() / 2 - picture->width() / 2,
                  warehouse->y() + warehouse->height() / 2 - picture->height() / 2);
}

// The order of the task: every step swaps with a draw from the whole range 0..8.
void Level_01::mix_vegetables()
{
    value_i = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    levelkit::shuffle(value_i);
}

// The hand that shows the first move, and the bird's first crossing along the top edge.
void Level_01::animation_level()
{
    const int W = WIDTH_SCREEN;
    const int H = HEIGHT_SCREEN;
    help = levelkit::make_hand(this, QSize(W / 20, H / 11));
    help_move_end();
    help->show();
    connect(help, &PicObject::move_end, this, &Level_01::help_move_end);
    bird = new PicObject(QStringLiteral(":/resource/lev_01/ptica.gif"), this);
    bird->animation_start(W / 10, H / 8);
    // Like the hand, the bird only shows: a press where it flies reaches the bubble's picture or
    // the next button beneath it.
    bird->setAttribute(Qt::WA_TransparentForMouseEvents);
    bird->move(-bird->width(), 0); // out of sight until the glide's first step
    bird->move_to_x(-bird->width(), W + bird->width(), 0, 40);
    bird->show();
    bird->raise();
    // After each crossing the bird waits outside the right edge for its next chance.
    connect(bird, &PicObject::move_end, this, [this] { timer_bird->start(100); });
    connect(timer_bird, &QTimer::timeout, this, &Level_01::flight_bird);
}

int Level_01::rnd(int a, int b)
{
    return levelkit::rnd(a, b);
}
