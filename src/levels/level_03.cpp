#include "level_03.h"

#include <QAudioOutput>
#include <QLabel>
#include <QMediaPlayer>
#include <QPushButton>

Level_03::Level_03(QWidget* parent)
    : QMainWindow(parent)
{
    levelkit::init_level_window(this);
}

Level_03::~Level_03()
{
    levelkit::release_stream(sound);
    levelkit::destroy(background, sound, output, button_back);
}

void Level_03::initial()
{
    background = levelkit::make_background(this, QStringLiteral(":/resource/lev_03/level_3.jpg"));
    levelkit::set_game_cursor(this);
    levelkit::make_sound_player(this, sound, output, 1.0f);
    button_back = levelkit::make_back_button(this, WIDTH_SCREEN, HEIGHT_SCREEN);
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

void Level_03::show_kolobok()
{
}

void Level_03::animate()
{
}

void Level_03::victory()
{
}

void Level_03::help()
{
}

void Level_03::mousePressEvent(QMouseEvent*)
{
}

void Level_03::mouseMoveEvent(QMouseEvent*)
{
}

void Level_03::mouseReleaseEvent(QMouseEvent*)
{
}

int Level_03::rnd(int a, int b)
{
    return levelkit::rnd(a, b);
}
