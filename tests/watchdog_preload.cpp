// A watchdog (watchdog.h) for the game itself, loaded into its process with LD_PRELOAD by the
// real-window test: it starts with the application object and writes every hold of the GUI thread,
// and the GUI thread's stack at a fault, to standard error, where the test reads them.

#include "watchdog.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace {

Watchdog* watchdog = nullptr;

// The process ends (the exit button ends it at once): its last moments are no hold.
void stop_watching()
{
    delete watchdog;
    watchdog = nullptr;
}

void start_watching()
{
    watchdog = new Watchdog;
    watchdog->tell_as_noticed(true);
    std::fprintf(stderr, "watchdog: watching the GUI thread\n");
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &stop_watching);
    std::atexit(stop_watching);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(start_watching)
