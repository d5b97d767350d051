#include "level_06.h"

#include <QAudioOutput>
#include <QLabel>
#include <QMediaPlayer>
#include <QPushButton>

Level_06::Level_06(QWidget* parent)
    : QMainWindow(parent)
{
    levelkit::init_level_window(this);
}

Level_06::~Level_06()
{
    levelkit::release_stream(sound);
    levelkit::destroy(background, sound, output, button_back);
}

void Level_06::initial()
{
    levelkit::make_sound_player(this, sound, output, 1.0f);
    levelkit::set_game_cursor(this);
    background = levelkit::make_background(this, QStringLiteral(":/resource/lev_06/fon.jpg"));
    button_back = levelkit::make_back_button(this, WIDTH_SCREEN, HEIGHT_SCREEN);
}

void Level_06::get_width(int w)
{
    WIDTH_SCREEN = w;
}

void Level_06::get_height(int h)
{
    HEIGHT_SCREEN = h;
}

void Level_06::help()
{
}

void Level_06::checking_for_math()
{
}

void Level_06::victory()
{
}

void Level_06::mousePressEvent(QMouseEvent*)
{
}

int Level_06::rnd(int a, int b)
{
    return levelkit::rnd(a, b);
}
