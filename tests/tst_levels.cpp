// What the seven level screens share: how they are made and sized, the scene skeleton that
// initial() builds (background, cursor, sound player, back button), the random draw, the presses
// that reach the level window, the pointing hand that shows the first move, and the signals and
// slots the shell connects to.

#include "level_01.h"
#include "level_02.h"
#include "level_03.h"
#include "level_04.h"
#include "level_05.h"
#include "level_06.h"
#include "level_07.h"
#include "mainwindow.h"
#include "picobject.h"
#include "testkit.h"

#include <QAudioOutput>
#include <QFile>
#include <QLabel>
#include <QMediaPlayer>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <ctime>
#include <functional>
#include <memory>
#include <set>

Q_DECLARE_METATYPE(const QMetaObject*)

namespace {

// One level screen seen through what every level has, whatever its class.
struct LevelUnderTest
{
    std::unique_ptr<QMainWindow> window;
    std::function<void(int, int)> set_size; // through the level's own get_width/get_height slots
    std::function<void()> initial;
    std::function<int(int, int)> rnd;
    std::function<QSize()> size;
    std::function<QLabel*()> background;
    std::function<QPushButton*()> back;
    std::function<QMediaPlayer*()> sound;
    std::function<QAudioOutput*()> output;
};

// Counts the presses that the level window itself receives.
class PressCounter : public QObject
{
public:
    explicit PressCounter(QWidget* level)
        : level(level)
    {
        level->installEventFilter(this);
    }
    int presses = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == level && event->type() == QEvent::MouseButtonPress)
            ++presses;
        return false;
    }

private:
    QWidget* level;
};

// Counts the presses that one widget receives. A press that Qt takes for the second of a double
// click comes as a double click instead, which a widget takes as a press: a test's finger, on the
// real clock, may tap where the test's mouse, on a clock of its own, has just clicked.
class WidgetPresses : public QObject
{
public:
    explicit WidgetPresses(QWidget* widget) { widget->installEventFilter(this); }
    int presses = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress
            || event->type() == QEvent::MouseButtonDblClick)
            ++presses;
        return false;
    }
};

const QString cursor_picture = QStringLiteral(":/resource/logo/cursor1.png");

} // namespace

class TestLevels : public QObject
{
    Q_OBJECT

private slots:
    void constructorBuildsNoWidget_data();
    void constructorBuildsNoWidget();
    void initialBuildsTheSkeleton_data();
    void initialBuildsTheSkeleton();
    void levelsShowTheGameCursor_data();
    void levelsShowTheGameCursor();
    void hubKeepsItsNextButtonForTheVegetable();
    void drawsStayWithinTheirBounds_data();
    void drawsStayWithinTheirBounds();
    void levelsMadeInTheSameSecondDrawAlike_data();
    void levelsMadeInTheSameSecondDrawAlike();
    void pressOutsideAnySpriteReachesTheLevel_data();
    void pressOutsideAnySpriteReachesTheLevel();
    void pressOnTheHandGoesToWhatItPointsAt_data();
    void pressOnTheHandGoesToWhatItPointsAt();
    void everyNewLevelResendsTheSizeToTheLiveOnes();
    void signalsAndSlotsComeInTheirOrder_data();
    void signalsAndSlotsComeInTheirOrder();

private:
    static void add_level_rows();
    static LevelUnderTest make(int number);
    template <class Level>
    static LevelUnderTest wrap(QLabel* Level::*background);
    static LevelUnderTest make_built(int number);
    static PicObject* hand_of(QMainWindow* level, int number);
    static QWidget* pointed_at(QMainWindow* level, int number);
};

void TestLevels::add_level_rows()
{
    QTest::addColumn<int>("number");
    for (int number = 1; number <= 7; ++number)
        QTest::addRow("level %d", number) << number;
}

