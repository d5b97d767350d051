// The game's command line as a user at a terminal meets it, run as the real executable: --help and
// --version, options and arguments it does not know, Qt's own options, a run where no display can
// be opened, and SIGTERM. Also the icon every window of the game carries.

#include "desktopidentity.h"

#include <QFile>
#include <QIcon>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Starts the built game as a separate process with a prepared environment and judges it by its
// exit status, stdout and stderr. Most cases are table rows that go through one helper, which
// waits for the end and fills this record. The SIGTERM test drives its own process instead,
// because it must act while the game is running. The icon test starts no game and looks at the
// application object of the test itself. The runs get an empty temporary run time folder, so they
// do not depend on the one of the session.
struct Run
{
    // Stays -1, with crashed false, when the game could not be started or did not end in time.
    int status = -1;
    bool crashed = false;
    QString out;
    QStringList errLines;
};

// The game's environment: that of the test, with `set` added and `unset` taken away.
QProcessEnvironment environment(const QStringList& set, const QStringList& unset)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Names are removed before the pairs are added, so a name in both lists ends up set.
    for (const QString& name : unset)
        env.remove(name);
    for (const QString& pair : set)
        env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    return env;
}

// The lines the game wrote on stderr, less those Qt writes on its own about the run time folder
// and sound server of a test machine.
QStringList own_lines(const QByteArray& err)
{
    QStringList lines;
    for (const QString& line :
         QString::fromLocal8Bit(err).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (!line.startsWith(QLatin1String("QStandardPaths:")))
            lines << line;
    return lines;
}

Run run_game(const QStringList& arguments, const QProcessEnvironment& env)
{
    QProcess game;
    game.setProcessEnvironment(env);
    // PT_GAME is a string literal defined by the build: the path of the executable.
    game.start(QStringLiteral(PT_GAME), arguments);
    Run run;
    // Also false when the program could not be started. After the kill the second wait lets the
    // process end before its QProcess is destroyed.
    if (!game.waitForFinished(60000)) {
        game.kill();
        game.waitForFinished();
        return run;
    }
    run.crashed = game.exitStatus() == QProcess::CrashExit;
    // The exit code means something only after a normal exit, so callers look at crashed first.
    run.status = game.exitCode();
    run.out = QString::fromLocal8Bit(game.readAllStandardOutput());
    run.errLines = own_lines(game.readAllStandardError());
    return run;
}

} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void answers_before_the_game_starts_data();
    void answers_before_the_game_starts();
    void tells_qts_reasons_when_asked_to();
    void sigterm_ends_the_game_with_status_0();
    void every_window_carries_the_game_icon();
};

void TestCommandLine::answers_before_the_game_starts_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("set");
    QTest::addColumn<QStringList>("unset");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out"); // a piece of what it prints on stdout
    QTest::addColumn<QString>("err"); // a piece of its one line on stderr, empty for none

    const QStringList none;
    // With these three removed, the environment names neither a display nor a platform plug-in to
    // Qt.
    const QStringList displays = {QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"),
                                  QStringLiteral("QT_QPA_PLATFORM")};
    const QString noDisplay = QStringLiteral("no display to show the game on could be opened");
    const QString usage = QStringLiteral("Usage: ");
    const QString version = QStringLiteral("pull-together 1.0");

    QTest::newRow("--help") << QStringList{"--help"} << none << none << 0 << usage << QString();
    QTest::newRow("-h") << QStringList{"-h"} << none << none << 0 << usage << QString();
    QTest::newRow("--help-all lists Qt's options") << QStringList{"--help-all"} << none << none << 0
                                                   << QStringLiteral("--platform") << QString();
    QTest::newRow("--version") << QStringList{"--version"} << none << none << 0 << version
                               << QString();
    // Qt takes its option together with the value, so "offscreen" must not be refused as an
    // argument of the game.
    QTest::newRow("Qt's -platform kept") << QStringList{"-platform", "offscreen", "--version"}
                                         << none << none << 0 << version << QString();
    // Help and version have to be answered without a display, as over a plain remote terminal, and
    // still end with 0.
    QTest::newRow("--help with no display")
        << QStringList{"--help"} << none << displays << 0 << usage << QString();
    QTest::newRow("--version with no display")
        << QStringList{"--version"} << none << displays << 0 << version << QString();

    // A command line the game does not understand ends with status 2, apart from the 1 of a
    // missing display.
    QTest::newRow("unknown option") << QStringList{"--fullscreen"} << none << none << 2 << QString()
                                    << QStringLiteral("Unknown option 'fullscreen'");
    // Several unknown options share one line, and an option given with a value is named without
    // it: "--level=3" appears as "level".
    QTest::newRow("unknown options") << QStringList{"-x", "--level=3"} << none << none << 2
                                     << QString() << QStringLiteral("Unknown options: x, level");
    QTest::newRow("an argument") << QStringList{"level3"} << none << none << 2 << QString()
                                 << QStringLiteral("no arguments: 'level3'");

    QTest::newRow("X11 with no DISPLAY")
        << QStringList() << QStringList{"QT_QPA_PLATFORM=xcb"}
        << QStringList{"DISPLAY", "WAYLAND_DISPLAY"} << 1 << QString() << noDisplay;
    // DISPLAY is set here but names a display number that no server is expected to have, so the
    // connection fails instead of the variable being absent.
    QTest::newRow("X11 display that is not there")
        << QStringList() << QStringList{"QT_QPA_PLATFORM=xcb", "DISPLAY=:4095"}
        << QStringList{"WAYLAND_DISPLAY"} << 1 << QString() << noDisplay;
    // The socket is looked for in the run time folder, which is new and empty for each row, so
    // pt-none cannot be found there.
    QTest::newRow("Wayland with no socket")
        << QStringList() << QStringList{"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=pt-none"}
        << QStringList{"DISPLAY"} << 1 << QString() << noDisplay;
    QTest::newRow("a -platform that does not exist")
        << QStringList{"-platform", "nowhere"} << none << none << 1 << QString() << noDisplay;
}

