#ifndef LEVEL_03_H
#define LEVEL_03_H

#include "levelkit.h"

#include <QList>
#include <QMainWindow>
#include <QString>

class PicObject;
class QAudioOutput;
class QLabel;
class QMediaPlayer;
class QMouseEvent;
class QPushButton;
class QTimer;

// The grandmother's kitchen: the child brings her the basin and what goes into the dough, then
// puts the full basin into the stove, and the Kolobok comes to life. Animals pass the open door.
class Level_03 : public QMainWindow
{
    Q_OBJECT
    friend class TestLevels;
    friend struct PlayByInput;
    friend class TestKitchen;

public:
    explicit Level_03(QWidget* parent = nullptr);
    ~Level_03() override;

    QPushButton* button_back = nullptr; // wired by the shell: back to the hub

signals:
    void next_level(int lev);

public slots:
    void initial();
    void get_width(int w);
    void get_height(int h);
    void back_level(); // the back button: closes the screen; the level lives on as it is

private slots:
    void show_kolobok(); // one step of the Kolobok fading in
    void animate();      // the next animal passing the door
    void victory();      // one tick of the Kolobok bouncing round the kitchen
    void help();         // one glide of the hand showing the next move

protected:
    void mousePressEvent(QMouseEvent* pe) override;
    void mouseMoveEvent(QMouseEvent* pe) override;
    void mouseReleaseEvent(QMouseEvent* pe) override;

private:
    int rnd(int a, int b);  // a random whole number from a to b
    void set_mysl();        // the grandmother's thought: shows the wish of the stage
    void set_object();      // makes the basins, the thoughts and the ingredients and lays them out
    void mix_coordinates(); // shuffles the ingredients' homes
    void return_object(QMouseEvent* pe); // the thing last taken up glides back home

    void make_scene();
    void make_animal();
    void make_basins();
    void make_thoughts();
    void make_ingredients();
    QPoint on_table(const PicObject* sprite) const;
    QPoint home(int entry) const;
    PicObject* active_object() const;
    bool basin_over_table() const;
    bool wish_in_basin() const;
    bool in_stove(QPointF pointer) const;
    void drop_basin(QMouseEvent* pe);
    void drop_ingredient(QMouseEvent* pe);
    void drop_full_basin(QMouseEvent* pe);
    void refuse(QMouseEvent* pe);
    void start_finale();

    int WIDTH_SCREEN = 0;
    int HEIGHT_SCREEN = 0;
    int CURRENT_OBJECT = levelkit::no_selection; // the thing held: 0..5, 6 or 7 (the basin)
    int STATUS_LEVEL = 0;                        // the stage of the task, 0..7
    int NUMBER_PRODUKT = 0; // the thought picture shown, in step with STATUS_LEVEL
    QLabel* background = nullptr;
    QMediaPlayer* sound = nullptr;
    QAudioOutput* output = nullptr;
    QTimer* timer_show_kolobok = nullptr; // the finale's clocks, null until then
    QTimer* timer_victory = nullptr;
    PicObject* table = nullptr;   // where the basin stands to be filled
    PicObject* babka = nullptr;   // grandmother
    PicObject* mysl = nullptr;    // her thought bubble
    PicObject* tazik[7] = {};     // the basin as it fills; 0 (empty) and 6 (full) are dragged
    PicObject* kolobok = nullptr; // the round bun that comes to life in the finale
    PicObject* produkt[6] = {};   // what goes into the dough, in the order it is wished
    PicObject* hand = nullptr;
    PicObject* produkt_mysl[8] = {};      // the thoughts: the basin, the six, the stove
    PicObject* prosrach = nullptr;        // the door's opening, in which the animal shows
    PicObject* animate_persone = nullptr; // the animal passing the door
    QString name_active_object;           // the name of the sprite last taken up
    QList<QList<int>> coordinates; // the homes: 0..5 of the ingredients, 6 and 7 of the basin
};

#endif // LEVEL_03_H
