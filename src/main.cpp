#include "mainwindow.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    MainWindow window(nullptr);
    window.showFullScreen();
    return app.exec();
}
