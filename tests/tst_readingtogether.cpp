#include "animationstore.h"
#include "level_01.h"
#include "level_02.h"
#include "level_03.h"
#include "level_04.h"
#include "level_05.h"
#include "level_06.h"
#include "level_07.h"
#include "levelkit.h"
#include "mainwindow.h"
#include "picobject.h"
#include "testkit.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMovie>
#include <QPixmap>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <QtTest>

#include <functional>
#include <memory>

// Sprites made while a screen is built read their pictures side by side on several cores. What
// they show must not depend on it: every sprite, and every screen, looks as it does when each
// picture is read on its own at once.
class TestReadingTogether : public QObject
{
    Q_OBJECT

private slots:
    void spriteShowsWhatItShowsWhenReadAtOnce_data();
    void spriteShowsWhatItShowsWhenReadAtOnce();
    void picturesArriveWhenTheLastReadingEnds();
    void aPictureNeededAsItIsIsReadAtOnceWithTheOthers();
    void aSpriteGoneOrGivenAnotherPictureMeanwhileIsNoTrouble();
    void backgroundGetsItsStyleSheetWhenThePicturesAreRead();
    void screenLooksAsWhenReadAtOnce_data();
    void screenLooksAsWhenReadAtOnce();
    void everyScreenOpenedByTheShellShowsItsPictures_data();
    void everyScreenOpenedByTheShellShowsItsPictures();
};

