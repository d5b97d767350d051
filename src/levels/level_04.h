#ifndef LEVEL_04_H
#define LEVEL_04_H

#include <QMainWindow>

class QAudioOutput;
class QLabel;
class QMediaPlayer;
class QMouseEvent;
class QPushButton;

// The granddaughter's portrait: the child colours each region she thinks of with its own pencil.
class Level_04 : public QMainWindow
{
    Q_OBJECT
    friend class TestLevels;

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
    void back_level();

private slots:
    void help();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    int rnd(int a, int b);

    int WIDTH_SCREEN = 0;
    int HEIGHT_SCREEN = 0;
    int ACTIVE_PEN = 7; // the pencil being dragged, 0..6; 7 while none is
    QLabel* background = nullptr;
    QMediaPlayer* sound = nullptr;
    QAudioOutput* output = nullptr;
};

#endif // LEVEL_04_H