LevelUnderTest TestLevels::make(int number)
{
    switch (number) {
    case 1: return wrap(&Level_01::background_lev01);
    case 2: return wrap(&Level_02::background_lev02);
    case 3: return wrap(&Level_03::background);
    case 4: return wrap(&Level_04::background);
    case 5: return wrap(&Level_05::background);
    case 6: return wrap(&Level_06::background);
    default: return wrap(&Level_07::background);
    }
}

template <class Level>
LevelUnderTest TestLevels::wrap(QLabel* Level::*background)
{
    auto* level = new Level(nullptr);
    LevelUnderTest subject;
    subject.window.reset(level);
    subject.set_size = [level](int w, int h) {
        level->get_width(w);
        level->get_height(h);
    };
    subject.initial = [level] { level->initial(); };
    subject.rnd = [level](int a, int b) { return level->rnd(a, b); };
    subject.size = [level] { return QSize(level->WIDTH_SCREEN, level->HEIGHT_SCREEN); };
    subject.background = [level, background] { return level->*background; };
    subject.back = [level] { return level->button_back; };
    subject.sound = [level] { return level->sound; };
    subject.output = [level] { return level->output; };
    return subject;
}

// A level as the shell leaves it: sized for 1920x1080, built and shown full screen.
LevelUnderTest TestLevels::make_built(int number)
{
    LevelUnderTest subject = make(number);
    subject.set_size(1920, 1080);
    subject.initial();
    subject.window->showFullScreen();
    return subject;
}

void TestLevels::constructorBuildsNoWidget_data()
{
    add_level_rows();
}

// Nothing can be laid out before the size arrives, so the constructor makes no widget; only the
// hub has its sound player from the start.
void TestLevels::constructorBuildsNoWidget()
{
    QFETCH(int, number);
    LevelUnderTest level = make(number);
    QCOMPARE(level.window->windowTitle(), QStringLiteral("Pull Together"));
    QVERIFY(level.window->findChildren<QWidget*>().isEmpty());
    QCOMPARE(level.size(), QSize(0, 0));
    QVERIFY(!level.back());
    QVERIFY(!level.background());
    QCOMPARE(bool(level.sound()), number == 1);
    QCOMPARE(bool(level.output()), number == 1);
}

void TestLevels::initialBuildsTheSkeleton_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("picture");
    QTest::newRow("level 1") << 1 << ":/resource/lev_01/fon.jpg";
    QTest::newRow("level 2") << 2 << ":/resource/lev_02/saray.jpg";
    QTest::newRow("level 3") << 3 << ":/resource/lev_03/level_3.jpg";
    QTest::newRow("level 4") << 4 << ":/resource/lev_04/fon.jpg";
    QTest::newRow("level 5") << 5 << ":/resource/lev_05/dvor.jpeg";
    QTest::newRow("level 6") << 6 << ":/resource/lev_06/fon.jpg";
    QTest::newRow("level 7") << 7 << ":/resource/lev_07/dvor.jpg";
}

void TestLevels::initialBuildsTheSkeleton()
{
    QFETCH(int, number);
    QFETCH(QString, picture);
    LevelUnderTest level = make_built(number);
    QMainWindow* window = level.window.get();
    QVERIFY(QTest::qWaitForWindowExposed(window));

    QVERIFY(level.background());
    QCOMPARE(window->centralWidget(), level.background());
    QCOMPARE(level.background()->styleSheet(),
             QStringLiteral("border-image: url(%1);").arg(picture));
    QCOMPARE(level.background()->geometry(), window->rect());

    // The back button shares its corner with the start screen's start button.
    QPushButton* back = level.back();
    QVERIFY(back);
    QCOMPARE(back->parentWidget(), window);
    QCOMPARE(back->geometry(), QRect(64, 54, 96, 108));
    QCOMPARE(back->styleSheet(),
             QStringLiteral("border-image: url(:/resource/lev_01/return.png);"));
    QVERIFY(back->text().isEmpty());
    QVERIFY(back->isVisible());

    QVERIFY(level.sound());
    QCOMPARE(level.sound()->parent(), window);
    QCOMPARE(level.sound()->audioOutput(), level.output());
    QVERIFY(!level.output()->parent());
    QCOMPARE(level.output()->volume(), 1.0f);
}

