#include "watchdog.h"

#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#if defined(Q_OS_LINUX)
#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <cstdlib>
#define PT_WATCHDOG_STACKS 1
#define PT_WATCHDOG_RUN_QUEUE 1
#endif

namespace {

using Clock = std::chrono::steady_clock;

qint64 now_ms()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               Clock::now().time_since_epoch())
        .count();
}

// How long a thread has waited, all told, for a processor while it could have run: on a busy
// machine the GUI thread waits its turn, and that wait is the machine's, not a hold of the game.
// Linux says so in the second figure (nanoseconds) of the thread's schedstat; elsewhere, and where
// that cannot be read, it reads 0 and holds count in wall time.
class RunQueueWait
{
public:
    // For the thread that makes it.
    RunQueueWait()
    {
#ifdef PT_WATCHDOG_RUN_QUEUE
        path = "/proc/self/task/" + std::to_string(static_cast<long>(syscall(SYS_gettid)))
               + "/schedstat";
#endif
    }

    // From any thread.
    qint64 ms() const
    {
#ifdef PT_WATCHDOG_RUN_QUEUE
        const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (file < 0)
            return 0;
        char text[96] = {};
        const ssize_t length = ::read(file, text, sizeof text - 1);
        ::close(file);
        unsigned long long on_cpu = 0, waiting = 0;
        if (length <= 0 || std::sscanf(text, "%llu %llu", &on_cpu, &waiting) != 2)
            return 0;
        return static_cast<qint64>(waiting / 1000000);
#else
        return 0;
#endif
    }

private:
#ifdef PT_WATCHDOG_RUN_QUEUE
    std::string path;
#endif
};

#ifdef PT_WATCHDOG_STACKS
// The GUI thread's stack, taken by the GUI thread itself in a signal handler that the watchdog's
// thread raises in it while it is held: backtrace() only fills an array.
constexpr int max_frames = 64;
void* frames[max_frames];
std::atomic<int> frame_count{-1};
constexpr int stack_signal = SIGUSR2;

void take_stack(int)
{
    frame_count.store(backtrace(frames, max_frames));
}

void install_stack_handler()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    void* warm[2];
    backtrace(warm, 2); // loads what backtrace() needs, outside any signal handler
    struct sigaction action = {};
    action.sa_handler = take_stack;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(stack_signal, &action, nullptr);
}

// One frame as "function (library)", the function's name demangled where it has one.
QString frame_line(const char* symbol)
{
    const QString text = QString::fromLocal8Bit(symbol);
    const qsizetype open = text.indexOf(QLatin1Char('('));
    const qsizetype plus = text.indexOf(QLatin1Char('+'), open);
    if (open < 0 || plus <= open + 1)
        return text;
    const QByteArray mangled = text.mid(open + 1, plus - open - 1).toLocal8Bit();
    int status = 0;
    char* readable = abi::__cxa_demangle(mangled.constData(), nullptr, nullptr, &status);
    const QString name = status == 0 ? QString::fromLocal8Bit(readable) : QString::fromLatin1(mangled);
    std::free(readable);
    return name + QStringLiteral("  (") + text.left(open) + QLatin1Char(')');
}

QString stack_of(pthread_t thread)
{
    frame_count.store(-1);
    if (pthread_kill(thread, stack_signal) != 0)
        return QStringLiteral("(no stack: the GUI thread cannot be signalled)");
    for (int i = 0; i < 200 && frame_count.load() < 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const int count = frame_count.load();
    if (count < 0)
        return QStringLiteral("(no stack: the GUI thread did not answer)");
    char** symbols = backtrace_symbols(frames, count);
    QString stack;
    for (int i = 2; i < count && symbols; ++i) // 0 and 1: the handler and the signal trampoline
        stack += QStringLiteral("  #%1 ").arg(i - 2) + frame_line(symbols[i]) + QLatin1Char('\n');
    std::free(symbols);
    return stack;
}
#endif

} // namespace

struct Watchdog::State : QObject
{
    explicit State(int fault_after)
        : fault_after_ms(fault_after)
    {
#ifdef PT_WATCHDOG_STACKS
        gui = pthread_self();
        install_stack_handler();
#endif
        last_beat.store(now_ms());
        qApp->installEventFilter(this);
        beat_timer.setInterval(10); // keeps events coming while the game has none of its own
        start_beating();
        watcher = std::thread([this] { watch(); });
    }