void TestCommandLine::answers_before_the_game_starts()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, set);
    QFETCH(QStringList, unset);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);

    QTemporaryDir runtime;
    // QFETCH made a copy of the row's list, so adding to it leaves the table as it was.
    set << QStringLiteral("XDG_RUNTIME_DIR=") + runtime.path();
    const Run run = run_game(arguments, environment(set, unset));
    QVERIFY2(!run.crashed, "the game crashed instead of ending with a status");
    QCOMPARE(run.status, status);
    // Any text contains the empty string, so rows with no expected output do not check stdout at
    // all.
    QVERIFY2(run.out.contains(out), qPrintable(run.out));
    if (err.isEmpty()) {
        QVERIFY2(run.errLines.isEmpty(), qPrintable(run.errLines.join(QLatin1Char('\n'))));
    } else {
        // Exactly one line is allowed, so messages from Qt next to the game's own would fail here.
        QCOMPARE(run.errLines.size(), 1);
        QVERIFY2(run.errLines.first().startsWith(QLatin1String("pull-together: ")),
                 qPrintable(run.errLines.first()));
        QVERIFY2(run.errLines.first().contains(err), qPrintable(run.errLines.first()));
    }
}

// Asked to tell how Qt loads its plug-ins, a game that finds no display says Qt's own reasons too,
// before its line.
void TestCommandLine::tells_qts_reasons_when_asked_to()
{
    QTemporaryDir runtime;
    // The same missing display as in the table, but with Qt's plug-in debugging on, so several
    // lines on stderr are expected and only the last must be the game's.
    const Run run = run_game(
        {}, environment({QStringLiteral("QT_QPA_PLATFORM=xcb"), QStringLiteral("DISPLAY=:4095"),
                         QStringLiteral("QT_DEBUG_PLUGINS=1"),
                         QStringLiteral("XDG_RUNTIME_DIR=") + runtime.path()},
                        {QStringLiteral("WAYLAND_DISPLAY")}));
    QCOMPARE(run.status, 1);
    const QString said = run.errLines.join(QLatin1Char('\n'));
    QVERIFY2(said.contains(QLatin1String("could not connect to display :4095")), qPrintable(said));
    // The emptiness check comes first because last() must not be called on an empty list.
    QVERIFY2(!run.errLines.isEmpty()
                 && run.errLines.last().contains(QLatin1String("no display to show the game on")),
             qPrintable(said));
}

// The signals a process catches, from Linux's process status.
static quint64 caught_signals(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    // A process that has gone or cannot be read counts as catching nothing, which a polling caller
    // takes as not ready yet.
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return line.mid(7).trimmed().toULongLong(nullptr, 16);
    return 0;
}

void TestCommandLine::sigterm_ends_the_game_with_status_0()
{
    if (!QFile::exists(QStringLiteral("/proc/self/status")))
        QSKIP("needs Linux's /proc to see when the game is ready for the signal");
    QTemporaryDir runtime;
    QProcess game;
    game.setProcessEnvironment(
        environment({QStringLiteral("XDG_RUNTIME_DIR=") + runtime.path(),
                     QStringLiteral("PULSE_SERVER=unix:/nonexistent/pt-no-sound-device")},
                    {}));
    game.start(QStringLiteral(PT_GAME), {});
    QVERIFY(game.waitForStarted());
    // Signal n is bit n - 1 of the mask, so SIGTERM, number 15, is bit 14, or 0x4000.
    constexpr quint64 sigterm = quint64(1) << (15 - 1);
    // Until the game has installed its handler, SIGTERM would end it by the default action, which
    // QProcess reports as a crash. Waiting for the bit avoids guessing a delay.
    QTRY_VERIFY_WITH_TIMEOUT(caught_signals(game.processId()) & sigterm, 60000);
    // On Unix this sends SIGTERM; kill() would send SIGKILL, which no process can catch.
    game.terminate();
    QVERIFY(game.waitForFinished(60000));
    QCOMPARE(game.exitStatus(), QProcess::NormalExit);
    QCOMPARE(game.exitCode(), 0);
}

void TestCommandLine::every_window_carries_the_game_icon()
{
    // Must come first: the icon and desktop file name read below are expected to be set by this
    // call.
    desktopidentity::take();
    const QIcon icon = QGuiApplication::windowIcon();
    QVERIFY(!icon.isNull());
    // Each size of the theme is a picture of its own, the small one drawn for its size.
    const QList<QSize> sizes = icon.availableSizes();
    // Asking for a pixmap of some size could be met by scaling another, so the list of available
    // sizes is checked instead.
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
    QCOMPARE(icon.pixmap(QSize(16, 16)).size(), QSize(16, 16));
    QWidget window;
    // A window without an icon of its own falls back to the application's, and equal cache keys
    // show that it is the same icon and not a lookalike.
    QCOMPARE(window.windowIcon().cacheKey(), icon.cacheKey());
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral(PT_APP_ID));
}

QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
