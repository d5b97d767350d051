#ifndef LEVEL_04_H
#define LEVEL_04_H

#include <QList>
#include <QMainWindow>
#include <QPoint>

class PicObject;
class QAudioOutput;
class QLabel;
class QMediaPlayer;
class QMouseEvent;
class QPushButton;
class QTimer;

// The granddaughter's portrait: she thinks of one part of it after another, and the child drags the
// pencil of that part's colour onto it. After the seventh part confetti fills the screen and level
// 5 is next.
class Level_04 : public QMainWindow
{
    Q_OBJECT
    friend class TestLevels;
    friend struct PlayByInput;
    friend class TestPortrait;
    friend class TestScreens;
    friend class TestTouch;

public:
    explicit Level_04(QWidget* parent = nullptr);
    ~Level_04() override;

    void initial();

    QPushButton* button_back = nullptr; // wired by the shell: back to the hub

signals:
    void next_level(int lev);

public slots:
    void get_width(int w);
    void get_height(int h);
    void back_level(); // the back button: closes the screen; the level lives on as it is

private slots:
    void help(); // one walk of the hand under the wished pencil

protected:
    void mousePressEvent(QMouseEvent* pe) override;
    void mouseReleaseEvent(QMouseEvent* pe) override;
    void mouseMoveEvent(QMouseEvent* pe) override;

private:
    int rnd(int a, int b); // a random whole number from a to b
    void mix_pens();       // shuffles the pencils in the tray
    void mix_mysl();       // shuffles the order of the wishes
    void delete_pen();     // the coloured region's pencil and thought are used up
    void victory();        // the seventh region coloured: the confetti

    void make_scene();
    void make_portrait();
    void make_pens();
    void make_thoughts();
    void make_decorations();
    void make_slots();
    void place_pens();
    void wire_pens();
    void make_hand();
    void colour_region();
    void send_back(PicObject* pen, QPoint from);
    bool in_zone(int region, QPoint at) const;

    int WIDTH_SCREEN = 0;
    int HEIGHT_SCREEN = 0;
    int STEP = 0;       // regions coloured so far, 0..7
    int ACTIVE_PEN = 7; // the pencil being dragged, 0..6; 7 while none is
    int old_x = 0;      // where the dragged pencil was picked up: it glides back there
    int old_y = 0;
    QLabel* background = nullptr;
    PicObject* vnuchka = nullptr;     // granddaughter
    PicObject* mysl = nullptr;        // her thought bubble
    PicObject* holst = nullptr;       // the canvas
    PicObject* vnuchka_holst[8] = {}; // the portrait: a colour layer per region, then lines
    PicObject* container = nullptr;   // the pencil tray
    PicObject* mysl_obj[8] = {};      // what she thinks of, region by region; 7 stays null
    PicObject* pens[8] = {};          // 7 is a stand-in that shows nothing
    PicObject* bubbles = nullptr;     // the confetti of the win
    PicObject* guk = nullptr;         // three creatures that play on the screen
    PicObject* bab = nullptr;         // the butterfly
    PicObject* muh = nullptr;         // the fly
    PicObject* hand = nullptr;        // null once it is gone
    QMediaPlayer* sound = nullptr;
    QAudioOutput* output = nullptr;
    QTimer* victory_timer = nullptr; // null until the win
    QList<int> value_p;              // pencil value_p[i] stands in slot i
    QList<int> value_m;              // region value_m[s] is wished at step s
    QList<QList<int>> coordinates;   // the seven pencil slots, each (x, y)
    QPoint pen_home[7];              // where each pencil glides back to and lands
};

#endif // LEVEL_04_H
