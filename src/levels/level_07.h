#ifndef LEVEL_07_H
#define LEVEL_07_H

#include "levelkit.h"

#include <QMainWindow>

class QAudioOutput;
class QLabel;
class QMediaPlayer;
class QMouseEvent;
class QPushButton;

// The mouse's path: the child turns the tiles until the path to the cheese is whole again.
class Level_07 : public QMainWindow
{
    Q_OBJECT
    friend class TestLevels;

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
    void victory();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    int rnd(int a, int b);

    int WIDTH_SCREEN = 0;
    int HEIGHT_SCREEN = 0;
    int CLICKED_PUZLE = levelkit::no_selection; // the tile being turned
    QLabel* background = nullptr;
    QMediaPlayer* sound = nullptr;
    QAudioOutput* output = nullptr;
};

#endif // LEVEL_07_H
