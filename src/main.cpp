/*
 * Answers command-line questions first, and otherwise shows the main window full screen and runs
 * the event loop.
 */
#include "commandline.h"
#include "desktopidentity.h"
#include "displayguard.h"
#include "mainwindow.h"
#include "quitonterminate.h"

#include <QApplication>

int main(int argc, char** argv)
{
#if !defined(Q_OS_WIN)
    // --help and --version open no window, so they answer also where there is no display.
    if (commandline::asks_only_for_text(argc, argv))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    QApplication::setApplicationVersion(QStringLiteral(PT_VERSION));
    DisplayGuard guard(argv[0]);
    QApplication app(argc, argv);
    guard.release();
    const int answered = commandline::answer(QCoreApplication::arguments());
    // A negative answer lets the game start; 0 or more is the exit code.
    if (answered >= 0)
        return answered;

    desktopidentity::take();
    QuitOnTerminate quitOnTerminate(nullptr);
    // The exit button leaves through std::exit, which never runs this window's destructor.
    MainWindow window(nullptr);
    window.showFullScreen();
    return app.exec();
}
