// The start screen: its layout on the screens the game meets, its cursor and music, the exit
// button that ends the program at once, and the end of the program when the screen is closed.
//
// The exit button ends the whole process, so it is pressed in a child: this test program started
// again with PT_EXIT_CHILD set, which builds a start screen, presses its exit button and reports
// on standard output what it saw on the way.

#include "level_01.h"
#include "level_02.h"
#include "levelkit.h"
#include "mainwindow.h"
#include "sound.h"
#include "testkit.h"

#include <QApplication>
#include <QAudioOutput>
#include <QFile>
#include <QLabel>
#include <QMediaPlayer>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

const QString start_picture = QStringLiteral(":/resource/logo/start.png");
const QString exit_picture = QStringLiteral(":/resource/logo/exit2.png");
const QString cursor_picture = QStringLiteral(":/resource/logo/cursor1.png");

QSize primary_screen_size()
{
    return QGuiApplication::primaryScreen()->geometry().size();
}

// A player of its own given the right-move sound the way the music is given: a short sound stands
// in for the music, which is too long to wait for its end. Let go of safely when it goes.
const QString short_sound_file = QStringLiteral(":/resource/sound/yes.mp3");

struct EndlessPlayer
{
    explicit EndlessPlayer(float volume)
    {
        QAudioOutput* made = nullptr;
        Sound::make(&owner, player, made, volume)->load_endless(levelkit::right_sound);
        output.reset(made);
    }
    ~EndlessPlayer()
    {
        testkit::let_sound_load(player);
        Sound::release(player);
    }

    std::unique_ptr<QAudioOutput> output; // outlives the player, deleted with the owner
    QObject owner;
    QMediaPlayer* player = nullptr;
};

} // namespace

class TestStartScreen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void buttonsSitAtTheirPlaces_data();
    void buttonsSitAtTheirPlaces();
    void backgroundAndTitle();
    void gameCursor();
    void musicLoopsQuietlyFromTheStart();
    void endlessSoundHandsOutItsBytesOverAndOver_data();
    void endlessSoundHandsOutItsBytesOverAndOver();
    void endlessSoundPlaysOnPastItsEndWithoutJumpingBack();
    void exitButtonEndsTheProcessWithStatusZero();
    void exitButtonStopsTheMusicFirst();
    void closingTheStartScreenEndsTheProgramAndFreesTheLevels();

private:
    MainWindow* window = nullptr;
};

void TestStartScreen::initTestCase()
{
    const QSize size = primary_screen_size();
    if (size != QSize(1920, 1080) && size != QSize(1366, 768))
        QFAIL("the expected layouts are known for 1920x1080 and 1366x768 screens only");
}

void TestStartScreen::init()
{
    window = new MainWindow(nullptr);
    window->showFullScreen();
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

void TestStartScreen::cleanup()
{
    delete window;
    window = nullptr;
}

void TestStartScreen::buttonsSitAtTheirPlaces_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("1920x1080 start")
        << QSize(1920, 1080) << start_picture << QRect(64, 54, 274, 154);
    QTest::newRow("1920x1080 exit")
        << QSize(1920, 1080) << exit_picture << QRect(1680, 864, 192, 154);
    QTest::newRow("1366x768 start") << QSize(1366, 768) << start_picture << QRect(45, 38, 195, 109);
    QTest::newRow("1366x768 exit")
        << QSize(1366, 768) << exit_picture << QRect(1196, 615, 136, 109);
}

void TestStartScreen::buttonsSitAtTheirPlaces()
{
    QFETCH(QSize, screen);
    QFETCH(QString, picture);
    QFETCH(QRect, geometry);
    if (screen != primary_screen_size())
        QSKIP("checked when the tests run on a screen of this size");

    QPushButton* button = testkit::find_picture_button(window, picture);
    QVERIFY(button);
    QCOMPARE(button->geometry(), geometry);
    QCOMPARE(button->styleSheet(), QStringLiteral("border-image: url(%1);").arg(picture));
    QVERIFY(button->text().isEmpty());
    QVERIFY(button->isVisible());
}

