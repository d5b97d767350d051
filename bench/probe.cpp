/*
 * Watches a running Qt application through event filters on the application object, samples
 * process clocks and /proc, and prints the results for a driver. Both filters need a
 * QCoreApplication to exist first and let every event through. For an opening time, FirstFrame is
 * armed with start() before the action that shows the window, then wait() turns the event loop
 * until a paint is recorded. For the cost at rest, measure_rest() compares frame and processor
 * readings from before and after a timed run of the loop.
 */
#include "probe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

namespace probe {

FrameCounter::FrameCounter(QObject* parent)
    : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

FrameCounter::~FrameCounter()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

bool FrameCounter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::UpdateRequest && watched->isWidgetType()
        && static_cast<QWidget*>(watched)->isWindow())
        ++count;
    return false;
}

FirstFrame::FirstFrame(QObject* parent)
    : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

FirstFrame::~FirstFrame()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

void FirstFrame::start(std::function<bool(QWidget*)> is_target)
{
    // Every call rearms the filter, so one object can time several windows in turn; resetting
    // done_ms is what makes the next wait() wait again.
    target = std::move(is_target);
    painted = false;
    done_ms = -1;
    clock.start();
}

// A window paints all its widgets and flushes them to the screen within one turn of the event
// loop; a zero timer started at its first paint fires once that turn is over.
bool FirstFrame::eventFilter(QObject* watched, QEvent* event)
{
    // An empty target means start() has not been called yet, and painted stops later paints from
    // moving the recorded time.
    if (event->type() != QEvent::Paint || painted || !target || !watched->isWidgetType())
        return false;
    if (!target(static_cast<QWidget*>(watched)))
        return false;
    painted = true;
    QTimer::singleShot(0, this, [this] { done_ms = clock.nsecsElapsed() / 1e6; });
    return false;
}

double FirstFrame::wait(int limit_ms)
{
    QElapsedTimer waited;
    waited.start();
    while (done_ms < 0 && waited.elapsed() < limit_ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    // Still -1 if the limit passed first, so callers can tell a timeout from a time.
    return done_ms;
}

double cpu_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

namespace {

double status_mib(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The colon makes the match cover the whole field name. A line "VmRSS:   204800 kB" leaves
    // "204800" after the trimming and split, which gives 200 MiB.
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

} // namespace

double resident_mib()
{
    return status_mib("VmRSS");
}

double peak_resident_mib()
{
    return status_mib("VmHWM");
}

void run_for(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void measure_rest(const FrameCounter& frames, double seconds)
{
    QElapsedTimer wall;
    const long frames_before = frames.frames();
    const double cpu_before = cpu_seconds();
    // A press is answered once the event loop comes to it: the longest the loop keeps a timer of
    // short ticks waiting beyond its tick is the longest a press waits before it is answered.
    constexpr int tick_ms = 10;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    QElapsedTimer since_tick;
    double longest_wait_ms = 0;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        // A tick that comes 35 ms after the last one counts as a wait of 25 ms; an early tick
        // gives a negative value and leaves the maximum alone.
        longest_wait_ms = std::max(longest_wait_ms, since_tick.nsecsElapsed() / 1e6 - tick_ms);
        since_tick.start();
    });
    wall.start();
    since_tick.start();
    ticks.start(tick_ms);
    run_for(int(seconds * 1000));
    ticks.stop();
    const double elapsed = wall.nsecsElapsed() / 1e9;
    // Divided by the measured time, since the loop can overrun the requested seconds. Half a
    // processor second over 2 s prints 25, and several busy threads can exceed 100.
    report("cpu", 100.0 * (cpu_seconds() - cpu_before) / elapsed);
    report("wait", longest_wait_ms);
    report("paints", double(frames.frames() - frames_before) / elapsed);
    report("rss", resident_mib());
    report("peak", peak_resident_mib());
}

bool press_from_outside()
{
    return qEnvironmentVariableIsSet("PT_BENCH_PRESS_OUTSIDE");
}

void ask_for_press(QWidget* target)
{
    const QPoint at = target->mapToGlobal(target->rect().center());
    std::printf("press=%d,%d\n", at.x(), at.y());
    // Piped output is buffered, so without the flush the driver might not see the request while
    // the program waits for the press.
    std::fflush(stdout);
}

void report(const char* key, double value)
{
    std::printf("%s=%.3f\n", key, value);
    std::fflush(stdout);
}

} // namespace probe
