#ifndef LEVEL_06_H
#define LEVEL_06_H

#include "levelkit.h"

#include <QMainWindow>

class QAudioOutput;
class QLabel;
class QMediaPlayer;
class QMouseEvent;
class QPushButton;

// The cat's game of pairs: the child turns the cards two at a time until every pair is found.
class Level_06 : public QMainWindow
{
    Q_OBJECT
    friend class TestLevels;

public:
    explicit Level_06(QWidget* parent = nullptr);
    ~Level_06() override;

    void initial();

    QPushButton* button_back = nullptr; // wired by the shell: back to the hub

signals:
    void next_level(int lev);

public slots:
    void get_width(int w);
    void get_height(int h);

private slots:
    void help();
    void checking_for_math();
    void victory();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    int rnd(int a, int b);

    int WIDTH_SCREEN = 0;
    int HEIGHT_SCREEN = 0;
    // While a comparison is pending, the second card turned; otherwise nothing.
    int CLICKED_CARD = levelkit::no_selection;
    int OPEN_CARD[2] = {levelkit::no_selection, levelkit::no_selection}; // the two cards face up
    QLabel* background = nullptr;
    QMediaPlayer* sound = nullptr;
    QAudioOutput* output = nullptr;
};

#endif // LEVEL_06_H
