#include "level_02.h"

#include "levelkit.h"

#include <QAudioOutput>
#include <QLabel>
#include <QMediaPlayer>
#include <QPushButton>

Level_02::Level_02(QWidget* parent)
    : QMainWindow(parent)
{
    levelkit::init_level_window(this);
}

Level_02::~Level_02()
{
    levelkit::release_stream(sound);
    levelkit::destroy(background_lev02, sound, output, button_back);
}

void Level_02::initial()
{
    background_lev02 =
        levelkit::make_background(this, QStringLiteral(":/resource/lev_02/saray.jpg"));
    levelkit::set_game_cursor(this);
    levelkit::make_sound_player(this, sound, output, 1.0f);
    button_back = levelkit::make_back_button(this, WIDTH_SCREEN, HEIGHT_SCREEN);
}

void Level_02::get_width(int w)
{
    WIDTH_SCREEN = w;
}

void Level_02::get_height(int h)
{
    HEIGHT_SCREEN = h;
}

void Level_02::back_level()
{
    close();
}

void Level_02::help()
{
}

void Level_02::mousePressEvent(QMouseEvent*)
{
}

int Level_02::rnd(int a, int b)
{
    return levelkit::rnd(a, b);
}