    ~State() override
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        woken.notify_all();
        watcher.join();
    }

    // A timer can only start on a thread that has its event dispatcher; one made before the
    // application has it starts at the first event.
    void start_beating()
    {
        if (!beat_timer.isActive() && QCoreApplication::instance()
            && QCoreApplication::instance()->thread()->eventDispatcher())
            beat_timer.start();
    }

    bool eventFilter(QObject* object, QEvent* event) override
    {
        const qint64 now = now_ms();
        const qint64 beat = last_beat.exchange(now);
        if (now - beat >= notice_ms)
            noticed(beat, now - beat);
        if (event->type() == QEvent::Show && object->isWidgetType()
            && static_cast<QWidget*>(object)->isWindow())
            screen.store(object->metaObject()->className());
        if (!beat_timer.isActive())
            start_beating();
        return false;
    }

    // The part of the stretch since `beat` that the GUI thread spent waiting for a processor, as
    // far as the watchdog's thread has seen the beat. Under the mutex.
    qint64 waited_since(qint64 beat) const
    {
        return beat == watched_beat ? qMax<qint64>(0, run_queue.ms() - waited_at_watched_beat) : 0;
    }

    // On the GUI thread, at the first sign of life after `gap` ms without one since `beat`: a hold,
    // if the GUI thread was held that long but for its waits for a processor.
    void noticed(qint64 beat, qint64 gap)
    {
        const QString where = QString::fromLatin1(screen.load());
        std::lock_guard<std::mutex> lock(mutex);
        const qint64 waited = waited_since(beat);
        const qint64 held = gap - waited;
        if (held < notice_ms) {
            pending_stack.clear();
            return;
        }
        seen.append({held, where});
        if (tell)
            std::fprintf(stderr,
                         "watchdog: the GUI thread was held %lld ms on %s (and waited %lld ms "
                         "more for a processor)\n",
                         static_cast<long long>(held), qPrintable(where),
                         static_cast<long long>(waited));
        if (held >= fault_after_ms && first_fault.isEmpty())
            first_fault = QStringLiteral("the GUI thread was held %1 ms on %2; its stack, taken "
                                         "while held:\n%3")
                              .arg(held)
                              .arg(where, pending_stack.isEmpty()
                                              ? QStringLiteral("(not taken)\n")
                                              : pending_stack);
        pending_stack.clear();
    }

    // On the watchdog's thread: takes the GUI thread's stack once a hold reaches the fault.
    void watch()
    {
        qint64 stack_taken_for = -1; // the beat whose hold has its stack
        std::unique_lock<std::mutex> lock(mutex);
        while (!stopping) {
            woken.wait_for(lock, std::chrono::milliseconds(5));
            const qint64 beat = last_beat.load();
            if (beat != watched_beat) { // the GUI thread's wait so far, within 5 ms of its beat
                watched_beat = beat;
                waited_at_watched_beat = run_queue.ms();
            }
            if (stopping || now_ms() - beat < fault_after_ms || beat == stack_taken_for
                || !first_fault.isEmpty()
                || now_ms() - beat - waited_since(beat) < fault_after_ms)
                continue;
            stack_taken_for = beat;
            lock.unlock();
#ifdef PT_WATCHDOG_STACKS
            QString stack = stack_of(gui);
#else
            QString stack = QStringLiteral("(no stack on this system)\n");
#endif
            lock.lock();
            if (last_beat.load() == beat)
                pending_stack = stack;
            if (tell)
                std::fprintf(stderr, "watchdog: the GUI thread is held on %s; its stack:\n%s",
                             screen.load(), qPrintable(stack));
        }
    }

    const int fault_after_ms;
    std::atomic<qint64> last_beat{0};
    std::atomic<const char*> screen{"no window yet"};
    QTimer beat_timer;
#ifdef PT_WATCHDOG_STACKS
    pthread_t gui;
#endif
    std::thread watcher;
    const RunQueueWait run_queue; // the GUI thread's

    mutable std::mutex mutex; // guards all below
    qint64 watched_beat = -1; // the last beat the watchdog's thread saw
    qint64 waited_at_watched_beat = 0; // the GUI thread's wait for a processor when it saw it
    std::condition_variable woken;
    bool stopping = false;
    bool tell = false;
    QList<QPair<qint64, QString>> seen; // the holds: length, screen
    QString first_fault;
    QString pending_stack; // of the hold under way, once it reached the fault
};

Watchdog::Watchdog(int fault_after_ms)
    : state(std::make_unique<State>(fault_after_ms))
{
}

Watchdog::~Watchdog() = default;

qint64 Watchdog::processor_wait_ms()
{
    return RunQueueWait().ms();
}

QString Watchdog::holds() const
{
    std::lock_guard<std::mutex> lock(state->mutex);
    QString lines;
    for (const auto& hold : std::as_const(state->seen))
        lines += QStringLiteral("%1 ms on %2\n").arg(hold.first).arg(hold.second);
    return lines;
}

QString Watchdog::longest_per_screen() const
{
    std::lock_guard<std::mutex> lock(state->mutex);
    QMap<QString, qint64> longest;
    for (const auto& hold : std::as_const(state->seen))
        longest[hold.second] = qMax(longest.value(hold.second), hold.first);
    QString lines;
    for (auto it = longest.cbegin(); it != longest.cend(); ++it)
        lines += QStringLiteral("%1: %2 ms\n").arg(it.key()).arg(it.value());
    return lines.isEmpty() ? QStringLiteral("none\n") : lines;
}

QString Watchdog::fault() const
{
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->first_fault;
}

void Watchdog::tell_as_noticed(bool tell)
{
    std::lock_guard<std::mutex> lock(state->mutex);
    state->tell = tell;
}
