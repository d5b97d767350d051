#ifndef LEVEL_07_H
#define LEVEL_07_H

#include "levelkit.h"

#include <QMainWindow>

class PicObject;
class QAudioOutput;
class QLabel;
class QMediaPlayer;
class QMouseEvent;
class QPushButton;
class QTimer;

// The mouse's path: sixteen tiles of a path picture lie turned about. A left press turns a tile a
// quarter turn one way, a right press the other; once every tile is upright the path to the cheese
// is whole, the mouse celebrates and the tale is complete.
class Level_07 : public QMainWindow
{
    Q_OBJECT
    friend class TestLevels;
    friend struct PlayByInput;
    friend class TestPath;
    friend class TestRouting;
    friend class TestTouch;

public:
    explicit Level_07(QWidget* parent = nullptr);
    ~Level_07() override;

    void initial();

    QPushButton* button_back = nullptr; // wired by the shell: back to the hub

signals:
    void next_level(int lev);

public slots:
    void get_width(int w);
    void get_height(int h);

private slots:
    void victory(); // one tick of the celebration: the mouse dances

protected:
    void mousePressEvent(QMouseEvent* pe) override;

private:
    int rnd(int a, int b);   // a random whole number from a to b
    void create_puzle();     // makes the picture in the bubble and its sixteen tiles
    void rotate_puzle();     // turns every tile by a draw of its own, never all upright
    void check_to_victory(); // wins once every tile is upright
    void show_tap();
    int first_turned_tile() const;

    int WIDTH_SCREEN = 0;
    int HEIGHT_SCREEN = 0;
    int position_pusle[17] = {};  // quarter turns of tile i (1..16), 0..3; 0 is upright
    int angle_of_rotate[17] = {}; // the same in degrees: always 90 * position_pusle[i]
    int CLICKED_PUZLE = levelkit::no_selection; // the tile turned last
    QLabel* background = nullptr;
    QMediaPlayer* sound = nullptr; // this level plays no sound of its own
    QAudioOutput* output = nullptr;
    PicObject* myschka = nullptr;       // the mouse who thinks of the path
    PicObject* chees = nullptr;         // the cheese where the path begins
    PicObject* mysl = nullptr;          // the mouse's thought bubble
    PicObject* puzle[17] = {};          // 0: the whole picture in the bubble; 1..16: the tiles
    PicObject* mouse = nullptr;         // the mouse dancing at the bottom left
    PicObject* mouse_victory = nullptr; // the mouse dancing in the celebration
    QTimer* timer_animation = nullptr;  // the celebration's clock, made at the win
    PicObject* hand = nullptr; // taps a turned tile until the first press; null once it is gone
};

#endif // LEVEL_07_H
