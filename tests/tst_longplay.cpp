// A parent leaves the game running all afternoon, and a child plays it through again and again:
// ten whole games in one run, each played by input from the start button to the end button. After
// every restart the game is back on its start screen with nothing of the game before: as many
// QObjects live as after the game before, and the resident memory stays where it was.
//
// QObjects are counted with Qt's own inspector hooks, which Qt calls from the constructor and the
// destructor of every QObject: they see every object, also those the game makes without a parent
// (the level screens, the sound outputs, every sprite's timer and animation player) and those the
// toolkit makes for it, which a walk of the object trees would miss.

#include "animationstore.h"
#include "levelkit.h"
#include "mainwindow.h"
#include "sound.h"
#include "testkit.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QList>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>
#include <QtGlobal>

#include <atomic>
#include <memory>

#if defined(Q_OS_LINUX)
#include <malloc.h>
#include <unistd.h>
#endif
#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer's runtime (its header, sanitizer/allocator_interface.h, is not installed
// here).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

// Qt's table of inspector hooks (declared in Qt's private qhooks_p.h, which Debian does not
// install): entry 1 is the table's size, 2 the Qt version, 3 and 4 the functions called for every
// QObject made and destroyed.
extern quintptr qtHookData[];

namespace {

enum HookIndex
{
    HookDataSize = 1,
    QtVersion = 2,
    AddQObject = 3,
    RemoveQObject = 4,
};

// QObjects are also made on the media back end's threads.
std::atomic<long> live_objects{0};

void object_made(QObject*)
{
    ++live_objects;
}

void object_destroyed(QObject*)
{
    --live_objects;
}

// The resident memory in kB, from /proc/self/statm; -1 where there is no such file. The C
// library is first asked to give back the free memory it holds, so that the figure follows what is
// in use rather than how the allocator happened to keep what was freed.
long resident_kb()
{
#if defined(Q_OS_LINUX)
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    if (fields.size() < 2)
        return -1;
    return fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024);
#else
    return -1;
#endif
}

// The heap in use in kB: what the allocator has handed out and not yet had back; -1 where it cannot
// tell. Unlike the resident size it does not count freed memory the allocator keeps for later.
long heap_kb()
{
#if defined(__SANITIZE_ADDRESS__)
    return long(__sanitizer_get_current_allocated_bytes() / 1024);
#elif defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 33)
    const struct mallinfo2 info = mallinfo2();
    return long((info.uordblks + info.hblkhd) / 1024); // the heap's chunks and the large mappings
#else
    return -1;
#endif
}

// How far the heap in use and the resident memory may rise from the second game to any later one.
// Measured here over ten games: the heap in use stays within 0.5 MB of where it was (about 28 MB),
// the resident size rises by about 0.4 MB a game (pages the toolkit touches once), while a level
// left alive after its game would keep 10 MB and more of pictures. In the sanitizer build the
// allocator keeps up to 256 MB of freed memory in a quarantine of its own, and the resident size
// swings by up to a hundred MB from one game to the next; there the heap in use is the figure that
// counts.
constexpr long allowed_heap_growth_kb = 16 * 1024;
#if defined(__SANITIZE_ADDRESS__)
constexpr long allowed_resident_growth_kb = 256 * 1024;
#else
constexpr long allowed_resident_growth_kb = 16 * 1024;
#endif

// Starts every thread of the toolkit's shared thread pool and keeps them for the whole run. The
// pool starts its threads one by one as work comes (large pictures are converted and scaled on it)
// and lets each go after half a minute without work: left to itself it would add and take away a
// few threads, two objects each, from one game to the next.
void keep_every_pool_thread()
{
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setExpiryTimeout(-1);
    const int threads = pool->maxThreadCount();
    struct Gates
    {
        QSemaphore started, go, finished;
    };
    // Shared with the tasks, which may still be leaving the last gate when this returns.
    const auto gates = std::make_shared<Gates>();
    for (int i = 0; i < threads; ++i) {
        pool->start([gates] {
            gates->started.release();
            gates->go.acquire(); // each task holds its thread until all have one
            gates->finished.release();
        });
    }
    gates->started.acquire(threads);
    gates->go.release(threads);
    gates->finished.acquire(threads);
}

// Objects deleted later are deleted now, so that the count shows what truly stays.
void settle_deletions()
{
    // A level's sound that still played when it was won goes on, unheard, for a moment.
    QTRY_COMPARE_WITH_TIMEOUT(Sound::retiring(), 0, 5000);
    // A large animation's store, let go of with its celebration, is given up by the helper that
    // made it once that helper sees it stopped.
    QTRY_COMPARE_WITH_TIMEOUT(AnimationStore::storing(), 0, 5000);
    for (int turn = 0; turn < 3; ++turn) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

} // namespace

class TestLongPlay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void tenGamesComeBackToTheSameObjectsAndMemory();

private:
    std::unique_ptr<MainWindow> shell;
};

void TestLongPlay::initTestCase()
{
    QVERIFY(qtHookData[HookDataSize] > RemoveQObject);
    QCOMPARE(qtHookData[QtVersion], quintptr(QT_VERSION));
    QVERIFY(!qtHookData[AddQObject] && !qtHookData[RemoveQObject]); // no inspector is attached
    qtHookData[AddQObject] = reinterpret_cast<quintptr>(&object_made);
    qtHookData[RemoveQObject] = reinterpret_cast<quintptr>(&object_destroyed);
    keep_every_pool_thread();
}

void TestLongPlay::cleanupTestCase()
{
    PlayByInput::silent = false;
    testkit::let_every_sound_load();
    shell.reset();
    qtHookData[AddQObject] = 0;
    qtHookData[RemoveQObject] = 0;
}

void TestLongPlay::tenGamesComeBackToTheSameObjectsAndMemory()
{
    shell = std::make_unique<MainWindow>(nullptr);
    QList<long> objects;
    QList<long> resident;
    QList<long> heap;
    for (int game = 1; game <= 10; ++game) {
        // The first game is played with every sound; the others silently, which saves the half of
        // each game's time that the sounds take to load (see PlayByInput::silent).
        PlayByInput::silent = game > 1;
        const QString stopped = PlayByInput::play_game(shell.get());
        QVERIFY2(stopped.isEmpty(),
                 qPrintable(QStringLiteral("game %1, %2").arg(game).arg(stopped)));
        settle_deletions();
        QCOMPARE(QApplication::topLevelWidgets(), QList<QWidget*>{shell.get()});
        objects.append(live_objects);
        resident.append(resident_kb());
        heap.append(heap_kb());
        qInfo("game %d: %ld objects, %ld kB resident, %ld kB of heap in use", game, objects.last(),
              resident.last(), heap.last());
    }
    for (int game = 2; game <= 10; ++game) {
        const QByteArray which = "game " + QByteArray::number(game);
        QVERIFY2(objects[game - 1] == objects[0], which.constData());
        if (resident[1] >= 0)
            QVERIFY2(resident[game - 1] <= resident[1] + allowed_resident_growth_kb,
                     which.constData());
        if (heap[1] >= 0)
            QVERIFY2(heap[game - 1] <= heap[1] + allowed_heap_growth_kb, which.constData());
    }
}

QTEST_MAIN(TestLongPlay)
#include "tst_longplay.moc"
