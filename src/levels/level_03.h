#ifndef LEVEL_03_H
#define LEVEL_03_H

#include "levelkit.h"

#include <QMainWindow>

class QAudioOutput;
class QLabel;
class QMediaPlayer;
class QMouseEvent;
class QPushButton;

// The grandmother's kitchen: the child brings her the basin and what goes into the dough, then
// puts the full basin into the stove, and the Kolobok comes to life.
class Level_03 : public QMainWindow
{
    Q_OBJECT
    friend class TestLevels;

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
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int rnd(int a, int b);

    int WIDTH_SCREEN = 0;
    int HEIGHT_SCREEN = 0;
    int CURRENT_OBJECT = levelkit::no_selection; // the thing held by the pointer
    QLabel* background = nullptr;
    QMediaPlayer* sound = nullptr;
    QAudioOutput* output = nullptr;
};

#endif // LEVEL_03_H
