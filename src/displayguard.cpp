#include "displayguard.h"

#include "commandline.h"

#include <QByteArray>
#include <QFileInfo>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

struct HeldMessage
{
    QtMsgType type;
    QByteArray category;
    QString text;
};

std::mutex held_lock;
std::vector<HeldMessage> held;
QtMessageHandler passed_on = nullptr;
QByteArray program;

// Qt's own words of why, for one who asked Qt to tell how it loads its plug-ins.
void tell_held(const QString& fatal)
{
    if (!qEnvironmentVariableIsSet("QT_DEBUG_PLUGINS"))
        return;
    const std::lock_guard<std::mutex> lock(held_lock);
    for (const HeldMessage& message : held) {
        const QByteArray line = message.category.isEmpty() || message.category == "default"
                                    ? message.text.toLocal8Bit()
                                    : message.category + ": " + message.text.toLocal8Bit();
        std::fprintf(stderr, "%s\n", line.constData());
    }
    std::fprintf(stderr, "%s\n", fatal.toLocal8Bit().constData());
}

void hold(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        // The application object is half made: say it in one line and end at once, before Qt
        // aborts. Qt's own warnings of why are dropped, unless asked for; they speak of plug-ins
        // and reinstalling.
        tell_held(text);
        std::fprintf(stderr,
                     "%s: no display to show the game on could be opened; the desktop sets "
                     "DISPLAY or WAYLAND_DISPLAY, and -platform chooses the window system\n",
                     program.constData());
        std::fflush(stderr);
        std::_Exit(commandline::exitNoDisplay);
    }
    const std::lock_guard<std::mutex> lock(held_lock);
    held.push_back({type, QByteArray(context.category), text});
}

} // namespace

DisplayGuard::DisplayGuard(const char* argv0)
{
    program = QFileInfo(QString::fromLocal8Bit(argv0)).fileName().toLocal8Bit();
    passed_on = qInstallMessageHandler(hold);
}

DisplayGuard::~DisplayGuard()
{
    release();
}

void DisplayGuard::release()
{
    if (!holding)
        return;
    holding = false;
    qInstallMessageHandler(passed_on);
    std::vector<HeldMessage> messages;
    {
        const std::lock_guard<std::mutex> lock(held_lock);
        messages.swap(held);
    }
    for (const HeldMessage& message : messages) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        passed_on(message.type, context, message.text);
    }
}
