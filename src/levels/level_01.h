#ifndef LEVEL_01_H
#define LEVEL_01_H

#include <QList>
#include <QMainWindow>
#include <QPoint>

class ChainHeave;
class PicObject;
class QAudioOutput;
class QLabel;
class QMediaPlayer;
class QMouseEvent;
class QPushButton;
class QTimer;

// The hub: the child sorts fruit and vegetables onto their grey silhouettes, and after every later
// level the next figure of the tale joins the chain that pulls at the giant vegetable. After the
// last level it plays the happy end.
class Level_01 : public QMainWindow
{
    Q_OBJECT
    friend class TestLevels;
    friend struct PlayByInput;
    friend class TestHub;
    friend class TestScreens;
    friend class TestScreenChange;
    friend class TestTouch;

public:
    explicit Level_01(QWidget* parent = nullptr);
    ~Level_01() override;

    // Lays the hub out again for the screen size it has last heard, as when the screen's size has
    // changed, keeping all that the child has done. Not a slot: the shell calls it.
    void lay_out();

    // The shell wires these: next opens the current level, back the start screen, end restarts.
    QPushButton* button_next = nullptr;
    QPushButton* button_back = nullptr;
    QPushButton* button_end = nullptr;

signals:
    void next_level(int lev);

public slots:
    void initial();
    void get_width(int w);
    void get_height(int h);
    void view_rdbvgkm(int current_level); // adds the figure of won level 2..7 to the chain
    void happy_end(); // the ending after the last level; then every tick of timer_end

private slots:
    void help_move_end(); // the hand's arrival: its demonstration starts over
    void flight_bird();   // sends the bird across the sky again, now and then
    void victory();       // the task won: the pictures fly off, the giant vegetable comes

protected:
    void mousePressEvent(QMouseEvent* pe) override;
    void mouseMoveEvent(QMouseEvent* pe) override;
    void mouseReleaseEvent(QMouseEvent* pe) override;

private:
    int rnd(int a, int b);  // a random whole number from a to b
    void mix_vegetables();  // shuffles the placing order value_i
    void animation_level(); // starts the hand's demonstration and the bird

    void make_credits();
    void place_credits();
    void make_end_screen();
    void place_end_screen();
    void make_vegetables();
    void make_silhouettes();
    void place_silhouettes();
    void stack_pile();
    PicObject* due_vegetable() const;
    PicObject* due_silhouette() const;
    QPoint home_of(const PicObject* picture) const;
    void place(PicObject* picture, const PicObject* silhouette);
    void send_home(PicObject* picture);
    void land_home(PicObject* picture);
    void fly_off(PicObject* picture);
    PicObject*& figure(int number);
    QPoint chain_place(int number);
    void place_figures();
    void place_vegetables();
    void start_ending();
    void pull_at_the_vegetable(bool last);
    void show_end_screen();

    int WIDTH_SCREEN = 0;
    int HEIGHT_SCREEN = 0;
    int CURRENT_OBJECT = 0;             // position in value_i of the picture that is due
    bool CURRENT_OBJECT_ACTIVE = false; // a drag is in progress
    int x1[9] = {};                     // top-left corner of silhouette k
    int y1[9] = {};
    QList<int> value_i;                 // the placing order, a permutation of 0..8
    QList<QList<int>> coordinates_g;    // the nine slots of the silhouettes, each (x, y)
    bool LEVEL_FLAG = false;            // initial() has run
    bool LEVEL_END = false;             // the task is over: releases are ignored
    QLabel* background_lev01 = nullptr; // the meadow behind everything
    PicObject* vegetable[9] = {};       // the fruit and vegetables of the pile
    PicObject* vegetable_gray[9] = {};  // their grey silhouettes, where they are placed
    PicObject* warehouse = nullptr;     // the bubble that holds the pile
    PicObject* bird = nullptr;          // the bird that crosses the sky now and then
    PicObject* help = nullptr;          // the pointing hand; null once it is gone
    PicObject* kelvo = nullptr;         // the giant vegetable, then the figures that pull at it;
    PicObject* dedka = nullptr;         // each null until shown: grandfather
    PicObject* babka = nullptr;         // grandmother
    PicObject* vnuchka = nullptr;       // granddaughter
    PicObject* zuchka = nullptr;        // the dog
    PicObject* cat = nullptr;
    PicObject* mouse = nullptr;
    QTimer* timer_bird = nullptr; // polls for the bird's next flight
    QMediaPlayer* sound = nullptr;
    QAudioOutput* output = nullptr;
    PicObject* end_game = nullptr; // the end screen
    PicObject* the_end = nullptr;  // the title over the end screen
    QTimer* timer_end = nullptr;   // the clock of the happy end, made when it starts
    QLabel* about = nullptr;       // the credits of the end screen
    QLabel* about_1 = nullptr;
    ChainHeave* heave = nullptr; // the pull of the happy end, made when it starts
};

#endif // LEVEL_01_H
