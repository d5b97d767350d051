#ifndef LEVEL_05_H
#define LEVEL_05_H

#include "levelkit.h"

#include <QMainWindow>

class QAudioOutput;
class QLabel;
class QMediaPlayer;
class QMouseEvent;
class QPushButton;

// The dog's yard: the child puts the nine pieces of the picture she thinks of into their cells.
class Level_05 : public QMainWindow
{
    Q_OBJECT
    friend class TestLevels;

public:
    explicit Level_05(QWidget* parent = nullptr);
    ~Level_05() override;

    void initial();

    QPushButton* button_back = nullptr; // wired by the shell: back to the hub

signals:
    void next_level(int lev);

public slots:
    void get_width(int w);
    void get_height(int h);

private slots:
    void victory();
    void help();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    int rnd(int a, int b);

    int WIDTH_SCREEN = 0;
    int HEIGHT_SCREEN = 0;
    int ACTIVE_PAZL = levelkit::no_selection; // the piece being dragged
    QLabel* background = nullptr;
    QMediaPlayer* sound = nullptr;
    QAudioOutput* output = nullptr;
};

#endif // LEVEL_05_H
