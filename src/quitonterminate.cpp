/*
 * Turns SIGTERM into an ordinary quit: the handler writes a byte to a pipe, whose notifier wakes
 * the event loop to read it and call quit().
 */
#include "quitonterminate.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#if defined(Q_OS_UNIX)
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The signal handler may only write to a pipe; the event loop reads it.
int signal_pipe[2] = {-1, -1};

void on_terminate(int)
{
    const char byte = 1;
    // The write end is non-blocking, so a full pipe drops the byte instead of hanging the handler.
    [[maybe_unused]] const ssize_t written = ::write(signal_pipe[1], &byte, 1);
}

} // namespace
#endif

QuitOnTerminate::QuitOnTerminate(QObject* parent)
    : QObject(parent)
{
#if defined(Q_OS_UNIX)
    // The pipe outlives the object and is reused by a later one; if it cannot be made, SIGTERM
    // keeps its current action.
    if (signal_pipe[0] < 0 && ::pipe(signal_pipe) != 0)
        return;
    ::fcntl(signal_pipe[1], F_SETFL, O_NONBLOCK);
    notifier = new QSocketNotifier(signal_pipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &QuitOnTerminate::quit_on_signal);
    struct sigaction action = {};
    action.sa_handler = on_terminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
#endif
}

QuitOnTerminate::~QuitOnTerminate()
{
#if defined(Q_OS_UNIX)
    // Null when the pipe failed and no handler was installed.
    if (notifier)
        std::signal(SIGTERM, SIG_DFL);
#endif
}

void QuitOnTerminate::quit_on_signal()
{
#if defined(Q_OS_UNIX)
    char byte;
    // Left unread, the byte would keep activating the notifier.
    [[maybe_unused]] const ssize_t read = ::read(signal_pipe[0], &byte, 1);
#endif
    QCoreApplication::quit();
}