void TestStartScreen::backgroundAndTitle()
{
    QCOMPARE(window->windowTitle(), QStringLiteral("Pull Together"));
    QCOMPARE(window->geometry(), QGuiApplication::primaryScreen()->geometry());
    auto* background = qobject_cast<QLabel*>(window->centralWidget());
    QVERIFY(background);
    QCOMPARE(background->styleSheet(),
             QStringLiteral("border-image: url(:/resource/logo/kelvo-fon.jpg);"));
    QCOMPARE(background->geometry(), window->rect());
}

// The same cursor as on every level: the picture at its own size, pointing with its top-left pixel.
void TestStartScreen::gameCursor()
{
    QCOMPARE(window->cursor().hotSpot(), QPoint(0, 0));
    if (!QFile::exists(cursor_picture))
        QSKIP("the cursor picture is not compiled into this build");
    QCOMPARE(window->cursor().shape(), Qt::BitmapCursor);
    QCOMPARE(window->cursor().pixmap().toImage(), QPixmap(cursor_picture).toImage());
}

void TestStartScreen::musicLoopsQuietlyFromTheStart()
{
    auto* music = window->findChild<QMediaPlayer*>();
    QVERIFY(music);
    QCOMPARE(music->source(), QUrl(QStringLiteral("qrc:/resource/sound/fon.mp3")));
    QCOMPARE(music->loops(), int(QMediaPlayer::Infinite));
    QVERIFY(music->audioOutput());
    QCOMPARE(music->audioOutput()->volume(), 0.3f);
    QVERIFY(!music->audioOutput()->parent());
    // Read from a stream of the music that never ends (see below).
    QVERIFY(music->sourceDevice());
    QVERIFY(music->sourceDevice()->isSequential());
}

void TestStartScreen::endlessSoundHandsOutItsBytesOverAndOver_data()
{
    QTest::addColumn<int>("chunk");
    QTest::newRow("in one read") << 0; // two and a half sounds at once
    QTest::newRow("in the pieces a player asks for") << 4096;
    QTest::newRow("in pieces that straddle every end") << 997;
}

void TestStartScreen::endlessSoundHandsOutItsBytesOverAndOver()
{
    QFETCH(int, chunk);
    QFile file(short_sound_file);
    if (!file.open(QIODevice::ReadOnly))
        QSKIP("the sounds are not compiled into this build");
    const QByteArray sound = file.readAll();
    EndlessPlayer endless(1.0f);
    QMediaPlayer* player = endless.player;
    QCOMPARE(player->source(), QUrl(levelkit::right_sound));
    auto* stream = player->findChild<QIODevice*>(); // the player's own stream, which it reads
    QVERIFY(stream);
    QCOMPARE(player->sourceDevice(), stream);

    const qint64 wanted = sound.size() * 5 / 2;
    QByteArray read;
    while (read.size() < wanted) {
        QVERIFY(!stream->atEnd());
        QVERIFY(stream->bytesAvailable() >= sound.size());
        read += stream->read(chunk ? qMin<qint64>(chunk, wanted - read.size()) : wanted);
    }
    QCOMPARE(read, sound + sound + sound.left(sound.size() / 2));
    QVERIFY(!stream->atEnd());
}

