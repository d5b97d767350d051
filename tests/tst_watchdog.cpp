// The watchdog of the GUI thread, which the sound and whole-game tests lean on: a hold of the
// game's own is a fault however busy the machine is, and a busy machine's wait for a processor is
// no hold of the game's.

#include "watchdog.h"

#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#if defined(Q_OS_LINUX)
#include <pthread.h>
#include <sched.h>
#include <time.h>
#define PT_CAN_SHARE_A_PROCESSOR 1
#endif

namespace {

constexpr int fault_after_ms = 500;

qint64 wall_ms()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// How long the calling thread has run on a processor; elsewhere than on Linux, the wall clock.
qint64 processor_ms()
{
#ifdef PT_CAN_SHARE_A_PROCESSOR
    timespec now = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
#else
    return wall_ms();
#endif
}

// Computes until the calling thread has run `ms` on a processor, however long that takes.
void compute_for(int ms)
{
    const qint64 until = processor_ms() + ms;
    while (processor_ms() < until) {
    }
}

#ifdef PT_CAN_SHARE_A_PROCESSOR
// While it lives, the calling thread shares one processor with a thread that computes without
// end: each runs about half of the time and waits for the processor the other half.
class SharedProcessor
{
public:
    SharedProcessor()
    {
        pthread_getaffinity_np(pthread_self(), sizeof before, &before);
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        shared = pthread_setaffinity_np(pthread_self(), sizeof one, &one) == 0;
        rival = std::thread([this] {
            pthread_setaffinity_np(pthread_self(), sizeof one, &one);
            while (!done.load()) {
            }
        });
    }
    ~SharedProcessor()
    {
        done.store(true);
        rival.join();
        pthread_setaffinity_np(pthread_self(), sizeof before, &before);
    }
    bool shared = false;

private:
    cpu_set_t before;
    cpu_set_t one;
    std::atomic<bool> done{false};
    std::thread rival;
};
#endif

} // namespace

class TestWatchdog : public QObject
{
    Q_OBJECT

private slots:
    void judges_the_game_not_the_machine_data();
    void judges_the_game_not_the_machine();
};

void TestWatchdog::judges_the_game_not_the_machine_data()
{
    QTest::addColumn<QString>("hold");
    QTest::addColumn<bool>("fault");
    QTest::newRow("asleep for a second: a wait of the game's own") << "sleep" << true;
    QTest::newRow("a second of computing") << "compute" << true;
    QTest::newRow("0.4 s of computing on a shared processor") << "share" << false;
}

// The GUI thread held against a fault at half a second. Asleep, or computing for a second, the
// hold is the game's, however busy the machine. Computing for 0.4 s on a processor it shares with
// another thread, it is held for twice that, and the other half is the machine's.
void TestWatchdog::judges_the_game_not_the_machine()
{
    QFETCH(QString, hold);
    QFETCH(bool, fault);
    const Watchdog watchdog(fault_after_ms);
#ifdef PT_CAN_SHARE_A_PROCESSOR
    std::unique_ptr<SharedProcessor> processor;
    if (hold == QLatin1String("share")) {
        processor = std::make_unique<SharedProcessor>();
        if (!processor->shared)
            QSKIP("this thread may not be bound to one processor here");
    }
#else
    if (hold == QLatin1String("share"))
        QSKIP("this system does not say how long a thread waited for a processor");
#endif
    const qint64 waited_before = Watchdog::processor_wait_ms();
    qint64 held_ms = -1;
    QTimer::singleShot(0, this, [&] {
        const qint64 from = wall_ms();
        if (hold == QLatin1String("sleep"))
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        else
            compute_for(hold == QLatin1String("compute") ? 1000 : 400);
        held_ms = wall_ms() - from;
    });
    QTRY_VERIFY(held_ms >= 0);
    QTRY_VERIFY(!watchdog.holds().isEmpty()); // the first sign of life after the hold
    if (fault) {
        QVERIFY2(watchdog.fault().contains(QLatin1String("its stack")),
                 qPrintable(watchdog.holds()));
    } else {
        if (Watchdog::processor_wait_ms() == waited_before)
            QSKIP("this system's kernel does not count a thread's waits for a processor");
        // Else it would prove nothing: a watchdog of wall time would have seen a fault.
        QVERIFY2(held_ms >= fault_after_ms, qPrintable(QString::number(held_ms)));
        QVERIFY2(watchdog.fault().isEmpty(), qPrintable(watchdog.fault()));
        // Still a hold: the 0.4 s are the game's.
        const int counted_ms = watchdog.holds().section(QLatin1Char(' '), 0, 0).toInt();
        QVERIFY2(counted_ms >= 350, qPrintable(watchdog.holds()));
    }
}

QTEST_MAIN(TestWatchdog)
#include "tst_watchdog.moc"
