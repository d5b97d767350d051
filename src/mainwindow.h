#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include <QMainWindow>

class QAudioOutput;
class QLabel;
class QMediaPlayer;
class QPushButton;
class Level_01;
class Level_02;
class Level_03;
class Level_04;
class Level_05;
class Level_06;
class Level_07;

// The start screen with the background music, and the owner of the seven level screens: it makes
// each level the first time it is opened, routes between them and the hub, and destroys a level
// once it is won. CURRENT_LEVEL, the only progress of the game, is the level that the start button
// and the hub's next button open.
class MainWindow : public QMainWindow
{
    Q_OBJECT
    friend class TestRouting;
    friend class TestWholeGame;

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

signals:
    void width_scr(int w); // the screen's size, sent to every level made
    void height_scr(int h);

private slots:
    void exit_of_game();             // the exit button: ends the game
    void start_level();              // opens level CURRENT_LEVEL, or the happy end after the last
    void get_current_level(int lev); // a level's report of its win: `lev` is next
    void restart_game();             // the end button: back to the start screen, at level 1
    void switch_music(bool off);
    void follow_screen_size();

private:
    void screen_size(); // reads the screen's size and sends it on
    void initial();     // builds the start screen
    void start_music();
    void listen_to_parent_keys();
    void watch_primary_screen();
    void lay_out_start_screen();
    template <class Level>
    void start_afresh(Level*& level, int number);

    void open_hub();
    template <class Level>
    void open_level(Level*& level, int number);
    template <class Level>
    void create_level(Level*& level);
    void wire_hub();
    template <class Level>
    void wire_level(Level*& level, int number);
    template <class Level>
    void level_won(Level*& level, int number);
    void show_hub_after_win();
    void show_instead_of_start(QMainWindow* level);
    static QString background_of(int level);
    QString picture_to_read_ahead() const;

    QLabel* background_logo = nullptr; // the start screen's picture
    QPushButton* button_start = nullptr;
    QPushButton* button_exit = nullptr;
    QMediaPlayer* music = nullptr; // the music under every screen
    QAudioOutput* audiooutput = nullptr;
    Level_01* lev_01 = nullptr; // the hub, made when first opened; gone at the restart
    Level_02* lev_02 = nullptr; // levels 2..7: each made when first opened, gone once won
    Level_03* lev_03 = nullptr;
    Level_04* lev_04 = nullptr;
    Level_05* lev_05 = nullptr;
    Level_06* lev_06 = nullptr;
    Level_07* lev_07 = nullptr;
    int WIDTH_SCREEN = 0;
    int HEIGHT_SCREEN = 0;
    int CURRENT_LEVEL = 1;
};

#endif // MAINWINDOW_H
