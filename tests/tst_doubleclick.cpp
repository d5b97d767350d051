// A child's double click, by mouse or by finger, on a button that opens another screen: the start
// button and every back button share one place, and the hub's next button opens a level. The
// second click must never act on the screen the first one opened, whichever pair of screens it
// is; and that screen must not go dead for a quick tap elsewhere, nor for a click on the same
// place once the double-click time is over.

#include "level_01.h"
#include "mainwindow.h"
#include "testkit.h"

#include <QGuiApplication>
#include <QHash>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStyleHints>
#include <QTest>

#include <memory>

namespace {

// The button a first click presses, and the screen it opens.
enum class Opening
{
    StartToHub,     // the start button, on a new game
    HubBackToStart, // the hub's back button
    LevelBackToHub, // a level's back button
    HubNextToLevel, // the hub's next button, back into a level
    StartToLevel    // the start button, straight back into a level
};

const QString start_picture = QStringLiteral(":/resource/logo/start.png");
const QString back_picture = QStringLiteral(":/resource/lev_01/return.png");

// How far a small hand slips between the two clicks of a double click: as far as the system still
// takes for one place.
constexpr QPoint slip(3, -2);

// Counts, for every window, the presses that reach its widgets.
class PressesByWindow : public QObject
{
public:
    PressesByWindow() { QCoreApplication::instance()->installEventFilter(this); }
    int on(const QWidget* window) const { return presses.value(window); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const bool press = event->type() == QEvent::MouseButtonPress
                           || event->type() == QEvent::MouseButtonDblClick;
        if (press && watched->isWidgetType())
            ++presses[static_cast<QWidget*>(watched)->window()];
        return false;
    }

private:
    QHash<const QWidget*, int> presses;
};

} // namespace

Q_DECLARE_METATYPE(Opening)

class TestDoubleClick : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void secondClickLeavesTheNewScreenAlone_data();
    void secondClickLeavesTheNewScreenAlone();
    void quickTapElsewhereActs_data();
    void quickTapElsewhereActs();
    void samePlaceActsOnceTheDoubleClickTimeIsOver();
    void clickingOnAndOnIsLetGoUntilItPauses();

private:
    QPushButton* reach(Opening opening, int number);
    QWidget* opened_by(Opening opening) const;
    void click_quickly(const QList<QPoint>& points, bool finger);

    std::unique_ptr<MainWindow> shell;
    QPointer<QWidget> level; // the level of the row, once opened
};

void TestDoubleClick::cleanup()
{
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(-1); // the system's own again
    testkit::let_every_sound_load();
    level.clear();
    shell.reset();
}

// Brings a new game to the screen of `opening` (level `number` where it is about a level) and
// returns the button the first click of the row presses.
QPushButton* TestDoubleClick::reach(Opening opening, int number)
{
    shell = std::make_unique<MainWindow>(nullptr);
    if (opening == Opening::StartToHub) {
        shell->showFullScreen();
        return QTest::qWaitForWindowExposed(shell.get())
                   ? testkit::find_picture_button(shell.get(), start_picture)
                   : nullptr;
    }
    if (opening == Opening::HubBackToStart) {
        Level_01* hub = testkit::open_hub(shell.get());
        return hub ? hub->button_back : nullptr;
    }
    level = testkit::open_level_through_shell(shell.get(), number);
    if (!level)
        return nullptr;
    QPushButton* level_back = testkit::find_picture_button(level, back_picture);
    if (opening == Opening::LevelBackToHub)
        return level_back;
    testkit::click(level, level_back);
    auto* hub = testkit::find_top_level<Level_01>();
    if (opening == Opening::HubNextToLevel)
        return hub->button_next;
    testkit::click(hub, hub->button_back);
    return testkit::find_picture_button(shell.get(), start_picture);
}

QWidget* TestDoubleClick::opened_by(Opening opening) const
{
    switch (opening) {
    case Opening::StartToHub:
    case Opening::LevelBackToHub: return testkit::find_top_level<Level_01>();
    case Opening::HubBackToStart: return shell.get();
    case Opening::HubNextToLevel:
    case Opening::StartToLevel: return level;
    }
    return nullptr;
}

