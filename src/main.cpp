#include "mainwindow.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Lets the desktop match the game's windows with its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(PT_APP_ID));
    MainWindow window(nullptr);
    window.showFullScreen();
    return app.exec();
}
