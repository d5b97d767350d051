// The parent's keys: M turns all of the game's sound off and on again, Ctrl+Q ends the game as the
// exit button does, and no other key does anything on any screen.
//
// Ctrl+Q and the exit button end the whole process, so each is pressed in a child: this test
// program started again with PT_KEYS_CHILD set to "button" or "keys", which builds a start screen,
// ends it that way and reports on standard output what it saw on the way.

#include "level_01.h"
#include "levelkit.h"
#include "mainwindow.h"
#include "parentkeys.h"
#include "testkit.h"

#include <QApplication>
#include <QAudioOutput>
#include <QKeyEvent>
#include <QMediaPlayer>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

const QString exit_picture = QStringLiteral(":/resource/logo/exit2.png");

// Every output of the game's players that are alive now, the music's among them.
QList<QAudioOutput*> all_outputs()
{
    QList<QAudioOutput*> outputs;
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (const QWidget* window : windows) {
        const QList<QMediaPlayer*> players = window->findChildren<QMediaPlayer*>();
        for (const QMediaPlayer* player : players) {
            if (player->audioOutput())
                outputs.append(player->audioOutput());
        }
    }
    return outputs;
}

int muted_count(const QList<QAudioOutput*>& outputs)
{
    return static_cast<int>(std::count_if(outputs.begin(), outputs.end(),
                                          [](QAudioOutput* o) { return o->isMuted(); }));
}

// The keys a child is likeliest to press, and those that do something in an ordinary program.
struct Key
{
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};
const QList<Key> child_keys = {
    {Qt::Key_Tab, Qt::NoModifier},       {Qt::Key_Backtab, Qt::ShiftModifier},
    {Qt::Key_Space, Qt::NoModifier},     {Qt::Key_Return, Qt::NoModifier},
    {Qt::Key_Enter, Qt::KeypadModifier}, {Qt::Key_Escape, Qt::NoModifier},
    {Qt::Key_Left, Qt::NoModifier},      {Qt::Key_Down, Qt::NoModifier},
    {Qt::Key_A, Qt::NoModifier},         {Qt::Key_Q, Qt::NoModifier},
    {Qt::Key_W, Qt::ControlModifier},    {Qt::Key_F4, Qt::AltModifier},
    {Qt::Key_F11, Qt::NoModifier},       {Qt::Key_M, Qt::ControlModifier},
};

// One key event of M as the window system sends it: a press or a release, at a time in ms, and
// whether Qt calls it a repeat.
struct KeyStep
{
    bool press;
    quint64 at;
    bool repeat;
};
using KeySteps = QList<KeyStep>;

// How Qt reports one repeat of a held key, which X sends as a release and a press of the same time.
enum class Repeat
{
    told,       // both called a repeat: the press was waiting behind the release
    same_time,  // both called real: the press had not yet arrived when Qt read the release
    ms_2_apart, // both called real: X stamped the press 2 ms after the release
};

// M pressed at `down` and let go at `up`, as X sends it: after 660 ms the key repeats every 40 ms,
// repeat i reported as `kind(i)` says.
KeySteps hold_of_m(quint64 down, quint64 up, const std::function<Repeat(int)>& kind)
{
    KeySteps steps = {{true, down, false}};
    int i = 0;
    for (quint64 at = down + 660; at < up; at += 40, ++i) {
        const Repeat repeat = kind(i);
        const bool told = repeat == Repeat::told;
        steps.append({false, at, told});
        steps.append({true, repeat == Repeat::ms_2_apart ? at + 2 : at, told});
    }
    steps.append({false, up, false});
    return steps;
}

// M pressed at `down` and let go 80 ms later.
KeySteps tap_of_m(quint64 down)
{
    return {{true, down, false}, {false, down == 0 ? 0 : down + 80, false}};
}

} // namespace

Q_DECLARE_METATYPE(KeySteps)

