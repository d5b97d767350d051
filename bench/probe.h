#ifndef BENCH_PROBE_H
#define BENCH_PROBE_H

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <functional>

class QWidget;

// What the bench programs measure from inside themselves: frames painted, the processor time the
// process spends, its resident memory, and when a newly shown window first reaches the screen.
// Every figure is printed as one "key=value" line on standard output for the bench's driver.
namespace probe {

// Counts the frames of every window: each update request that reaches a window is one sync of its
// backing store, that is one frame painted and put on the screen. Installed on the application
// before anything that filters update requests, so that it sees only those that are delivered.
class FrameCounter : public QObject
{
public:
    explicit FrameCounter(QObject* parent = nullptr);
    ~FrameCounter() override;
    long frames() const { return count; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    long count = 0;
};

// Milliseconds from start() until the first frame of `window` has been painted and flushed.
class FirstFrame : public QObject
{
public:
    explicit FirstFrame(QObject* parent = nullptr);
    ~FirstFrame() override;
    // Starts the clock; `is_target` says whether a painted widget belongs to the awaited window.
    void start(std::function<bool(QWidget*)> is_target);
    // Spins the event loop until the frame is on screen or `limit_ms` has passed; -1 then.
    double wait(int limit_ms = 10000);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool(QWidget*)> target;
    QElapsedTimer clock;
    bool painted = false;
    double done_ms = -1;
};

// The processor time the process has used so far, in seconds (all threads).
double cpu_seconds();

// Resident memory now and at its peak, in MiB.
double resident_mib();
double peak_resident_mib();

// Spins the event loop for `ms` milliseconds.
void run_for(int ms);

// Runs the event loop for `seconds` and prints cpu (per cent of one core), the longest wait of the
// event loop (what a press waits before it is answered), paints per second, settled and peak
// resident memory.
void measure_rest(const FrameCounter& frames, double seconds);

// Whether the bench's driver presses the buttons from outside, through the X server, to time
// from the press to the new screen's pixels on the X server ("PT_BENCH_PRESS_OUTSIDE" is set).
bool press_from_outside();
// Prints "press=X,Y", the middle of `target` on the screen, for the driver to press there.
void ask_for_press(QWidget* target);

// Prints "key=value".
void report(const char* key, double value);

} // namespace probe

#endif // BENCH_PROBE_H
