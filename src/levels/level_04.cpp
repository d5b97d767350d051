#include "level_04.h"

#include "levelkit.h"

#include <QAudioOutput>
#include <QLabel>
#include <QMediaPlayer>
#include <QPushButton>

Level_04::Level_04(QWidget* parent)
    : QMainWindow(parent)
{
    levelkit::init_level_window(this);
}

Level_04::~Level_04()
{
    levelkit::release_stream(sound);
    levelkit::destroy(background, button_back, output, sound);
}

void Level_04::initial()
{
    levelkit::make_sound_player(this, sound, output, 1.0f);
    levelkit::set_game_cursor(this);
    background = levelkit::make_background(this, QStringLiteral(":/resource/lev_04/fon.jpg"));
    button_back = levelkit::make_back_button(this, WIDTH_SCREEN, HEIGHT_SCREEN);
}

void Level_04::get_width(int w)
{
    WIDTH_SCREEN = w;
}

void Level_04::get_height(int h)
{
    HEIGHT_SCREEN = h;
}

void Level_04::back_level()
{
    close();
}

void Level_04::help()
{
}

void Level_04::mousePressEvent(QMouseEvent*)
{
}

void Level_04::mouseReleaseEvent(QMouseEvent*)
{
}

void Level_04::mouseMoveEvent(QMouseEvent*)
{
}

int Level_04::rnd(int a, int b)
{
    return levelkit::rnd(a, b);
}