namespace {

using LevelMaker = std::function<std::unique_ptr<QMainWindow>(unsigned)>;

// The ways the game gives a sprite its picture.
enum class Made
{
    PathOnly,
    Sized,
    LoadedLater,
    MadeSprite
};

std::unique_ptr<PicObject> make(Made made, const QString& picture, QWidget* level)
{
    switch (made) {
    case Made::PathOnly: return std::make_unique<PicObject>(picture, level);
    case Made::Sized: return std::make_unique<PicObject>(picture, 274, 360, level);
    case Made::LoadedLater: {
        auto sprite = std::make_unique<PicObject>(level);
        sprite->load(picture);
        sprite->resize_object(137, 180);
        return sprite;
    }
    case Made::MadeSprite:
        return std::unique_ptr<PicObject>(
            levelkit::make_sprite(level, picture, QSize(1920 / 7, 1080 / 3)));
    }
    return nullptr;
}

void compare_pictures(const QPixmap& together, const QPixmap& at_once)
{
    QCOMPARE(together.isNull(), at_once.isNull());
    QCOMPARE(together.hasAlphaChannel(), at_once.hasAlphaChannel());
    QCOMPARE(together.toImage(), at_once.toImage());
}

// An animation played from its sprite's store shows its first frame once the store's helper thread
// has stored it, which on a busy machine can be well after the screen is built. Waits for that
// without turning the event loop, so that no glide or other animation moves on, and then hands the
// frames to the sprites; false if a store has not stored its first frame within ten seconds.
bool show_first_stored_frames(const QWidget* screen)
{
    const QDeadlineTimer limit(10000);
    const QList<QObject*> parts = screen->findChildren<QObject*>();
    for (const QObject* part : parts) {
        // Not a Q_OBJECT class: qobject_cast would take any object for one.
        const auto* animation = dynamic_cast<const StoredAnimation*>(part);
        while (animation && !animation->store().has(0)) {
            if (limit.hasExpired())
                return false;
            QThread::msleep(1);
        }
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    return true;
}

// How many sprites of `screen` hold a picture, and how many of them show one.
QPair<int, int> pictured(const QWidget* screen)
{
    QPair<int, int> count;
    for (const PicObject* sprite : screen->findChildren<PicObject*>()) {
        count.first += sprite->pixmap.isNull() ? 0 : 1;
        count.second += sprite->QLabel::pixmap().isNull() ? 0 : 1;
    }
    return count;
}

template <class Level>
LevelMaker level_maker()
{
    return [](unsigned seed) -> std::unique_ptr<QMainWindow> {
        return testkit::make_level<Level>(seed);
    };
}

const QString alpha_png = QStringLiteral(":/resource/lev_04/vn-01.png");
const QString other_png = QStringLiteral(":/resource/lev_04/holst.png");

} // namespace

Q_DECLARE_METATYPE(Made)
Q_DECLARE_METATYPE(LevelMaker)

void TestReadingTogether::spriteShowsWhatItShowsWhenReadAtOnce_data()
{
    QTest::addColumn<Made>("made");
    QTest::addColumn<QString>("picture");
    const struct
    {
        const char* name;
        const char* picture;
    } pictures[] = {
        {"transparent", ":/resource/lev_04/vn-01.png"},   {"opaque", ":/resource/lev_05/00-0.png"},
        {"puzzle picture", ":/resource/lev_05/00-3.png"}, {"jpeg", ":/resource/lev_04/fon.jpg"},
        {"animation", ":/resource/lev_01/ptica.gif"},     {"missing", ":/resource/lev_04/none.png"},
    };
    const struct
    {
        const char* name;
        Made made;
    } ways[] = {
        {"path only", Made::PathOnly},
        {"sized", Made::Sized},
        {"loaded later", Made::LoadedLater},
        {"make_sprite", Made::MadeSprite},
    };
    for (const auto& way : ways) {
        for (const auto& p : pictures) {
            QTest::addRow("%s, %s", way.name, p.name) << way.made << QString::fromLatin1(p.picture);
        }
    }
}

void TestReadingTogether::spriteShowsWhatItShowsWhenReadAtOnce()
{
    QFETCH(Made, made);
    QFETCH(QString, picture);
    QWidget level;
    const std::unique_ptr<PicObject> at_once = make(made, picture, &level);
    std::unique_ptr<PicObject> together;
    {
        PicObject::ReadingTogether reading;
        together = make(made, picture, &level);
    }
    compare_pictures(together->pixmap.picture(), at_once->pixmap.picture());
    compare_pictures(together->pixmap1, at_once->pixmap1);
    compare_pictures(together->QLabel::pixmap(), at_once->QLabel::pixmap());
    QCOMPARE(together->size(), at_once->size());
}

// Nested readings read once, when the outermost ends; sprites showing one file show one picture.
void TestReadingTogether::picturesArriveWhenTheLastReadingEnds()
{
    QWidget level;
    std::unique_ptr<PicObject> first;
    std::unique_ptr<PicObject> second;
    {
        PicObject::ReadingTogether outer;
        {
            PicObject::ReadingTogether inner;
            first = std::make_unique<PicObject>(alpha_png, 100, 100, &level);
        }
        QVERIFY(first->pixmap.isNull());
        QVERIFY(first->QLabel::pixmap().isNull());
        second = std::make_unique<PicObject>(alpha_png, 100, 100, &level);
    }
    QCOMPARE(first->pixmap.size(), QSize(736, 950));
    QCOMPARE(first->QLabel::pixmap().size(), first->pixmap1.size());
    QCOMPARE(second->pixmap1.toImage(), first->pixmap1.toImage());
}

// Turning, fading and painting need the picture as it is: the first of them reads every picture
// still awaited.
void TestReadingTogether::aPictureNeededAsItIsIsReadAtOnceWithTheOthers()
{
    QWidget level;
    const PicObject turned_at_once(alpha_png, 100, 100, &level);
    PicObject::ReadingTogether reading;
    PicObject waiting(other_png, 100, 100, &level);
    PicObject turned(alpha_png, 100, 100, &level);
    turned.rotate_object(90);
    QVERIFY(!turned.pixmap.isNull());
    QVERIFY(!waiting.pixmap.isNull());
    PicObject again(alpha_png, &level);
    again.resize_object(100, 100);
    QVERIFY(again.pixmap.isNull());
    again.opacity(128);
    QVERIFY(!again.pixmap.isNull());
    PicObject painted(other_png, 100, 100, &level);
    painted.grab();
    QVERIFY(!painted.pixmap.isNull());
    QCOMPARE(turned.pixmap.toImage(), turned_at_once.pixmap.toImage());
}

void TestReadingTogether::aSpriteGoneOrGivenAnotherPictureMeanwhileIsNoTrouble()
{
    QWidget level;
    std::unique_ptr<PicObject> staying;
    std::unique_ptr<PicObject> animated;
    {
        PicObject::ReadingTogether reading;
        auto gone = std::make_unique<PicObject>(other_png, 100, 100, &level);
        staying = std::make_unique<PicObject>(other_png, 100, 100, &level);
        staying->load(alpha_png); // the last picture given is the one read
        animated = std::make_unique<PicObject>(other_png, 100, 100, &level);
        animated->load(QStringLiteral(":/resource/lev_01/ptica.gif"));
        gone.reset();
    }
    const PicObject at_once(alpha_png, 100, 100, &level);
    QCOMPARE(staying->pixmap.toImage(), at_once.pixmap.toImage());
    QCOMPARE(staying->QLabel::pixmap().toImage(), at_once.QLabel::pixmap().toImage());
    QVERIFY(animated->movie);
    QCOMPARE(animated->movie->fileName(), QStringLiteral(":/resource/lev_01/ptica.gif"));
}

void TestReadingTogether::backgroundGetsItsStyleSheetWhenThePicturesAreRead()
{
    const QString picture = QStringLiteral(":/resource/lev_04/fon.jpg");
    QMainWindow window;
    QMainWindow other;
    QLabel* background = nullptr;
    {
        PicObject::ReadingTogether reading;
        background = levelkit::make_background(&window, picture);
        QPointer<QLabel> gone = levelkit::make_background(&other, picture);
        delete gone; // its style sheet is never set
        QVERIFY(background->styleSheet().isEmpty());
        QCOMPARE(window.centralWidget(), background);
    }
    QCOMPARE(background->styleSheet(), levelkit::border_image(picture));
    QCOMPARE(levelkit::make_background(&other, picture)->styleSheet(),
             levelkit::border_image(picture));
}

void TestReadingTogether::screenLooksAsWhenReadAtOnce_data()
{
    QTest::addColumn<LevelMaker>("make");
    QTest::addColumn<unsigned>("seed");
    QTest::newRow("hub") << level_maker<Level_01>() << 1u;
    QTest::newRow("shed") << level_maker<Level_02>() << 2u;
    QTest::newRow("kitchen") << level_maker<Level_03>() << 3u;
    QTest::newRow("portrait") << level_maker<Level_04>() << 4u;
    QTest::newRow("puzzle") << level_maker<Level_05>() << 5u;
    QTest::newRow("cards") << level_maker<Level_06>() << 6u;
    QTest::newRow("path") << level_maker<Level_07>() << 7u;
    QTest::newRow("path, other set") << level_maker<Level_07>() << 11u;
}

// Both are shown and grabbed before the event loop runs again, so no glide or animation has
// moved on in either.
void TestReadingTogether::screenLooksAsWhenReadAtOnce()
{
    QFETCH(LevelMaker, make);
    QFETCH(unsigned, seed);
    const std::unique_ptr<QMainWindow> at_once = make(seed);
    std::unique_ptr<QMainWindow> together;
    {
        PicObject::ReadingTogether reading;
        together = make(seed);
    }
    at_once->showFullScreen();
    together->showFullScreen();
    QVERIFY(show_first_stored_frames(at_once.get()));
    QVERIFY(show_first_stored_frames(together.get()));
    const QImage expected = at_once->grab().toImage();
    const QImage seen = together->grab().toImage();
    QCOMPARE(seen.size(), QSize(1920, 1080));
    QCOMPARE(seen, expected);
}

void TestReadingTogether::everyScreenOpenedByTheShellShowsItsPictures_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<LevelMaker>("make");
    QTest::newRow("hub") << 1 << level_maker<Level_01>();
    QTest::newRow("shed") << 2 << level_maker<Level_02>();
    QTest::newRow("kitchen") << 3 << level_maker<Level_03>();
    QTest::newRow("portrait") << 4 << level_maker<Level_04>();
    QTest::newRow("puzzle") << 5 << level_maker<Level_05>();
    QTest::newRow("cards") << 6 << level_maker<Level_06>();
    QTest::newRow("path") << 7 << level_maker<Level_07>();
}

// Opened through the shell, a screen is complete when it first shows: as many of its sprites hold
// a picture, and show it, as in the same screen built on its own.
void TestReadingTogether::everyScreenOpenedByTheShellShowsItsPictures()
{
    QFETCH(int, number);
    QFETCH(LevelMaker, make);
    MainWindow shell(nullptr);
    QMainWindow* screen =
        number == 1 ? testkit::open_hub(&shell) : testkit::open_level_through_shell(&shell, number);
    QVERIFY(screen);
    const std::unique_ptr<QMainWindow> on_its_own = make(1);
    QCOMPARE(pictured(screen), pictured(on_its_own.get()));
}

QTEST_MAIN(TestReadingTogether)
#include "tst_readingtogether.moc"
