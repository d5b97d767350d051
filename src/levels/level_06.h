#ifndef LEVEL_06_H
#define LEVEL_06_H

#include "levelkit.h"

#include <QList>
#include <QMainWindow>

class PicObject;
class QAudioOutput;
class QLabel;
class QMediaPlayer;
class QMouseEvent;
class QPushButton;
class QTimer;

// The cat's game of pairs: thirty cards lie face down, and the child turns them two at a time.
// A pair that shows the same picture goes away; two different pictures turn face down again.
// Two hands show one pair at the start; once all fifteen pairs are found, the cats celebrate and
// level 7 is next.
class Level_06 : public QMainWindow
{
    Q_OBJECT
    friend class TestLevels;
    friend struct PlayByInput;
    friend class TestCards;
    friend class TestTouch;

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
    void help();              // one slide of the two hands over a pair
    void checking_for_math(); // compares the two cards face up: a match or not
    void victory();           // one tick of the celebration: the cats dance

protected:
    void mousePressEvent(QMouseEvent* pe) override;

private:
    int rnd(int a, int b);          // a random whole number from a to b
    void create_cards();            // makes the faces of the cards
    void create_rubaha();           // makes their backs
    void create_coordinates_list(); // lists the thirty cells of the grid, in row order
    void mix_coordinates();         // shuffles which card lies in which cell
    void arrange_card();            // puts every card in its cell, back up

    void turn_up(int n);
    void turn_down(int n);
    void take_away(int n);

    // The thirty cells of the grid, each (x, y); after the shuffle entry i is the cell of card i.
    QList<QList<int>> coordinates_card;
    int WIDTH_SCREEN = 0;
    int HEIGHT_SCREEN = 0;
    int HELP_CARD = 0; // the pair the hands point at: cards HELP_CARD and HELP_CARD + 15
    // While a comparison is pending, the second card turned; otherwise nothing.
    int CLICKED_CARD = levelkit::no_selection;
    int OPEN_CARD[2] = {levelkit::no_selection, levelkit::no_selection}; // the two cards face up
    int COUNTER = 0;                                                     // pairs found
    QLabel* background = nullptr;
    QMediaPlayer* sound = nullptr;
    QAudioOutput* output = nullptr;
    PicObject* cat = nullptr;         // the cat beside the grid
    PicObject* card[30] = {};         // the faces; null once the pair is found
    PicObject* inv_card[30] = {};     // the backs
    PicObject* hand[2] = {};          // null once gone
    PicObject* anime_cat_1 = nullptr; // the two dancing cats of the celebration
    PicObject* anime_cat_2 = nullptr;
    QTimer* timer_show = nullptr;    // the pause before two cards face up are compared
    QTimer* timer_victory = nullptr; // the celebration's clock
};

#endif // LEVEL_06_H
