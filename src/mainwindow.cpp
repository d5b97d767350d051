#include "mainwindow.h"

#include "doubleclick.h"
#include "level_01.h"
#include "level_02.h"
#include "level_03.h"
#include "level_04.h"
#include "level_05.h"
#include "level_06.h"
#include "level_07.h"
#include "levelkit.h"
#include "pacing.h"
#include "parentkeys.h"
#include "picobject.h"
#include "sound.h"
#include "windowstore.h"

#include <QAudioOutput>
#include <QGuiApplication>
#include <QLabel>
#include <QMediaPlayer>
#include <QPushButton>
#include <QScreen>

#include <array>
#include <cstdlib>

namespace {

// The start screen's two buttons on a screen of width W and height H.
QRect start_button_place(int W, int H)
{
    return QRect(W / 30, H / 20, W / 7, H / 7);
}

QRect exit_button_place(int W, int H)
{
    return QRect(W - W / 8, H - H / 5, W / 10, H / 7);
}

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    pacing::install(this); // for every window of the game: the levels are made by this one
    windowstore::install(this, [this] { return picture_to_read_ahead(); });
    doubleclick::install(this);
    listen_to_parent_keys();
    setWindowTitle(levelkit::title());
    levelkit::fill_primary_screen(this);
    screen_size();
    initial();
    start_music();
    watch_primary_screen();
}

MainWindow::~MainWindow()
{
    Sound::release(music);
    // The level screens have no parent: this is the only place that frees those still alive.
    levelkit::destroy(music, audiooutput, button_exit, button_start, background_logo, lev_01,
                      lev_02, lev_03, lev_04, lev_05, lev_06, lev_07);
}

void MainWindow::screen_size()
{
    WIDTH_SCREEN = QGuiApplication::primaryScreen()->geometry().width();
    HEIGHT_SCREEN = QGuiApplication::primaryScreen()->geometry().height();
    emit width_scr(WIDTH_SCREEN);
    emit height_scr(HEIGHT_SCREEN);
}

void MainWindow::initial()
{
    const int W = WIDTH_SCREEN;
    const int H = HEIGHT_SCREEN;
    background_logo =
        levelkit::make_background(this, QStringLiteral(":/resource/logo/kelvo-fon.jpg"));
    levelkit::set_game_cursor(this);
    button_start = levelkit::make_picture_button(this, QStringLiteral(":/resource/logo/start.png"),
                                                 start_button_place(W, H));
    button_exit = levelkit::make_picture_button(this, QStringLiteral(":/resource/logo/exit2.png"),
                                                exit_button_place(W, H));
    connect(button_exit, &QPushButton::clicked, this, &MainWindow::exit_of_game);
    connect(button_start, &QPushButton::clicked, this, &MainWindow::start_level);
}

// The music plays under every screen for the whole run; only the parent's M key pauses it.
void MainWindow::start_music()
{
    Sound* sound = Sound::make(this, music, audiooutput, 0.3f);
    sound->load_endless(QStringLiteral("qrc:/resource/sound/fon.mp3"));
    sound->start();
}

// The keys work on every screen of the game, since the filter watches the whole application.
void MainWindow::listen_to_parent_keys()
{
    auto* keys = new ParentKeys(this);
    connect(keys, &ParentKeys::quit_asked, this, &MainWindow::exit_of_game);
    connect(keys, &ParentKeys::sound_switched, this, &MainWindow::switch_music);
}

// Muted with every other sound, the music also waits where it was, to go on from there.
void MainWindow::switch_music(bool off)
{
    if (off)
        Sound::of(music)->pause();
    else
        Sound::of(music)->start();
}

// A projector or a television plugged in mid-game can change the size of the primary screen, or
// make another screen the primary one.
void MainWindow::watch_primary_screen()
{
    connect(QGuiApplication::primaryScreen(), &QScreen::geometryChanged, this,
            &MainWindow::follow_screen_size);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, [this](QScreen* screen) {
        // Once for each screen, however often it becomes the primary one again.
        connect(screen, &QScreen::geometryChanged, this, &MainWindow::follow_screen_size,
                Qt::UniqueConnection);
        follow_screen_size();
    });
}

// Whatever is on screen, and whatever comes on screen again, is laid out for the screen's new size
// at once. The start screen and the hub keep all that the child has done: the tale's progress,
// the hub's pictures placed so far, its ending. A level 2 to 7 that is alive starts afresh at the
// new size, in place of the old one where it is on screen: each holds its own places of things
// for the size it was built for, and laid out for the old size it would lie partly off a smaller
// screen, out of the child's reach.
void MainWindow::follow_screen_size()
{
    if (QGuiApplication::primaryScreen()->geometry().size() == QSize(WIDTH_SCREEN, HEIGHT_SCREEN))
        return;
    screen_size(); // every level alive hears the new size
    lay_out_start_screen();
    if (lev_01)
        lev_01->lay_out();
    start_afresh(lev_02, 2);
    start_afresh(lev_03, 3);
    start_afresh(lev_04, 4);
    start_afresh(lev_05, 5);
    start_afresh(lev_06, 6);
    start_afresh(lev_07, 7);
}

void MainWindow::lay_out_start_screen()
{
    levelkit::fill_primary_screen(this);
    button_start->setGeometry(start_button_place(WIDTH_SCREEN, HEIGHT_SCREEN));
    button_exit->setGeometry(exit_button_place(WIDTH_SCREEN, HEIGHT_SCREEN));
}