void TestLevels::levelsShowTheGameCursor_data()
{
    add_level_rows();
}

void TestLevels::levelsShowTheGameCursor()
{
    QFETCH(int, number);
    LevelUnderTest level = make_built(number);
    const QCursor cursor = level.window->cursor();
    QCOMPARE(cursor.hotSpot(), QPoint(0, 0));
    if (!QFile::exists(cursor_picture))
        QSKIP("the cursor picture is not compiled into this build");
    QCOMPARE(cursor.shape(), Qt::BitmapCursor);
    QCOMPARE(cursor.pixmap().toImage(), QPixmap(cursor_picture).toImage());
}

void TestLevels::hubKeepsItsNextButtonForTheVegetable()
{
    LevelUnderTest level = make_built(1);
    auto* hub = static_cast<Level_01*>(level.window.get());
    const QString arrow = QStringLiteral("border-image: url(:/resource/lev_01/next.png);");
    QCOMPARE(hub->button_next->styleSheet(), arrow);
    QCOMPARE(hub->button_end->styleSheet(), arrow);
    QCOMPARE(hub->button_next->geometry(), QRect(1760, 54, 96, 108));
    QCOMPARE(hub->button_end->size(), QSize(96, 108));
    QVERIFY(!hub->button_next->isVisible());
    QVERIFY(!hub->button_end->isVisible());

    for (int other : {0, 2, 8, -1})
        hub->view_rdbvgkm(other);
    QVERIFY(!hub->button_next->isVisible());
    hub->view_rdbvgkm(1);
    QVERIFY(hub->button_next->isVisible());
    QVERIFY(!hub->button_end->isVisible());
}

void TestLevels::drawsStayWithinTheirBounds_data()
{
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::newRow("a single value") << 3 << 3;
    QTest::newRow("a small range") << 0 << 5;
    QTest::newRow("off the left of the screen") << -3840 << -1920;
}

// Every level draws with its own rnd; each must keep to the bounds and reach both of them.
void TestLevels::drawsStayWithinTheirBounds()
{
    QFETCH(int, a);
    QFETCH(int, b);
    for (int number = 1; number <= 7; ++number) {
        LevelUnderTest level = make(number);
        std::set<int> seen;
        for (int draw = 0; draw < 20000; ++draw) {
            const int value = level.rnd(a, b);
            QVERIFY2(value >= a && value <= b,
                     qPrintable(QStringLiteral("level %1 drew %2").arg(number).arg(value)));
            seen.insert(value);
        }
        QCOMPARE(*seen.begin(), a);
        QCOMPARE(*seen.rbegin(), b);
    }
}

void TestLevels::levelsMadeInTheSameSecondDrawAlike_data()
{
    add_level_rows();
}

// Each level starts the generator from the clock when it is made, so it draws the same numbers as
// a level made in the same second, whatever was drawn in between.
void TestLevels::levelsMadeInTheSameSecondDrawAlike()
{
    QFETCH(int, number);
    for (int attempt = 0; attempt < 5; ++attempt) {
        const std::time_t started = std::time(nullptr);
        LevelUnderTest first = make(number);
        QList<int> first_draws;
        for (int draw = 0; draw < 20; ++draw)
            first_draws.append(first.rnd(0, 1000));
        LevelUnderTest second = make(number);
        QList<int> second_draws;
        for (int draw = 0; draw < 20; ++draw)
            second_draws.append(second.rnd(0, 1000));
        if (std::time(nullptr) != started)
            continue; // the clock moved on between the two levels; try again
        QCOMPARE(second_draws, first_draws);
        return;
    }
    QFAIL("could not make two levels within one second");
}

void TestLevels::pressOutsideAnySpriteReachesTheLevel_data()
{
    add_level_rows();
}

