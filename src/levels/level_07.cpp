#include "level_07.h"

#include <QAudioOutput>
#include <QLabel>
#include <QMediaPlayer>
#include <QPushButton>

Level_07::Level_07(QWidget* parent)
    : QMainWindow(parent)
{
    levelkit::init_level_window(this);
}

Level_07::~Level_07()
{
    levelkit::release_stream(sound);
    levelkit::destroy(background, sound, output, button_back);
}

void Level_07::initial()
{
    levelkit::make_sound_player(this, sound, output, 1.0f);
    levelkit::set_game_cursor(this);
    background = levelkit::make_background(this, QStringLiteral(":/resource/lev_07/dvor.jpg"));
    button_back = levelkit::make_back_button(this, WIDTH_SCREEN, HEIGHT_SCREEN);
}

void Level_07::get_width(int w)
{
    WIDTH_SCREEN = w;
}

void Level_07::get_height(int h)
{
    HEIGHT_SCREEN = h;
}

void Level_07::victory()
{
}

void Level_07::mousePressEvent(QMouseEvent*)
{
}

int Level_07::rnd(int a, int b)
{
    return levelkit::rnd(a, b);
}