class TestParentKeys : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void noOtherKeyDoesAnythingOnAnyScreen_data();
    void noOtherKeyDoesAnythingOnAnyScreen();
    void mTurnsAllSoundOffAndOnAgain();
    void soundTurnedOffStaysOffOnScreensMadeLater();
    void holdingMDownSwitchesOnlyOnce_data();
    void holdingMDownSwitchesOnlyOnce();
    void ctrlQEndsTheGameAsTheExitButtonDoes();

private:
    std::unique_ptr<MainWindow> shell;
};

void TestParentKeys::init()
{
    shell = std::make_unique<MainWindow>(nullptr);
}

void TestParentKeys::cleanup()
{
    levelkit::set_sound_off(false);
    testkit::let_every_sound_load();
    shell.reset();
}

void TestParentKeys::noOtherKeyDoesAnythingOnAnyScreen_data()
{
    QTest::addColumn<int>("screen"); // 0: the start screen, 1: the hub, 2 to 7: that level
    for (int screen = 0; screen <= 7; ++screen)
        QTest::addRow("screen %d", screen) << screen;
}

// What the keys could change: which windows there are and show, where the focus is, and whether
// any button was pressed.
void TestParentKeys::noOtherKeyDoesAnythingOnAnyScreen()
{
    QFETCH(int, screen);
    QWidget* shown = shell.get();
    if (screen == 0) {
        shell->showFullScreen();
        QVERIFY(QTest::qWaitForWindowExposed(shell.get()));
    } else if (screen == 1) {
        shown = testkit::open_hub(shell.get());
    } else {
        shown = testkit::open_level_through_shell(shell.get(), screen);
    }
    QVERIFY(shown);
    QVERIFY(shown->isVisible());

    QList<QPointer<QWidget>> windows;
    QList<bool> visible;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        windows.append(window);
        visible.append(window->isVisible());
    }
    const QPointer<QWidget> focus = QApplication::focusWidget();
    std::vector<std::unique_ptr<QSignalSpy>> pressed;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        for (QPushButton* button : window->findChildren<QPushButton*>())
            pressed.push_back(std::make_unique<QSignalSpy>(button, &QPushButton::pressed));
    }
    const auto sound_was_off = levelkit::sound_off();

    for (const Key& key : child_keys) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : shown;
        QTest::keyClick(target, key.key, key.modifiers);
    }
    QTest::qWait(20); // anything a key had set going would happen now

    for (int i = 0; i < windows.size(); ++i) {
        QVERIFY2(windows[i], "a key closed and deleted a window");
        QCOMPARE(windows[i]->isVisible(), visible[i]);
    }
    QCOMPARE(QApplication::focusWidget(), focus.data());
    for (const auto& spy : pressed)
        QVERIFY(spy->isEmpty());
    QCOMPARE(levelkit::sound_off(), sound_was_off);
}

void TestParentKeys::mTurnsAllSoundOffAndOnAgain()
{
    Level_01* hub = testkit::open_hub(shell.get());
    QVERIFY(hub);
    auto* music = shell->findChild<QMediaPlayer*>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(music);
    QCOMPARE(music->playbackState(), QMediaPlayer::PlayingState);
    const QList<QAudioOutput*> outputs = all_outputs();
    QVERIFY(outputs.size() >= 2); // the music's and the hub's
    QCOMPARE(muted_count(outputs), 0);

    QTest::keyClick(hub, Qt::Key_M);
    QVERIFY(levelkit::sound_off());
    QCOMPARE(muted_count(outputs), outputs.size());
    QCOMPARE(music->playbackState(), QMediaPlayer::PausedState); // waiting where it was
    const qint64 paused_at = music->position();
    QVERIFY(hub->isVisible());

    QTest::keyClick(hub, Qt::Key_M, Qt::ShiftModifier); // a capital M is an M as well
    QVERIFY(!levelkit::sound_off());
    QCOMPARE(muted_count(outputs), 0);
    QCOMPARE(music->playbackState(), QMediaPlayer::PlayingState);
    QCOMPARE(music->source(), QUrl(QStringLiteral("qrc:/resource/sound/fon.mp3")));
    QVERIFY(music->position() >= paused_at); // goes on, not from the beginning
}

