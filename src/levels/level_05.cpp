#include "level_05.h"

#include <QAudioOutput>
#include <QLabel>
#include <QMediaPlayer>
#include <QPushButton>

Level_05::Level_05(QWidget* parent)
    : QMainWindow(parent)
{
    levelkit::init_level_window(this);
}

Level_05::~Level_05()
{
    levelkit::release_stream(sound);
    levelkit::destroy(output, sound, background, button_back);
}

void Level_05::initial()
{
    levelkit::make_sound_player(this, sound, output, 1.0f);
    levelkit::set_game_cursor(this);
    background = levelkit::make_background(this, QStringLiteral(":/resource/lev_05/dvor.jpeg"));
    button_back = levelkit::make_back_button(this, WIDTH_SCREEN, HEIGHT_SCREEN);
}

void Level_05::get_width(int w)
{
    WIDTH_SCREEN = w;
}

void Level_05::get_height(int h)
{
    HEIGHT_SCREEN = h;
}

void Level_05::victory()
{
}

void Level_05::help()
{
}

void Level_05::mousePressEvent(QMouseEvent*)
{
}

void Level_05::mouseReleaseEvent(QMouseEvent*)
{
}

void Level_05::mouseMoveEvent(QMouseEvent*)
{
}

int Level_05::rnd(int a, int b)
{
    return levelkit::rnd(a, b);
}
