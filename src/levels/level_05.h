#ifndef LEVEL_05_H
#define LEVEL_05_H

#include "levelkit.h"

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

// The dog's yard: the child puts the nine pieces of the picture she thinks of into their cells.
// A piece let go within half a cell of its own cell snaps in; any other goes back to the tray.
// Once all nine are in, the dog barks and runs across the yard three times.
class Level_05 : public QMainWindow
{
    Q_OBJECT
    friend class TestLevels;
    friend struct PlayByInput;
    friend class TestPuzzle;
    friend class TestScreens;
    friend class TestTouch;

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
    void victory(); // one repeat of the win: the bark and the run
    void help();    // one glide of the hand from piece 0 to its cell

protected:
    void mousePressEvent(QMouseEvent* pe) override;
    void mouseReleaseEvent(QMouseEvent* pe) override;
    void mouseMoveEvent(QMouseEvent* pe) override;

private:
    int rnd(int a, int b); // a random whole number from a to b

    void make_dog();
    void make_cells();
    void make_pieces(int nabor);
    void lay_out_tray();
    void make_hand();
    QPoint cell(int i) const;
    QPoint tray_slot(int i) const;
    bool near_own_cell(int piece, QPoint corner) const;
    bool all_in_place() const;
    void begin_victory();
    void run_dog();

    int WIDTH_SCREEN = 0;
    int HEIGHT_SCREEN = 0;
    int ACTIVE_PAZL = levelkit::no_selection; // the piece being dragged
    QLabel* background = nullptr;
    QMediaPlayer* sound = nullptr;
    QAudioOutput* output = nullptr;
    PicObject* dog = nullptr;            // the dog who thinks of the picture
    PicObject* mysl = nullptr;           // her thought bubble
    PicObject* pic_mysl = nullptr;       // the whole picture, in the bubble
    PicObject* panel[9] = {};            // the cells of the grid, row by row from the top left
    PicObject* pazl[9] = {};             // the pieces: piece i belongs in cell i
    PicObject* dog_victory = nullptr;    // the dog running across the yard, once all are in
    PicObject* hand = nullptr;           // null once it is gone
    QList<QList<int>> coordinates_panel; // the top-left corner (x, y) of each cell
    QList<QList<int>> coordinates_pazl;  // the tray slot (x, y) of each piece
    QTimer* timer_victory = nullptr;     // repeats the bark and the run; null until the win
};

#endif // LEVEL_05_H
