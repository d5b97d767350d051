#ifndef WATCHDOG_H
#define WATCHDOG_H

#include <QString>

#include <memory>

// Watches, from a thread of its own, whether the GUI thread keeps turning its event loop. Every
// event the application delivers (and a timer of the watchdog's own, every 10 ms, keeps them
// coming) is a sign of life; a stretch without one of `notice_ms` or more is a hold, counted
// against the screen (the class of the window shown last) on which it began. The first hold that
// reaches `fault_ms` is a fault: the GUI thread's stack is taken while it is still held. On Linux
// a hold leaves out the time the GUI thread waited for a processor while it could have run, which
// is the busy machine's and not the game's; a wait of the game's own (a sleep, a lock, a media
// back end's fixed wait) counts whole.
//
// Made on the GUI thread, after the application object; the GUI thread must not be stopped while
// it lives but by the holds it is to find.
class Watchdog
{
public:
    // The holds of the media back end that freeze the game last 400 ms and more (its fixed waits
    // are 400 to 1000 ms); a busy machine stretches a turn of the event loop to some tens of
    // milliseconds, a hundred or two at the very worst.
    static constexpr int notice_ms = 50;
#if defined(__SANITIZE_ADDRESS__)
    // Under the sanitizers, on a machine whose every core is busy, one paint of a whole screen
    // takes up to half a second; the back end's waits are fixed ones, and the plain build, which
    // runs the same tests, catches them at 350 ms.
    static constexpr int fault_ms = 900;
#else
    static constexpr int fault_ms = 350;
#endif

    explicit Watchdog(int fault_after_ms = fault_ms);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // Every hold noticed so far, one line each: how long, on which screen.
    QString holds() const;
    // The longest hold noticed on each screen, one line each; "none" if there was none.
    QString longest_per_screen() const;
    // Empty, or the first fault: its length, its screen and the GUI thread's stack.
    QString fault() const;

    // How long the calling thread has waited, all told, for a processor while it could have run;
    // 0 where the system does not say (elsewhere than on Linux).
    static qint64 processor_wait_ms();

    // Each hold is written to standard error as it is noticed, with the stack of a fault; for a
    // watchdog in a process that has no test to ask it (see watchdog_preload.cpp).
    void tell_as_noticed(bool tell);

private:
    struct State;
    std::unique_ptr<State> state;
};

#endif // WATCHDOG_H