// The background lets presses through to the level window, where the level's own handler takes
// them; a press on the back button stays with the button.
void TestLevels::pressOutsideAnySpriteReachesTheLevel()
{
    QFETCH(int, number);
    LevelUnderTest level = make_built(number);
    QMainWindow* window = level.window.get();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    PressCounter counter(window);

    testkit::click(window, testkit::free_point(level.background()));
    QCOMPARE(counter.presses, 1);
    testkit::click(window, level.back());
    QCOMPARE(counter.presses, 1);
}

// The hand (the first of level 6's two) of level `number`, null once it is gone.
PicObject* TestLevels::hand_of(QMainWindow* level, int number)
{
    switch (number) {
    case 1: return static_cast<Level_01*>(level)->help;
    case 2: return static_cast<Level_02*>(level)->hand;
    case 3: return static_cast<Level_03*>(level)->hand;
    case 4: return static_cast<Level_04*>(level)->hand;
    case 5: return static_cast<Level_05*>(level)->hand;
    case 6: return static_cast<Level_06*>(level)->hand[0];
    default: return static_cast<Level_07*>(level)->hand;
    }
}

// What the hand of level `number` shows the child to take first.
QWidget* TestLevels::pointed_at(QMainWindow* level, int number)
{
    switch (number) {
    case 1: {
        auto* hub = static_cast<Level_01*>(level);
        return hub->vegetable[hub->value_i[0]];
    }
    case 2: {
        auto* shed = static_cast<Level_02*>(level);
        return shed->instruments[shed->value_m[0]];
    }
    case 3: return static_cast<Level_03*>(level)->tazik[0];
    case 4: {
        auto* portrait = static_cast<Level_04*>(level);
        return portrait->pens[portrait->value_m[0]];
    }
    case 5: return static_cast<Level_05*>(level)->pazl[0];
    case 6: {
        auto* cards = static_cast<Level_06*>(level);
        return cards->inv_card[cards->HELP_CARD];
    }
    default: {
        auto* path = static_cast<Level_07*>(level);
        return path->puzle[path->first_turned_tile()];
    }
    }
}

void TestLevels::pressOnTheHandGoesToWhatItPointsAt_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("finger");
    for (int number = 1; number <= 7; ++number) {
        QTest::addRow("level %d, mouse", number) << number << false;
        QTest::addRow("level %d, finger", number) << number << true;
    }
}

// The hand only shows: held over the very thing it points at, it lets a press there through to
// that thing, and the level then ends the demonstration by its own rule.
void TestLevels::pressOnTheHandGoesToWhatItPointsAt()
{
    QFETCH(int, number);
    QFETCH(bool, finger);
    LevelUnderTest level = make_built(number);
    QMainWindow* window = level.window.get();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QPointer<PicObject> hand = hand_of(window, number);
    QVERIFY(hand && hand->isVisible());
    QWidget* thing = pointed_at(window, number);
    const QPoint at = testkit::centre_in_window(thing);
    hand->stop_move(); // held still over the thing, where the test puts it
    hand->move(at - hand->rect().center());
    hand->raise();
    QVERIFY(hand->geometry().contains(at));
    QCOMPARE(window->childAt(at), thing);
    WidgetPresses presses(thing);
    if (finger)
        testkit::tap(window, at);
    else
        testkit::click(window, at);
    QCOMPARE(presses.presses, 1);
    QVERIFY(hand.isNull() || hand->isHidden());
    testkit::let_every_sound_load();
}

