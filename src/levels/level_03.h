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
    void back_level();

private slots:
    void show_kolobok();
    void animate();
    void victory();
    void help();

protected:
    void mousePressEvent(QMouseEvent* pe) override;
    void mouseMoveEvent(QMouseEvent* pe) override;
    void mouseReleaseEvent(QMouseEvent* pe) override;

private:
    int rnd(int a, int b);
    void set_mysl();
    void set_object();
    void mix_coordinates();
    void return_object(QMouseEvent* pe);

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
    PicObject* table = nullptr;
    PicObject* babka = nullptr;
    PicObject* mysl = nullptr;
    PicObject* tazik[7] = {}; // the basin as it fills; 0 (empty) and 6 (full) are dragged
    PicObject* kolobok = nullptr;
    PicObject* produkt[6] = {}; // what goes into the dough, in the order it is wished
    PicObject* hand = nullptr;
    PicObject* produkt_mysl[8] = {}; // the thoughts: the basin, the six, the stove
    PicObject* prosrach = nullptr;   // the door's opening, in which the animal shows
    PicObject* animate_persone = nullptr;
    QString name_active_object;    // the name of the sprite last taken up
    QList<QList<int>> coordinates; // the homes: 0..5 of the ingredients, 6 and 7 of the basin
};

#endif // LEVEL_03_H
