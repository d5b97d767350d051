#ifndef LEVEL_01_H
#define LEVEL_01_H

#include <QMainWindow>

class QAudioOutput;
class QLabel;
class QMediaPlayer;
class QMouseEvent;
class QPushButton;

// The hub: the child sorts fruit and vegetables onto their grey silhouettes, and after every later
// level the next figure of the tale joins the chain that pulls at the giant vegetable. After the
// last level it plays the happy end.
class Level_01 : public QMainWindow
{
    Q_OBJECT
    friend class TestLevels;

public:
    explicit Level_01(QWidget* parent = nullptr);
    ~Level_01() override;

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
    void view_rdbvgkm(int current_level);
    void happy_end();

private slots:
    void help_move_end();
    void flight_bird();
    void victory();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int rnd(int a, int b);

    int WIDTH_SCREEN = 0;
    int HEIGHT_SCREEN = 0;
    QLabel* background_lev01 = nullptr;
    QMediaPlayer* sound = nullptr;
    QAudioOutput* output = nullptr;
};

#endif // LEVEL_01_H