void TestLevels::everyNewLevelResendsTheSizeToTheLiveOnes()
{
    MainWindow shell(nullptr);
    shell.showFullScreen();
    QVERIFY(QTest::qWaitForWindowExposed(&shell));
    QSignalSpy widths(&shell, &MainWindow::width_scr);
    QSignalSpy heights(&shell, &MainWindow::height_scr);

    testkit::click(
        &shell, testkit::find_picture_button(&shell, QStringLiteral(":/resource/logo/start.png")));
    auto* hub = testkit::find_top_level<Level_01>();
    QVERIFY(hub);
    QCOMPARE(widths.count(), 1);
    QCOMPARE(heights.count(), 1);
    QCOMPARE(QSize(hub->WIDTH_SCREEN, hub->HEIGHT_SCREEN), QSize(1920, 1080));

    // Forget the size, to see whether the hub hears it again when level 2 is made.
    hub->WIDTH_SCREEN = 0;
    hub->HEIGHT_SCREEN = 0;
    hub->view_rdbvgkm(1);
    emit hub->next_level(2);
    testkit::click(hub, hub->button_next);
    QCOMPARE(widths.count(), 2);
    QCOMPARE(heights.count(), 2);
    QCOMPARE(widths.last().first().toInt(), 1920);
    QCOMPARE(heights.last().first().toInt(), 1080);
    QCOMPARE(QSize(hub->WIDTH_SCREEN, hub->HEIGHT_SCREEN), QSize(1920, 1080));
    auto* level = testkit::find_top_level<Level_02>();
    QVERIFY(level);
    QCOMPARE(QSize(level->WIDTH_SCREEN, level->HEIGHT_SCREEN), QSize(1920, 1080));

    // Going back and on again makes nothing, so nothing is sent.
    testkit::click(level, level->button_back);
    testkit::click(hub, hub->button_next);
    QCOMPARE(widths.count(), 2);
}

void TestLevels::signalsAndSlotsComeInTheirOrder_data()
{
    QTest::addColumn<const QMetaObject*>("meta");
    QTest::addColumn<QStringList>("methods");
    QTest::newRow("level 1") << &Level_01::staticMetaObject
                             << QStringList{"signal next_level(int)",   "public initial()",
                                            "public get_width(int)",    "public get_height(int)",
                                            "public view_rdbvgkm(int)", "public happy_end()",
                                            "private help_move_end()",  "private flight_bird()",
                                            "private victory()"};
    QTest::newRow("level 2") << &Level_02::staticMetaObject
                             << QStringList{"signal next_level(int)", "public initial()",
                                            "public get_width(int)",  "public get_height(int)",
                                            "public back_level()",    "public help()"};
    QTest::newRow("level 3") << &Level_03::staticMetaObject
                             << QStringList{"signal next_level(int)", "public initial()",
                                            "public get_width(int)",  "public get_height(int)",
                                            "public back_level()",    "private show_kolobok()",
                                            "private animate()",      "private victory()",
                                            "private help()"};
    QTest::newRow("level 4") << &Level_04::staticMetaObject
                             << QStringList{"signal next_level(int)", "public get_width(int)",
                                            "public get_height(int)", "public back_level()",
                                            "private help()"};
    QTest::newRow("level 5") << &Level_05::staticMetaObject
                             << QStringList{"signal next_level(int)", "public get_width(int)",
                                            "public get_height(int)", "private victory()",
                                            "private help()"};
    QTest::newRow("level 6") << &Level_06::staticMetaObject
                             << QStringList{"signal next_level(int)",      "public get_width(int)",
                                            "public get_height(int)",      "private help()",
                                            "private checking_for_math()", "private victory()"};
    QTest::newRow("level 7") << &Level_07::staticMetaObject
                             << QStringList{"signal next_level(int)", "public get_width(int)",
                                            "public get_height(int)", "private victory()"};
}

// The shell and the levels meet through these; their order is part of the levels' interface.
void TestLevels::signalsAndSlotsComeInTheirOrder()
{
    QFETCH(const QMetaObject*, meta);
    QFETCH(QStringList, methods);
    QStringList found;
    for (int index = meta->methodOffset(); index < meta->methodCount(); ++index) {
        const QMetaMethod method = meta->method(index);
        const QString kind = method.methodType() == QMetaMethod::Signal ? QStringLiteral("signal")
                             : method.access() == QMetaMethod::Public   ? QStringLiteral("public")
                                                                        : QStringLiteral("private");
        found.append(kind + ' ' + QString::fromLatin1(method.methodSignature()));
    }
    QCOMPARE(found, methods);
}

QTEST_MAIN(TestLevels)
#include "tst_levels.moc"