// The music's trouble came from the jump back to the start at every end: the stream has no end, so
// the sound plays on with its clock counting up past the sound's length, never going back.
void TestStartScreen::endlessSoundPlaysOnPastItsEndWithoutJumpingBack()
{
    if (!QFile::exists(short_sound_file))
        QSKIP("the sounds are not compiled into this build");
    EndlessPlayer endless(0.0f); // unheard
    QMediaPlayer* player = endless.player;
    QSignalSpy states(player, &QMediaPlayer::playbackStateChanged);
    QSignalSpy statuses(player, &QMediaPlayer::mediaStatusChanged);
    QSignalSpy positions(player, &QMediaPlayer::positionChanged);
    Sound::of(player)->start();
    if (!QTest::qWaitFor([player] { return player->position() > 0; }, 5000))
        QSKIP("this machine cannot play sound at all");

    const qint64 length = 810; // the sound's length in milliseconds
    const auto at = [&positions](qsizetype i) { return positions.at(i).at(0).toLongLong(); };
    QTRY_VERIFY_WITH_TIMEOUT(!positions.isEmpty() && at(positions.size() - 1) > 3 * length, 30000);
    for (qsizetype i = 1; i < positions.size(); ++i)
        QVERIFY2(at(i) >= at(i - 1),
                 qPrintable(QStringLiteral("back from %1 ms to %2 ms").arg(at(i - 1)).arg(at(i))));
    QCOMPARE(player->playbackState(), QMediaPlayer::PlayingState);
    QCOMPARE(states.size(), 1); // started, and nothing since
    for (const QList<QVariant>& status : std::as_const(statuses))
        QVERIFY(status.at(0).value<QMediaPlayer::MediaStatus>() != QMediaPlayer::EndOfMedia);
}

void TestStartScreen::exitButtonEndsTheProcessWithStatusZero()
{
    // Several runs: an exit that races the music's own threads fails now and then, not every time.
    for (int run = 0; run < 5; ++run) {
        const QStringList lines =
            testkit::run_self_as_child(QStringLiteral("PT_EXIT_CHILD"), QStringLiteral("1"));
        QVERIFY2(!lines.contains(QStringLiteral("returned")), qPrintable(lines.join(", ")));
        QCOMPARE(lines.last(), QStringLiteral("status 0"));
        // The player is released before the process ends.
        QVERIFY2(lines.contains(QStringLiteral("exit with music deleted")),
                 qPrintable(lines.join(", ")));
    }
}

void TestStartScreen::exitButtonStopsTheMusicFirst()
{
    const QStringList lines =
        testkit::run_self_as_child(QStringLiteral("PT_EXIT_CHILD"), QStringLiteral("1"));
    QCOMPARE(lines.last(), QStringLiteral("status 0"));
    if (lines.contains(QStringLiteral("silent")))
        QSKIP("the music cannot play in this build (no music compiled in, or no audio output)");
    const qsizetype stopped = lines.indexOf(QStringLiteral("state stopped"));
    QVERIFY2(stopped >= 0, qPrintable(lines.join(", ")));
    QVERIFY2(stopped < lines.indexOf(QStringLiteral("exit with music deleted")),
             qPrintable(lines.join(", ")));
}

void TestStartScreen::closingTheStartScreenEndsTheProgramAndFreesTheLevels()
{
    // Two levels alive behind the start screen: the hub and level 2, both left through back.
    testkit::click(window, testkit::find_picture_button(window, start_picture));
    QPointer<Level_01> hub = testkit::find_top_level<Level_01>();
    QVERIFY(hub);
    hub->view_rdbvgkm(1);
    emit hub->next_level(2);
    QVERIFY(QTest::qWaitForWindowExposed(hub));
    testkit::click(hub, hub->button_next);
    QPointer<Level_02> level = testkit::find_top_level<Level_02>();
    QVERIFY(level);
    QVERIFY(QTest::qWaitForWindowExposed(level));
    testkit::click(level, level->button_back);
    QVERIFY(QTest::qWaitForWindowExposed(hub));
    testkit::click(hub, hub->button_back);
    QVERIFY(window->isVisible());
    QVERIFY(!hub->isVisible());
    QVERIFY(!level->isVisible());

    QTimer::singleShot(0, window, &QWidget::close);
    QTimer::singleShot(30000, qApp, [] { QCoreApplication::exit(1); });
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(hub);
    QVERIFY(level);

    delete window;
    window = nullptr;
    QVERIFY(hub.isNull());
    QVERIFY(level.isNull());
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet("PT_EXIT_CHILD"))
        return testkit::end_game_as_child(argc, argv, [](MainWindow* window) {
            testkit::click(window, testkit::find_picture_button(window, exit_picture));
        });
    QApplication app(argc, argv);
    TestStartScreen test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startscreen.moc"
