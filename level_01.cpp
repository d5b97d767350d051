#include "level_01.h"

#include "levelkit.h"

#include <QAudioOutput>
#include <QLabel>
#include <QMediaPlayer>
#include <QPushButton>

Level_01::Level_01(QWidget* parent)
    : QMainWindow(parent)
{
    levelkit::init_level_window(this);
    // Unlike the other levels, the hub has its player from the start.
    levelkit::make_sound_player(this, sound, output, 1.0f);
}

Level_01::~Level_01()
{
    levelkit::destroy(button_next, button_back, button_end, background_lev01, sound, output);
}

void Level_01::initial()
{
    const int W = WIDTH_SCREEN;
    const int H = HEIGHT_SCREEN;
    const QString arrow = QStringLiteral(":/resource/lev_01/next.png");
    background_lev01 = levelkit::make_background(this, QStringLiteral(":/resource/lev_01/fon.jpg"));
    levelkit::set_game_cursor(this);
    button_back = levelkit::make_back_button(this, W, H);
    button_next = levelkit::make_picture_button(this, arrow, QRect(W - W / 12, H / 20, W / 20, H / 10));
    button_next->hide();
    // Centred just below the end screen's victory picture, which covers (W/4, H/4) to W/2 x H/2.
    const int end_x = W / 4 + (W / 2) / 2 - (W / 20) / 2;
    const int end_y = H / 4 + H / 2 + (H / 10) / 2;
    button_end = levelkit::make_picture_button(this, arrow, QRect(end_x, end_y, W / 20, H / 10));
    button_end->hide();
}

void Level_01::get_width(int w)
{
    WIDTH_SCREEN = w;
}

void Level_01::get_height(int h)
{
    HEIGHT_SCREEN = h;
}

// The chain of the tale: for now the hub only offers its next button once the giant vegetable is out.
void Level_01::view_rdbvgkm(int current_level)
{
    if (current_level == 1)
        button_next->show();
}

void Level_01::happy_end()
{
}

void Level_01::help_move_end()
{
}

void Level_01::flight_bird()
{
}

void Level_01::victory()
{
}

void Level_01::mousePressEvent(QMouseEvent*)
{
}

void Level_01::mouseMoveEvent(QMouseEvent*)
{
}

void Level_01::mouseReleaseEvent(QMouseEvent*)
{
}

int Level_01::rnd(int a, int b)
{
    return levelkit::rnd(a, b);
}
