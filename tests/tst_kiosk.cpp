// Kiosk machines run the game in an X session without a window manager, where asking for full
// screen does nothing at all. This suite runs on Qt's minimal platform, which grants no full
// screen either: every screen of the game must fill the primary screen there by itself.

#include "level_01.h"
#include "mainwindow.h"
#include "testkit.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <memory>

class TestKiosk : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void platformGrantsNoFullScreen();
    void everyScreenFillsThePrimaryScreen_data();
    void everyScreenFillsThePrimaryScreen();
    void startScreenFillsTheScreenAgainAfterTheHub();

private:
    static QRect screen();
    static void verify_fills_screen(const QMainWindow* window);

    std::unique_ptr<MainWindow> shell;
};

void TestKiosk::cleanup()
{
    testkit::let_every_sound_load();
    shell.reset();
}

QRect TestKiosk::screen()
{
    return QGuiApplication::primaryScreen()->geometry();
}

// The window covers the whole screen, and so does its background picture.
void TestKiosk::verify_fills_screen(const QMainWindow* window)
{
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->geometry(), screen());
    QVERIFY(window->centralWidget());
    QCOMPARE(window->centralWidget()->geometry(), QRect(QPoint(0, 0), screen().size()));
}

// What this suite stands on: here, as without a window manager, a window that only asks for full
// screen opens at its small default size.
void TestKiosk::platformGrantsNoFullScreen()
{
    QMainWindow plain;
    plain.setCentralWidget(new QWidget(&plain));
    plain.showFullScreen();
    QVERIFY(QTest::qWaitForWindowExposed(&plain));
    QVERIFY(plain.isFullScreen());
    QVERIFY(plain.width() < screen().width());
    QVERIFY(plain.height() < screen().height());
}

void TestKiosk::everyScreenFillsThePrimaryScreen_data()
{
    QTest::addColumn<int>("level");
    QTest::newRow("start screen") << 0;
    for (int level = 1; level <= 7; ++level)
        QTest::addRow("level %d", level) << level;
}

// Each screen is reached the way a child reaches it, from the start screen on.
void TestKiosk::everyScreenFillsThePrimaryScreen()
{
    QFETCH(int, level);
    shell = std::make_unique<MainWindow>(nullptr);
    QMainWindow* shown = nullptr;
    if (level == 0) {
        shell->showFullScreen();
        QVERIFY(QTest::qWaitForWindowExposed(shell.get()));
        shown = shell.get();
    } else if (level == 1) {
        shown = testkit::open_hub(shell.get());
    } else {
        shown = testkit::open_level_through_shell(shell.get(), level);
    }
    verify_fills_screen(shown);
}

// The start screen is shown again by the hub's back button, long after it was first shown.
void TestKiosk::startScreenFillsTheScreenAgainAfterTheHub()
{
    shell = std::make_unique<MainWindow>(nullptr);
    Level_01* hub = testkit::open_hub(shell.get());
    QVERIFY(hub);
    testkit::click(hub, hub->button_back);
    QTRY_VERIFY(shell->isVisible());
    QVERIFY(!hub->isVisible());
    verify_fills_screen(shell.get());
}

QTEST_MAIN(TestKiosk)
#include "tst_kiosk.moc"
