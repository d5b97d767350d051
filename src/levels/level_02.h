#ifndef LEVEL_02_H
#define LEVEL_02_H

#include <QMainWindow>

class QAudioOutput;
class QLabel;
class QMediaPlayer;
class QMouseEvent;
class QPushButton;

// The grandfather's shed: the child hands him, one by one, the tools he thinks of.
class Level_02 : public QMainWindow
{
    Q_OBJECT
    friend class TestLevels;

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
    void back_level();
    void help();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    int rnd(int a, int b);

    int WIDTH_SCREEN = 0;
    int HEIGHT_SCREEN = 0;
    QLabel* background_lev02 = nullptr;
    QMediaPlayer* sound = nullptr;
    QAudioOutput* output = nullptr;
};

#endif // LEVEL_02_H
