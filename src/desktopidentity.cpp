/*
 * One id, PT_APP_ID, serves as both desktop file name and theme icon name, with compiled-in
 * pictures as the icon's fallback.
 */
#include "desktopidentity.h"

#include <QDir>
#include <QGuiApplication>
#include <QIcon>

namespace desktopidentity {

QIcon game_icon()
{
    // The build compiles the theme's pictures in as :/icon/<size>.png.
    QIcon compiled;
    const QDir folder(QStringLiteral(":/icon"));
    for (const QString& file : folder.entryList(QDir::Files)) {
        // The part before the first dot is the size: "48.png" gives 48; a non-numeric name would
        // give 0.
        const int size = file.section(QLatin1Char('.'), 0, 0).toInt();
        compiled.addFile(folder.filePath(file), QSize(size, size));
    }
    return QIcon::fromTheme(QStringLiteral(PT_APP_ID), compiled);
}

void take()
{
    QGuiApplication::setDesktopFileName(QStringLiteral(PT_APP_ID));
    QGuiApplication::setWindowIcon(game_icon());
}

} // namespace desktopidentity
