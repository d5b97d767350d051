#ifndef LEVEL_02_H
#define LEVEL_02_H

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

// The grandfather's shed: the child hands him, one by one, the tools he thinks of. Each right tool
// shrinks and glides onto the shelf; after the eighth a firework plays and level 3 is next.
class Level_02 : public QMainWindow
{
    Q_OBJECT
    friend class TestLevels;
    friend struct PlayByInput;
    friend class TestShed;
    friend class TestScreens;
    friend class TestAnswers;

public:
    explicit Level_02(QWidget* parent = nullptr);
    ~Level_02() override;

    QPushButton* button_back = nullptr; // wired by the shell: back to the hub

signals:
    void next_level(int lev);

public slots:
    void initial();
    void get_width(int w);
    void get_height(int h);
    void back_level(); // the back button: closes the screen; the level lives on as it is
    void help();       // one rise of the hand under the wanted tool

protected:
    void mousePressEvent(QMouseEvent* pe) override;

private:
    int rnd(int a, int b);           // a random whole number from a to b
    void mix_instruments();          // shuffles where the tools lie, then the order of the wishes
    void mysl_deda(int step_number); // the grandfather's thought: shows the wish of that step
    void victory();                  // the eighth tool is on the shelf: the firework
    void animation_level();          // starts the spider and the cockroach
    void run_tarakan();              // sends the cockroach across the floor again, now and then

    void make_figures();
    void make_tools();
    void place_tools();
    void collect(int w, int shelf_x);
    void close_level();

    int WIDTH_SCREEN = 0;
    int HEIGHT_SCREEN = 0;
    int x[8] = {}; // where tool i lies on the floor
    int y[8] = {};
    // Tools collected so far; the one wanted is instruments[value_m[STEP_NUMBER]].
    int STEP_NUMBER = 0;
    int FLAG_LEVEL = 0; // 1 once the shelf offset has been set up, 0 again after the win
    QLabel* background_lev02 = nullptr;  // the shed behind everything
    PicObject* instruments[8] = {};      // the tools on the floor
    PicObject* instruments_mysl[8] = {}; // the same tools at thought size, in the bubble
    PicObject* dedka = nullptr;          // grandfather
    PicObject* mysl = nullptr;           // his thought bubble
    PicObject* cell = nullptr;           // the shelf
    PicObject* firework = nullptr;       // the firework of the win
    PicObject* spider = nullptr;         // hangs from the ceiling
    PicObject* tarakan = nullptr;        // the cockroach that runs across the floor
    PicObject* hand = nullptr;           // null once it is gone
    QList<QList<int>> coordinates;       // the eight floor slots, each (x, y)
    QList<int> value_i;                  // tool i lies in slot value_i[i]
    QList<int> value_m;                  // the order of the wishes
    QMediaPlayer* sound = nullptr;
    QAudioOutput* output = nullptr;
    QTimer* timer_firework = nullptr; // closes the level after the firework
    QTimer* timer_tarakan = nullptr;  // polls for the cockroach's next run
    QPoint shelf_place[8];            // where tool i stands once collected
};

#endif // LEVEL_02_H
