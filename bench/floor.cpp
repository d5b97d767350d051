// The floor of the bench: the least a Qt program showing what the start screen shows costs. A bare
// full-screen window with a style-sheet background stretched over it, the game's cursor and the
// game's music looping, built from the same compiled-in pictures and sounds. With
// "--measure SECONDS" it settles for a second, measures itself and quits; otherwise it runs until
// it is ended, for the launch timings. With "--switch SECONDS" its window has a button in the
// middle that builds a second full-screen window with another background and hides the first, as
// the game's buttons open a screen: it asks the driver to press it (see probe::ask_for_press),
// and measures the second window as "--measure" does.

#include "probe.h"

#include <QApplication>
#include <QAudioOutput>
#include <QCursor>
#include <QLabel>
#include <QMainWindow>
#include <QMediaPlayer>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    probe::FrameCounter frames;
    QMainWindow window;
    QMainWindow second; // the screen the button opens, built when it is pressed
    // Timed from here, as the game's start screen is timed from before it is built.
    probe::FirstFrame first;
    first.start([&window](QWidget* painted) { return painted->window() == &window; });
    auto* background = new QLabel(&window);
    background->setStyleSheet(QStringLiteral("border-image: url(:/resource/logo/kelvo-fon.jpg);"));
    window.setCentralWidget(background);
    window.setCursor(QCursor(QPixmap(QStringLiteral(":/resource/logo/cursor1.png")), 0, 0));
    QMediaPlayer music;
    QAudioOutput output;
    music.setAudioOutput(&output);
    output.setVolume(0.3f);
    music.setSource(QUrl(QStringLiteral("qrc:/resource/sound/fon.mp3")));
    music.setLoops(QMediaPlayer::Infinite);
    music.play();
    window.showFullScreen();

    if (argc == 3 && std::strcmp(argv[1], "--switch") == 0) {
        first.wait();
        probe::run_for(1000);
        auto* button = new QPushButton(QStringLiteral("next"), &window);
        button->setGeometry(window.width() / 2 - 60, window.height() / 2 - 30, 120, 60);
        QObject::connect(button, &QPushButton::clicked, &second, [&] {
            auto* other = new QLabel(&second);
            other->setStyleSheet(QStringLiteral("border-image: url(:/resource/lev_01/fon.jpg);"));
            second.setCentralWidget(other);
            second.setCursor(window.cursor());
            second.showFullScreen();
            window.hide();
        });
        button->show();
        probe::run_for(300);
        first.start([&second](QWidget* painted) { return painted->window() == &second; });
        probe::ask_for_press(button);
        probe::report("open", first.wait());
        probe::run_for(1000);
        probe::measure_rest(frames, std::atof(argv[2]));
        std::_Exit(0);
    }
    if (argc == 3 && std::strcmp(argv[1], "--measure") == 0) {
        probe::report("open", first.wait());
        probe::run_for(1000);
        probe::measure_rest(frames, std::atof(argv[2]));
        std::_Exit(0); // the media back end may take its time to shut down; nothing is left to do
    }
    return app.exec();
}