void TestParentKeys::soundTurnedOffStaysOffOnScreensMadeLater()
{
    shell->showFullScreen();
    QVERIFY(QTest::qWaitForWindowExposed(shell.get()));
    QTest::keyClick(shell.get(), Qt::Key_M); // on the start screen, before any level exists
    QVERIFY(levelkit::sound_off());

    QMainWindow* level = testkit::open_level_through_shell(shell.get(), 3);
    QVERIFY(level);
    const QList<QAudioOutput*> outputs = all_outputs();
    QVERIFY(outputs.size() >= 3); // the music's, the hub's and the kitchen's
    QCOMPARE(muted_count(outputs), outputs.size());

    QTest::keyClick(level, Qt::Key_M);
    QCOMPARE(muted_count(outputs), 0);
}

void TestParentKeys::holdingMDownSwitchesOnlyOnce_data()
{
    QTest::addColumn<KeySteps>("steps");
    QTest::addColumn<int>("switches");
    const auto always = [](Repeat kind) { return [kind](int) { return kind; }; };
    QTest::newRow("repeats that Qt tells apart") << hold_of_m(1000, 3000, always(Repeat::told)) << 1;
    QTest::newRow("repeats that Qt reads too early")
        << hold_of_m(1000, 3000, always(Repeat::same_time)) << 1;
    QTest::newRow("repeats that X stamps 2 ms apart")
        << hold_of_m(1000, 3000, always(Repeat::ms_2_apart)) << 1;
    // As a real X server sends them: a third to a half of the repeats are called real.
    QTest::newRow("all kinds of repeat")
        << hold_of_m(1000, 3000, [](int i) { return static_cast<Repeat>(i % 3); }) << 1;
    QTest::newRow("a hold, then a tap")
        << hold_of_m(1000, 3000, always(Repeat::ms_2_apart)) + tap_of_m(3090) << 2;
    // As quick as a hand gets: the key is up for 60 ms.
    QTest::newRow("two quick taps") << tap_of_m(1000) + tap_of_m(1140) << 2;
    // Made by a program rather than by the window system: every press is a press.
    QTest::newRow("keys without a time") << tap_of_m(0) + tap_of_m(0) << 2;
}

void TestParentKeys::holdingMDownSwitchesOnlyOnce()
{
    QFETCH(KeySteps, steps);
    QFETCH(int, switches);
    shell->showFullScreen();
    QVERIFY(QTest::qWaitForWindowExposed(shell.get()));
    auto* keys = shell->findChild<ParentKeys*>();
    QVERIFY(keys);
    QSignalSpy switched(keys, &ParentKeys::sound_switched);
    for (const KeyStep& step : steps) {
        QKeyEvent key(step.press ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_M,
                      Qt::NoModifier, QStringLiteral("m"), step.repeat);
        key.setTimestamp(step.at);
        QApplication::sendEvent(shell.get(), &key);
    }
    QCOMPARE(switched.size(), switches);
    QCOMPARE(levelkit::sound_off(), switches % 2 == 1);
}

// The same end, step for step: the music stops, its player goes, and the status is 0.
void TestParentKeys::ctrlQEndsTheGameAsTheExitButtonDoes()
{
    const QStringList by_button =
        testkit::run_self_as_child(QStringLiteral("PT_KEYS_CHILD"), QStringLiteral("button"));
    const QStringList by_keys =
        testkit::run_self_as_child(QStringLiteral("PT_KEYS_CHILD"), QStringLiteral("keys"));
    QCOMPARE(by_keys.last(), QStringLiteral("status 0"));
    QVERIFY2(!by_keys.contains(QStringLiteral("returned")), qPrintable(by_keys.join(", ")));
    QCOMPARE(by_keys, by_button);
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet("PT_KEYS_CHILD"))
        return testkit::end_game_as_child(argc, argv, [](MainWindow* window) {
            if (qgetenv("PT_KEYS_CHILD") == "keys")
                QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
            else
                testkit::click(window, testkit::find_picture_button(window, exit_picture));
        });
    QApplication app(argc, argv);
    TestParentKeys test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_parentkeys.moc"