// Touches carry the real time: the double-click time is made long enough that the work of the
// first tap, on however busy a machine, leaves the second within it.
void TestDoubleClick::click_quickly(const QList<QPoint>& points, bool finger)
{
    if (finger) {
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(10000);
        testkit::quick_taps(points);
    } else {
        testkit::quick_clicks(points);
    }
}

void TestDoubleClick::secondClickLeavesTheNewScreenAlone_data()
{
    QTest::addColumn<Opening>("opening");
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("finger");
    for (const bool finger : {false, true}) {
        const char* by = finger ? "finger" : "mouse";
        QTest::addRow("start to hub, %s", by) << Opening::StartToHub << 1 << finger;
        QTest::addRow("hub back to start, %s", by) << Opening::HubBackToStart << 1 << finger;
        for (int number = 2; number <= 7; ++number) {
            QTest::addRow("level %d back to hub, %s", number, by)
                << Opening::LevelBackToHub << number << finger;
            QTest::addRow("hub next to level %d, %s", number, by)
                << Opening::HubNextToLevel << number << finger;
            QTest::addRow("start to level %d, %s", number, by)
                << Opening::StartToLevel << number << finger;
        }
    }
}

// The first click opens its screen; the second, on the same place, reaches nothing there.
void TestDoubleClick::secondClickLeavesTheNewScreenAlone()
{
    QFETCH(Opening, opening);
    QFETCH(int, number);
    QFETCH(bool, finger);
    QPushButton* button = reach(opening, number);
    QVERIFY(button && button->isVisible());
    QWidget* first_screen = button->window();
    QCOMPARE(testkit::window_on_screen(), first_screen);
    const QPoint at = testkit::centre_in_window(button);
    const PressesByWindow presses;

    click_quickly({at, at + slip}, finger);
    QWidget* opened = opened_by(opening);
    QVERIFY(opened);
    QCOMPARE(testkit::window_on_screen(), opened);
    QCOMPARE(presses.on(first_screen), 1);
    QCOMPARE(presses.on(opened), 0);
}

void TestDoubleClick::quickTapElsewhereActs_data()
{
    QTest::addColumn<bool>("finger");
    QTest::newRow("mouse") << false;
    QTest::newRow("finger") << true;
}

// Back from level 2 to the hub, and at once on the hub's next button: level 2 again.
void TestDoubleClick::quickTapElsewhereActs()
{
    QFETCH(bool, finger);
    QPushButton* back = reach(Opening::LevelBackToHub, 2);
    QVERIFY(back);
    const QPointer<QWidget> shed = level;
    const Level_01* hub = testkit::find_top_level<Level_01>();
    QVERIFY(hub);

    click_quickly({testkit::centre_in_window(back), testkit::centre_in_window(hub->button_next)},
                  finger);
    QCOMPARE(testkit::window_on_screen(), shed.data());
}

// A second click on the hub's back button's place that comes after the double-click time is a
// click of its own: the start screen's start button takes it, and the hub is back.
void TestDoubleClick::samePlaceActsOnceTheDoubleClickTimeIsOver()
{
    QPushButton* back = reach(Opening::HubBackToStart, 1);
    QVERIFY(back);
    QWidget* hub = back->window();
    const QPoint at = testkit::centre_in_window(back);
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();

    testkit::quick_clicks({at, at}, interval - 1);
    QCOMPARE(testkit::window_on_screen(), shell.get());
    testkit::click(shell.get(), at); // on to the hub again
    QCOMPARE(testkit::window_on_screen(), hub);
    testkit::quick_clicks({at, at}, interval);
    QCOMPARE(testkit::window_on_screen(), hub);
}

// A child who goes on clicking where the back button was is not taken on to the next screen by
// any of those clicks; the first click after a pause starts the game again.
void TestDoubleClick::clickingOnAndOnIsLetGoUntilItPauses()
{
    QPushButton* back = reach(Opening::HubBackToStart, 1);
    QVERIFY(back);
    QWidget* hub = back->window();
    const QPoint at = testkit::centre_in_window(back);
    const PressesByWindow presses;

    testkit::quick_clicks({at, at, at, at, at}, 300);
    QCOMPARE(testkit::window_on_screen(), shell.get());
    QCOMPARE(presses.on(shell.get()), 0);
    testkit::click(shell.get(), at);
    QCOMPARE(testkit::window_on_screen(), hub);
}

QTEST_MAIN(TestDoubleClick)
#include "tst_doubleclick.moc"