// The new level is on screen before the old one goes, so that the game never has no window. A level
// whose win is under way (its back button gone, so that the child cannot leave the celebration)
// keeps its win: it reports it within seconds, and the hub comes back at the new size.
template <class Level>
void MainWindow::start_afresh(Level*& level, int number)
{
    if (!level || !level->button_back || level->button_back->isHidden())
        return;
    Level* old = level;
    level = nullptr;
    if (old->isVisible()) {
        create_level(level);
        wire_level(level, number);
        level->showFullScreen();
    }
    levelkit::destroy(old);
}

void MainWindow::exit_of_game()
{
    Sound::release(music); // stops the music first
    levelkit::destroy(music, audiooutput);
    std::exit(0);
}

void MainWindow::start_level()
{
    switch (CURRENT_LEVEL) {
    case 1: open_hub(); break;
    case 2: open_level(lev_02, 2); break;
    case 3: open_level(lev_03, 3); break;
    case 4: open_level(lev_04, 4); break;
    case 5: open_level(lev_05, 5); break;
    case 6: open_level(lev_06, 6); break;
    case 7: open_level(lev_07, 7); break;
    case 8: lev_01->happy_end(); break; // the hub is on screen already
    default: break;
    }
}

void MainWindow::get_current_level(int lev)
{
    CURRENT_LEVEL = lev;
}

// Runs inside the click of the hub's own end button, which touches nothing of itself once it has
// reported the click, so the hub can go at once.
void MainWindow::restart_game()
{
    showFullScreen();
    levelkit::destroy(lev_01);
    CURRENT_LEVEL = 1;
}

void MainWindow::open_hub()
{
    if (!lev_01) {
        create_level(lev_01);
        wire_hub();
    }
    show_instead_of_start(lev_01);
}

template <class Level>
void MainWindow::open_level(Level*& level, int number)
{
    if (!level) {
        create_level(level);
        wire_level(level, number);
    }
    show_instead_of_start(level);
}

// A new level learns the screen size from the same signals as every level still alive, so they
// all hear it again; their size does not change.
template <class Level>
void MainWindow::create_level(Level*& level)
{
    level = new Level(nullptr);
    connect(this, &MainWindow::width_scr, level, &Level::get_width);
    connect(this, &MainWindow::height_scr, level, &Level::get_height);
    screen_size();
    {
        PicObject::ReadingTogether pictures; // all read by the time the level is first shown
        level->initial();
    }
    // Made before the win handler, so that a win records the next level before it is handled.
    connect(level, &Level::next_level, this, &MainWindow::get_current_level);
}

void MainWindow::wire_hub()
{
    connect(lev_01->button_back, &QPushButton::clicked, this, [this] {
        showFullScreen();
        lev_01->hide();
    });
    connect(lev_01->button_next, &QPushButton::clicked, this, [this] {
        lev_01->hide();
        start_level();
    });
    connect(lev_01->button_end, &QPushButton::clicked, this, &MainWindow::restart_game);
}

template <class Level>
void MainWindow::wire_level(Level*& level, int number)
{
    connect(level->button_back, &QPushButton::clicked, this, [this, shown = level] {
        lev_01->showFullScreen();
        shown->hide();
    });
    connect(level, &Level::next_level, this, [this, &level, number] { level_won(level, number); });
}

// The hub is shown before control goes back to the event loop, so closing the won level, the only
// visible window for a moment, does not end the program. The hub then adds the won level's figure
// to the chain of the tale; after the last level it plays the happy end.
// This runs inside the emission of the level's own next_level(), the last thing the level does, so
// the level can go at once: Qt lets a slot destroy the object whose signal called it.
template <class Level>
void MainWindow::level_won(Level*& level, int number)
{
    level->close();
    if (number == 2) {
        // The shed goes before the hub is back; later levels go once the hub shows their figure.
        levelkit::destroy(level);
        show_hub_after_win();
        lev_01->view_rdbvgkm(number);
    } else {
        show_hub_after_win();
        lev_01->view_rdbvgkm(number);
        levelkit::destroy(level);
    }
    if (number == 7) {
        CURRENT_LEVEL = 8;
        start_level();
    }
}

// A level left through its back button while its win was already under way wins unseen, and the
// child may be on the start screen by then: the hub that comes with the new figure takes its place.
void MainWindow::show_hub_after_win()
{
    lev_01->showFullScreen();
    hide();
}

// Each level's background, as the level gives it to its background label.
QString MainWindow::background_of(int level)
{
    static const std::array<const char*, 6> pictures = {{
        ":/resource/lev_02/saray.jpg",
        ":/resource/lev_03/level_3.jpg",
        ":/resource/lev_04/fon.jpg",
        ":/resource/lev_05/dvor.jpeg",
        ":/resource/lev_06/fon.jpg",
        ":/resource/lev_07/dvor.jpg",
    }};
    const int index = level - 2;
    return index >= 0 && index < int(pictures.size()) ? QString::fromLatin1(pictures[size_t(index)])
                                                       : QString();
}

// While the child is on the hub, the background of the level its next button opens: the largest
// picture of that level, otherwise read while the child waits for the level to open. Held on the
// hub only: on the start screen it would make the first screen larger, and on a level the hub's
// would add to the level's own.
QString MainWindow::picture_to_read_ahead() const
{
    if (!lev_01 || !lev_01->isVisible())
        return QString();
    return background_of(CURRENT_LEVEL);
}

void MainWindow::show_instead_of_start(QMainWindow* level)
{
    level->showFullScreen();
    hide();
}
