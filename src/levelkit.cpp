#include "levelkit.h"

#include <QAudioOutput>
#include <QCursor>
#include <QLabel>
#include <QMainWindow>
#include <QMediaPlayer>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVariant>

#include <cstdlib>
#include <ctime>

namespace levelkit {

// The sound a player is to play once the event loop runs again (see play()).
const char pending[] = "levelkit_pending_sound";

QString title()
{
    return QStringLiteral("Pull Together");
}

void init_level_window(QMainWindow* level)
{
    level->setWindowTitle(title());
    std::srand(static_cast<unsigned>(std::time(nullptr)));
}

QString border_image(const QString& picture)
{
    return QStringLiteral("border-image: url(") + picture + QStringLiteral(");");
}

QLabel* make_background(QMainWindow* window, const QString& picture)
{
    auto* background = new QLabel(window);
    background->setStyleSheet(border_image(picture));
    window->setCentralWidget(background);
    background->show();
    return background;
}

void set_game_cursor(QWidget* window)
{
    window->setCursor(QCursor(QPixmap(QStringLiteral(":/resource/logo/cursor1.png")), 0, 0));
}

QPushButton* make_picture_button(QWidget* parent, const QString& picture, const QRect& geometry)
{
    auto* button = new QPushButton(parent);
    button->setStyleSheet(border_image(picture));
    button->move(geometry.topLeft());
    button->resize(geometry.size());
    return button;
}

QPushButton* make_back_button(QWidget* level, int w, int h)
{
    QPushButton* button = make_picture_button(level, QStringLiteral(":/resource/lev_01/return.png"),
                                              QRect(w / 30, h / 20, w / 20, h / 10));
    button->show();
    return button;
}

void make_sound_player(QObject* owner, QMediaPlayer*& player, QAudioOutput*& output, float volume)
{
    player = new QMediaPlayer(owner);
    output = new QAudioOutput();
    player->setAudioOutput(output);
    output->setVolume(volume);
}

void release_stream(QMediaPlayer* player)
{
    if (!player)
        return;
    player->setProperty(pending, QVariant());
    player->stop();
    player->setSource(QUrl());
}

// Sounds asked for within one turn of the event loop are merged into the last of them. That is
// the one a child hears anyway, since each new sound cuts off the one before; and Qt 6.4's Linux
// media back end holds the whole game for up to a second when a source is replaced before the
// event loop has let the previous one settle (as when a win follows the last right move at once).
void play(QMediaPlayer* player, const QString& url)
{
    const bool already_waiting = player->property(pending).isValid();
    player->setProperty(pending, url);
    if (already_waiting)
        return;
    QTimer::singleShot(0, player, [player] {
        const QUrl sound(player->property(pending).toString());
        player->setProperty(pending, QVariant());
        player->setSource(sound);
        player->play();
    });
}

int rnd(int a, int b)
{
    return a + std::rand() % (b - a + 1);
}

} // namespace levelkit
