#include "catalogue.h"
#include "picobject.h"
#include "testkit.h"

#include <QApplication>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QList>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>
#include <QPalette>
#include <QPixmapCache>
#include <QPointer>
#include <QRegion>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using testkit::tick;

// Starts a glide of the given kind; four or five arguments use the default step, one more the
// explicit step p.
void start_glide(PicObject* sprite, const QString& kind, const QList<int>& a)
{
    if (kind == QLatin1String("x")) {
        if (a.size() == 4)
            sprite->move_to_x(a[0], a[1], a[2], a[3]);
        else
            sprite->move_to_x(a[0], a[1], a[2], a[3], a[4]);
    } else if (kind == QLatin1String("y")) {
        if (a.size() == 4)
            sprite->move_to_y(a[0], a[1], a[2], a[3]);
        else
            sprite->move_to_y(a[0], a[1], a[2], a[3], a[4]);
    } else {
        if (a.size() == 5)
            sprite->move_to_xy(a[0], a[1], a[2], a[3], a[4]);
        else
            sprite->move_to_xy(a[0], a[1], a[2], a[3], a[4], a[5]);
    }
}

int speed_of(const QString& kind, const QList<int>& args)
{
    return kind == QLatin1String("xy") ? args[4] : args[3];
}

// The colour of a picture at a point given as fractions of its width and height.
QColor colour_at(const QPixmap& picture, double fx, double fy)
{
    const QImage image = picture.toImage();
    return image.pixelColor(int(fx * image.width()), int(fy * image.height()));
}

bool close_to(const QColor& a, const QColor& b, int tolerance = 2)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance
           && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

QColor with_alpha(QColor colour, int alpha)
{
    colour.setAlpha(alpha);
    return colour;
}

// A tiny looping animation: 2 x 2 pixels, a red frame and a blue frame, 100 ms each. Every frame
// is coded as CLEAR, index, CLEAR, index, ... END in 3-bit codes, so the code table never grows.
QByteArray two_frame_gif()
{
    // clang-format off
    static const unsigned char bytes[] = {
        'G', 'I', 'F', '8', '9', 'a',
        0x02, 0x00, 0x02, 0x00, 0x80, 0x00, 0x00,             // 2 x 2, global table of 2 colours
        0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF,                   // red, blue
        0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0',
        0x03, 0x01, 0x00, 0x00, 0x00,                         // loop for ever
        0x21, 0xF9, 0x04, 0x00, 0x0A, 0x00, 0x00, 0x00,       // frame 1: 100 ms
        0x2C, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x02, 0x00, 0x00,
        0x02, 0x04, 0x04, 0x41, 0x10, 0x05, 0x00,             // four pixels of index 0
        0x21, 0xF9, 0x04, 0x00, 0x0A, 0x00, 0x00, 0x00,       // frame 2: 100 ms
        0x2C, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x02, 0x00, 0x00,
        0x02, 0x04, 0x0C, 0xC3, 0x30, 0x05, 0x00,             // four pixels of index 1
        0x3B,
    };
    // clang-format on
    return QByteArray(reinterpret_cast<const char*>(bytes), int(sizeof bytes));
}

// The largest difference of any colour channel at any pixel; -1 for pictures of other sizes.
int largest_difference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    const QImage one = a.convertToFormat(QImage::Format_RGB32);
    const QImage other = b.convertToFormat(QImage::Format_RGB32);
    int largest = 0;
    for (int y = 0; y < one.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(one.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(other.constScanLine(y));
        for (int x = 0; x < one.width(); ++x) {
            largest = std::max({largest, std::abs(qRed(p[x]) - qRed(q[x])),
                                std::abs(qGreen(p[x]) - qGreen(q[x])),
                                std::abs(qBlue(p[x]) - qBlue(q[x]))});
        }
    }
    return largest;
}

// Gathers the region of every repaint of a widget.
class RepaintRecorder : public QObject
{
public:
    explicit RepaintRecorder(QWidget* widget) { widget->installEventFilter(this); }
    QRegion region;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

// Brings a stopped movie to `frame` as a player goes, one frame after the other (its reader cannot
// jump), starting again from the first after the last.
bool step_to(QMovie* movie, int frame)
{
    for (int steps = 0; movie->currentFrameNumber() != frame; ++steps) {
        if (steps > movie->frameCount()
            || !movie->jumpToFrame((movie->currentFrameNumber() + 1) % movie->frameCount()))
            return false;
    }
    return true;
}

// The colour of the windows the animations are shown over.
const QColor window_colour(250, 244, 230);

void fill_with(QWidget* window, const QColor& colour)
{
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, colour);
    window->setPalette(palette);
    window->setAutoFillBackground(true);
}

// A frame as it shows over a window of the colour `background`.
QImage over(const QImage& frame, const QColor& background)
{
    QImage shown(frame.size(), QImage::Format_RGB32);
    shown.fill(background);
    QPainter painter(&shown);
    painter.drawImage(0, 0, frame);
    painter.end();
    return shown;
}

// The pixels where two frames of the same size differ by more than a rounding.
QRegion differing(const QImage& a, const QImage& b)
{
    const QImage one = a.convertToFormat(QImage::Format_ARGB32);
    const QImage other = b.convertToFormat(QImage::Format_ARGB32);
    QRegion region;
    for (int y = 0; y < one.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(one.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(other.constScanLine(y));
        for (int x = 0; x < one.width();) {
            auto differs = [&](int i) {
                return std::max({std::abs(qAlpha(p[i]) - qAlpha(q[i])),
                                 std::abs(qRed(p[i]) - qRed(q[i])),
                                 std::abs(qGreen(p[i]) - qGreen(q[i])),
                                 std::abs(qBlue(p[i]) - qBlue(q[i]))})
                       > 4;
            };
            if (!differs(x)) {
                ++x;
                continue;
            }
            int end = x + 1;
            while (end < one.width() && differs(end))
                ++end;
            region += QRect(x, y, end - x, 1);
            x = end;
        }
    }
    return region;
}

void send_mouse(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButton button,
                Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Stands in for a level window: records what reaches its own mouse handlers and, like a level,
// takes sprite presses through clicked().
class LevelWindow : public QWidget
{
public:
    struct Seen
    {
        QEvent::Type type;
        QPoint pos;
    };

    QList<Seen> seen;
    QList<QObject*> press_senders;
    QList<QPoint> press_positions;

    void sprite_pressed(QMouseEvent* event)
    {
        press_senders.append(sender());
        press_positions.append(event->position().toPoint());
    }

protected:
    void mousePressEvent(QMouseEvent* event) override { record(event); }
    void mouseMoveEvent(QMouseEvent* event) override { record(event); }
    void mouseReleaseEvent(QMouseEvent* event) override { record(event); }

private:
    void record(QMouseEvent* event) { seen.append({event->type(), event->position().toPoint()}); }
};

const QColor red(255, 0, 0);
const QColor blue(0, 0, 255);

} // namespace

class TestPicObject : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void fitting_keeps_aspect_ratio_data();
    void fitting_keeps_aspect_ratio();
    void still_path_shows_nothing_until_resized();
    void gif_test_is_lower_case_data();
    void gif_test_is_lower_case();
    void animation_frames_look_smoothly_scaled_data();
    void animation_frames_look_smoothly_scaled();
    void stored_animation_repaints_what_changed_data();
    void stored_animation_repaints_what_changed();

    void opacity_clamps_and_signals_first_data();
    void opacity_clamps_and_signals_first();
    void opacity_does_not_compound();
    void opacity_without_picture_shows_nothing();
    void rotation_starts_from_source_data();
    void rotation_starts_from_source();
    void faded_picture_rotates_faded();
    void drawn_sprite_lets_go_of_its_file_picture_data();
    void drawn_sprite_lets_go_of_its_file_picture();

    void glide_positions_tick_by_tick_data();
    void glide_positions_tick_by_tick();
    void glide_cleans_up_before_the_level_reacts_data();
    void glide_cleans_up_before_the_level_reacts();
    void level_may_delete_sprite_on_arrival_data();
    void level_may_delete_sprite_on_arrival();
    void real_timer_arrival_may_delete_sprite();
    void second_glide_of_same_kind_runs_double_speed();
    void stop_move_stops_without_arrival_data();
    void stop_move_stops_without_arrival();

    void press_is_clicked_moves_and_releases_reach_parent();

private:
    QString file(const char* name) const { return dir.filePath(QLatin1String(name)); }

    QTemporaryDir dir;
};

void TestPicObject::initTestCase()
{
    qRegisterMetaType<QMouseEvent*>(); // for QSignalSpy on clicked()
    QVERIFY(dir.isValid());

    QImage tall(100, 200, QImage::Format_ARGB32);
    tall.fill(Qt::green);
    QVERIFY(tall.save(file("tall.png")));

    // Left half red, right half blue: shows which way a picture was turned.
    QImage wide(40, 20, QImage::Format_ARGB32);
    wide.fill(red);
    QPainter painter(&wide);
    painter.fillRect(20, 0, 20, 20, blue);
    painter.end();
    QVERIFY(wide.save(file("wide.png")));
    QVERIFY(wide.convertToFormat(QImage::Format_Indexed8).save(file("palette.png")));
    QCOMPARE(QImage(file("palette.png")).format(), QImage::Format_Indexed8);

    for (const char* name : {"anim.gif", "anim.GIF"}) {
        QFile gif(file(name));
        QVERIFY(gif.open(QIODevice::WriteOnly));
        QCOMPARE(gif.write(two_frame_gif()), qint64(two_frame_gif().size()));
    }
    QMovie check(file("anim.gif"));
    QVERIFY(check.isValid());
    QCOMPARE(check.frameCount(), 2);
}

void TestPicObject::init()
{
    // A sprite stays quiet, also about missing pictures: the game reports nothing.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

// ---------------------------------------------------------------------------------- pictures

void TestPicObject::fitting_keeps_aspect_ratio_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<bool>("sized_constructor");
    QTest::addColumn<QSize>("sprite");
    QTest::addColumn<QSize>("fitted");

    QTest::newRow("tall picture, square sprite")
        << "tall.png" << false << QSize(100, 100) << QSize(50, 100);
    QTest::newRow("tall picture, made at size")
        << "tall.png" << true << QSize(100, 100) << QSize(50, 100);
    QTest::newRow("tall picture, enlarged")
        << "tall.png" << false << QSize(300, 300) << QSize(150, 300);
    QTest::newRow("wide picture, narrow sprite")
        << "wide.png" << false << QSize(10, 50) << QSize(10, 5);
    QTest::newRow("missing picture") << "missing.png" << false << QSize(70, 30) << QSize(0, 0);
}

void TestPicObject::fitting_keeps_aspect_ratio()
{
    QFETCH(QString, picture);
    QFETCH(bool, sized_constructor);
    QFETCH(QSize, sprite);
    QFETCH(QSize, fitted);

    QWidget level;
    std::unique_ptr<PicObject> owner;
    if (sized_constructor) {
        owner = std::make_unique<PicObject>(dir.filePath(picture), sprite.width(), sprite.height(),
                                            &level);
    } else {
        owner = std::make_unique<PicObject>(dir.filePath(picture), &level);
        owner->resize_object(sprite.width(), sprite.height());
    }
    PicObject* object = owner.get();

    QCOMPARE(object->pixmap1.size(), fitted);
    QCOMPARE(object->QLabel::pixmap().size(), fitted);
    // The fitted picture is stretched over the whole sprite.
    QCOMPARE(object->size(), sprite);
    QVERIFY(object->hasScaledContents());
    QCOMPARE(object->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
    QCOMPARE(object->sizePolicy().verticalPolicy(), QSizePolicy::Ignored);
}

void TestPicObject::still_path_shows_nothing_until_resized()
{
    QWidget level;
    PicObject sprite(file("tall.png"), &level);
    sprite.move(12, 34);

    QCOMPARE(sprite.pixmap.size(), QSize(100, 200)); // read, but not shown
    QVERIFY(sprite.pixmap1.isNull());
    QVERIFY(sprite.QLabel::pixmap().isNull());
    QVERIFY(!sprite.QLabel::movie());

    sprite.resize_object(20, 20);
    QCOMPARE(sprite.QLabel::pixmap().size(), QSize(10, 20));
    QCOMPARE(sprite.pos(), QPoint(12, 34));
}

void TestPicObject::gif_test_is_lower_case_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("made_by");
    QTest::addColumn<bool>("animated");

    for (const char* made_by : {"path", "path and size", "load"}) {
        QTest::addRow("gif, %s", made_by) << "anim.gif" << made_by << true;
        QTest::addRow("GIF, %s", made_by) << "anim.GIF" << made_by << false;
    }
    QTest::newRow("png, path") << "tall.png"
                               << "path" << false;
}

void TestPicObject::gif_test_is_lower_case()
{
    QFETCH(QString, picture);
    QFETCH(QString, made_by);
    QFETCH(bool, animated);
    const QString path = dir.filePath(picture);

    QWidget level;
    std::unique_ptr<PicObject> owner;
    if (made_by == QLatin1String("path")) {
        owner = std::make_unique<PicObject>(path, &level);
        owner->resize(30, 30);
    } else if (made_by == QLatin1String("path and size")) {
        owner = std::make_unique<PicObject>(path, 30, 30, &level);
    } else {
        owner = std::make_unique<PicObject>(&level);
        owner->resize_object(30, 30);
        owner->load(path);
    }
    PicObject* sprite = owner.get();
    const QPixmap shown_still = sprite->QLabel::pixmap();

    if (animated) {
        QVERIFY(sprite->movie);
        QCOMPARE(sprite->QLabel::movie(), sprite->movie);
        QCOMPARE(sprite->movie->fileName(), path);
        QCOMPARE(sprite->movie->state(), QMovie::NotRunning); // waits for animation_start
    } else {
        QVERIFY(!sprite->QLabel::movie());
        // The parent-only constructor's empty player survives a still load, unshown.
        QCOMPARE(bool(sprite->movie), made_by == QLatin1String("load"));
    }

    sprite->animation_start(60, 40);
    if (animated) {
        QCOMPARE(sprite->movie->state(), QMovie::Running);
        QCOMPARE(sprite->size(), QSize(60, 40));
        QCOMPARE(sprite->movie->scaledSize(), QSize(60, 40));
    } else {
        QCOMPARE(sprite->size(), QSize(30, 30)); // not even resized
        if (sprite->movie)
            QCOMPARE(sprite->movie->state(), QMovie::NotRunning);
    }

    sprite->animation_stop();
    if (animated) {
        QCOMPARE(sprite->movie->state(), QMovie::NotRunning);
        QCOMPARE(sprite->QLabel::movie(), sprite->movie); // keeps its current frame on screen
    } else {
        QCOMPARE(sprite->QLabel::pixmap().cacheKey(), shown_still.cacheKey());
        QVERIFY(!sprite->QLabel::movie());
    }
}

// Every animation, as the sprite paints it, looks like the file's frame scaled smoothly to the
// sprite, as the reader scales it: for the animations that keep their frames, those the player
// decodes at their size, and for the large ones that play from the sprite's store, their stored
// frames scaled to the sprite. Each at the size it covers on a 1920 x 1080 screen (half
// of what the catalogue gives for 3840 x 2160), at its first, a middle and its last frame, and a
// few at other sizes.
void TestPicObject::animation_frames_look_smoothly_scaled_data()
{
    QTest::addColumn<QString>("animation");
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<bool>("from_store");

    QList<CatalogueEntry> entries;
    QString error;
    QVERIFY2(readCatalogue(qEnvironmentVariable("PT_CATALOGUE"), &entries, &error),
             qPrintable(error));
    int animations = 0;
    for (const CatalogueEntry& entry : std::as_const(entries)) {
        if (entry.recipe != QLatin1String("animation"))
            continue;
        const QString path = QStringLiteral(":/resource/") + entry.path;
        const QSize cover = entry.has(QStringLiteral("cover"))
                                ? entry.sizeValue(QStringLiteral("cover"))
                                : entry.size;
        const QSize shown = cover / 2;
        QImageReader file(path);
        const QSize own = file.size();
        const bool store = PicObject::plays_from_store(file.imageCount(), own, shown);
        QTest::addRow("%s at %dx%d", qPrintable(entry.path), shown.width(), shown.height())
            << path << shown << store;
        ++animations;
    }
    QVERIFY(animations > 10);
    const QString victory = QStringLiteral(":/resource/lev_01/victory.gif");
    QTest::newRow("end screen at 1024x600, smaller than its file")
        << victory << QSize(512, 300) << false;
    QTest::newRow("end screen wider and lower than its file")
        << victory << QSize(1000, 400) << true;
    QTest::newRow("confetti over a 3840x2160 window")
        << QStringLiteral(":/resource/lev_04/confetti-12.gif") << QSize(3840, 2160) << true;
}

void TestPicObject::animation_frames_look_smoothly_scaled()
{
    QFETCH(QString, animation);
    QFETCH(QSize, shown);
    QFETCH(bool, from_store);

    QWidget window;
    fill_with(&window, window_colour);
    window.resize(shown);
    auto* sprite = new PicObject(animation, &window);
    window.show();
    sprite->animation_start(shown.width(), shown.height());
    sprite->animation_stop();
    const int frames = sprite->movie->frameCount();
    QVERIFY(frames > 1);
    // From the store, the player decodes only the stand-in's frames of one pixel.
    QCOMPARE(sprite->movie->currentImage().size() == QSize(1, 1), from_store);

    QImageReader file(animation);
    file.setScaledSize(shown);
    int read = -1;
    QImage frame;
    for (int wanted : {0, frames / 2, frames - 1}) {
        while (read < wanted) {
            frame = file.read();
            ++read;
        }
        QVERIFY(!frame.isNull());
        const QImage expected = over(frame, window_colour);
        QVERIFY(step_to(sprite->movie, wanted));
        int difference = -1;
        QTRY_VERIFY2(
            (difference = largest_difference(window.grab(sprite->geometry()).toImage(), expected))
                    >= 0
                && difference <= 4,
            qPrintable(QStringLiteral("frame %1: %2").arg(wanted).arg(difference)));
    }
}

// A large animation repaints only what changed from one frame to the next, and all of it: every
// pixel where a frame differs from the one before lies in what the sprite has repainted since.
// From the last frame to the first as well, where the animation starts again.
void TestPicObject::stored_animation_repaints_what_changed_data()
{
    QTest::addColumn<QString>("animation");
    QTest::addColumn<QSize>("shown");

    QTest::newRow("confetti over the whole window")
        << QStringLiteral(":/resource/lev_04/confetti-12.gif") << QSize(1920, 1080);
    QTest::newRow("end screen") << QStringLiteral(":/resource/lev_01/victory.gif")
                                << QSize(960, 540);
    QTest::newRow("fireworks, not at their file's shape")
        << QStringLiteral(":/resource/lev_02/salut.gif") << QSize(1000, 500);
}

void TestPicObject::stored_animation_repaints_what_changed()
{
    QFETCH(QString, animation);
    QFETCH(QSize, shown);

    QWidget window;
    fill_with(&window, window_colour);
    window.resize(shown + QSize(40, 40));
    auto* sprite = new PicObject(animation, &window);
    sprite->move(20, 20);
    RepaintRecorder repainted(sprite);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    sprite->animation_start(shown.width(), shown.height());
    sprite->animation_stop();
    const int frames = sprite->movie->frameCount();
    QCOMPARE(sprite->movie->currentImage().size(), QSize(1, 1)); // played from the store

    QImageReader file(animation);
    file.setScaledSize(shown);
    std::vector<QImage> expected;
    for (QImage frame = file.read(); !frame.isNull(); frame = file.read())
        expected.push_back(frame.convertToFormat(QImage::Format_ARGB32));
    QCOMPARE(int(expected.size()), frames);

    // Each step from one frame to the next, the last step from the last frame to the first.
    for (int from : {0, 1, frames / 2, frames - 2, frames - 1}) {
        const int to = (from + 1) % frames;
        QVERIFY(step_to(sprite->movie, from));
        QTRY_VERIFY(largest_difference(window.grab(sprite->geometry()).toImage(),
                                       over(expected[size_t(from)], window_colour))
                    <= 4);
        repainted.region = QRegion();
        QVERIFY(step_to(sprite->movie, to));
        const QRegion needed = differing(expected[size_t(from)], expected[size_t(to)]);
        QTRY_VERIFY2((needed - repainted.region).isEmpty(),
                     qPrintable(QStringLiteral("frame %1 to %2: not repainted around %3,%4")
                                    .arg(from)
                                    .arg(to)
                                    .arg((needed - repainted.region).boundingRect().x())
                                    .arg((needed - repainted.region).boundingRect().y())));
    }
}

// ------------------------------------------------------------------------- fading and turning

void TestPicObject::opacity_clamps_and_signals_first_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("alpha");

    QTest::newRow("below range") << "wide.png" << -20 << 0;
    QTest::newRow("above range") << "wide.png" << 400 << 255;
    QTest::newRow("half") << "wide.png" << 128 << 128;
    QTest::newRow("palette picture, below range") << "palette.png" << -20 << 0;
    QTest::newRow("palette picture, half") << "palette.png" << 128 << 128;
}

void TestPicObject::opacity_clamps_and_signals_first()
{
    QFETCH(QString, picture);
    QFETCH(int, level);
    QFETCH(int, alpha);

    QWidget window;
    PicObject sprite(dir.filePath(picture), 40, 20, &window);
    const qint64 before = sprite.pixmap1.cacheKey();
    qint64 shown_at_signal = 0;
    QSignalSpy faded(&sprite, &PicObject::changing_opacity_signal);
    connect(&sprite, &PicObject::changing_opacity_signal, this,
            [&] { shown_at_signal = sprite.pixmap1.cacheKey(); });

    sprite.opacity(level);

    QCOMPARE(faded.count(), 1);
    QCOMPARE(shown_at_signal, before); // the signal comes before the fade
    const QColor left = colour_at(sprite.pixmap1, 0.25, 0.5);
    const QColor right = colour_at(sprite.pixmap1, 0.75, 0.5);
    QVERIFY2(std::abs(left.alpha() - alpha) <= 1, qPrintable(QString::number(left.alpha())));
    QVERIFY2(std::abs(right.alpha() - alpha) <= 1, qPrintable(QString::number(right.alpha())));
    if (alpha > 0) {
        QVERIFY(close_to(left, with_alpha(red, left.alpha())));
        QVERIFY(close_to(right, with_alpha(blue, right.alpha())));
    }
    QCOMPARE(sprite.QLabel::pixmap().cacheKey(), sprite.pixmap1.cacheKey());
}

void TestPicObject::opacity_does_not_compound()
{
    QWidget window;
    PicObject sprite(file("wide.png"), 40, 20, &window);

    sprite.opacity(128);
    sprite.opacity(128);
    QVERIFY(std::abs(colour_at(sprite.pixmap1, 0.25, 0.5).alpha() - 128) <= 1); // not a quarter

    sprite.opacity(255);
    QCOMPARE(colour_at(sprite.pixmap1, 0.25, 0.5), red);

    // The fade becomes the source of later resizes.
    sprite.opacity(0);
    sprite.resize_object(80, 40);
    QCOMPARE(sprite.pixmap1.size(), QSize(80, 40));
    QCOMPARE(colour_at(sprite.pixmap1, 0.25, 0.5).alpha(), 0);
}

void TestPicObject::opacity_without_picture_shows_nothing()
{
    QWidget window;
    PicObject sprite(&window);
    sprite.resize(30, 30);
    QSignalSpy faded(&sprite, &PicObject::changing_opacity_signal);

    sprite.opacity(100);

    QCOMPARE(faded.count(), 1);
    QVERIFY(sprite.pixmap.isNull());
    QVERIFY(sprite.QLabel::pixmap().isNull());
    QCOMPARE(sprite.size(), QSize(30, 30));
}

void TestPicObject::rotation_starts_from_source_data()
{
    QTest::addColumn<int>("angle");
    QTest::addColumn<QSize>("turned");
    QTest::addColumn<QColor>("first");  // top of an upright result, left of a lying one
    QTest::addColumn<QColor>("second"); // bottom, or right

    QTest::newRow("0") << 0 << QSize(80, 40) << red << blue;
    QTest::newRow("90 clockwise") << 90 << QSize(40, 80) << red << blue;
    QTest::newRow("-90 anticlockwise") << -90 << QSize(40, 80) << blue << red;
    QTest::newRow("180") << 180 << QSize(80, 40) << blue << red;
}

void TestPicObject::rotation_starts_from_source()
{
    QFETCH(int, angle);
    QFETCH(QSize, turned);
    QFETCH(QColor, first);
    QFETCH(QColor, second);

    QWidget window;
    PicObject sprite(file("wide.png"), 80, 80, &window);
    QSignalSpy angle_changed(&sprite, &PicObject::changig_angle);

    // Turning twice by the same angle shows that angle once: tiles are set, not accumulated.
    for (int turn = 1; turn <= 2; ++turn) {
        sprite.rotate_object(angle);

        QCOMPARE(angle_changed.count(), turn);
        QCOMPARE(sprite.pixmap1.size(), turned);
        QCOMPARE(sprite.QLabel::pixmap().size(), turned);
        const bool upright = turned.height() > turned.width();
        QCOMPARE(colour_at(sprite.pixmap1, upright ? 0.5 : 0.25, upright ? 0.25 : 0.5), first);
        QCOMPARE(colour_at(sprite.pixmap1, upright ? 0.5 : 0.75, upright ? 0.75 : 0.5), second);
    }
    QCOMPARE(sprite.size(), QSize(80, 80));
}

void TestPicObject::faded_picture_rotates_faded()
{
    QWidget window;
    PicObject sprite(file("wide.png"), 80, 80, &window);

    sprite.opacity(100);
    sprite.rotate_object(90);

    QCOMPARE(sprite.pixmap1.size(), QSize(40, 80));
    QVERIFY(close_to(colour_at(sprite.pixmap1, 0.5, 0.25), with_alpha(red, 100)));
    QVERIFY(close_to(colour_at(sprite.pixmap1, 0.5, 0.75), with_alpha(blue, 100)));

    // A turn by 45 degrees keeps the fade inside and is transparent in the corners.
    sprite.rotate_object(45);
    QCOMPARE(colour_at(sprite.pixmap1, 0.0, 0.0).alpha(), 0);
    QVERIFY(std::abs(colour_at(sprite.pixmap1, 0.5, 0.5).alpha() - 100) <= 2);
}

void TestPicObject::drawn_sprite_lets_go_of_its_file_picture_data()
{
    QTest::addColumn<QString>("how");
    for (const char* how : {"made at its size", "resized", "turned", "given a new picture"})
        QTest::newRow(how) << how;
}

// Once a sprite has drawn its picture at its size, nothing but the pixmap cache shares the file's
// picture any more; asked for another size afterwards, the sprite reads the file again, as it
// stands in its file.
void TestPicObject::drawn_sprite_lets_go_of_its_file_picture()
{
    QFETCH(QString, how);
    QPixmapCache::clear();
    QWidget window;
    std::unique_ptr<PicObject> sprite;
    if (how == QLatin1String("made at its size")) {
        sprite = std::make_unique<PicObject>(file("tall.png"), 40, 40, &window);
    } else {
        sprite = std::make_unique<PicObject>(file("tall.png"), &window);
        sprite->resize_object(40, 40);
        if (how == QLatin1String("turned"))
            sprite->rotate_object(90);
        if (how == QLatin1String("given a new picture"))
            sprite->load(file("tall.png"));
    }
    QPixmap file_picture(file("tall.png")); // shares the decoded picture with the cache
    QPixmapCache::clear();
    QVERIFY(file_picture.isDetached());

    sprite->resize_object(60, 60);
    QCOMPARE(sprite->pixmap1.size(), QSize(30, 60)); // a new size starts from the upright file
    QCOMPARE(colour_at(sprite->pixmap1, 0.5, 0.5), QColor(Qt::green));
    QCOMPARE(sprite->pixmap.size(), QSize(100, 200));
}

// ----------------------------------------------------------------------------------- gliding

void TestPicObject::glide_positions_tick_by_tick_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QList<int>>("args");
    QTest::addColumn<QList<QPoint>>("positions"); // after ticks 1, 2, ... (may stop early)
    QTest::addColumn<QPoint>("rest");
    QTest::addColumn<int>("ticks"); // move_end() on this tick
    QTest::addColumn<int>("moves");

    using P = QList<QPoint>;
    QTest::newRow("x right, default step, overshoots")
        << "x" << QList<int>{0, 25, 100, 40} << P{{10, 100}, {20, 100}, {30, 100}}
        << QPoint(30, 100) << 3 << 3;
    QTest::newRow("x left, step 50")
        << "x" << QList<int>{200, 0, 50, 40, 50} << P{{150, 50}, {100, 50}, {50, 50}, {0, 50}}
        << QPoint(0, 50) << 4 << 4;
    QTest::newRow("x already there: one step left")
        << "x" << QList<int>{100, 100, 0, 40} << P{{90, 0}} << QPoint(90, 0) << 1 << 1;
    QTest::newRow("y down, default step, overshoots")
        << "y" << QList<int>{30, 0, 25, 40} << P{{30, 10}, {30, 20}, {30, 30}} << QPoint(30, 30)
        << 3 << 3;
    QTest::newRow("y up, step 7") << "y" << QList<int>{5, 40, 20, 40, 7}
                                  << P{{5, 33}, {5, 26}, {5, 19}} << QPoint(5, 19) << 3 << 3;
    QTest::newRow("line right, step 10, stops short")
        << "xy" << QList<int>{0, 30, 0, 60, 5, 10} << P{{0, 0}, {10, 20}, {20, 40}}
        << QPoint(20, 40) << 3 << 3;
    QTest::newRow("line left, default step, y truncated")
        << "xy" << QList<int>{100, 40, 0, 30, 1} << P{{100, 0}, {99, 0}, {98, 1}} << QPoint(41, 29)
        << 60 << 60;
    // Single precision: the intercept comes out as exactly 1 (in double it is just below 1 and
    // the first y would truncate to 0).
    QTest::newRow("steep line right, single precision")
        << "xy" << QList<int>{0, 7, 1, 30, 5}
        << P{{0, 1}, {1, 5}, {2, 9}, {3, 13}, {4, 17}, {5, 21}, {6, 25}} << QPoint(6, 25) << 7 << 7;
    QTest::newRow("line straight down, step 10, lands on target")
        << "xy" << QList<int>{20, 20, 0, 25, 5, 10} << P{{20, 10}, {20, 20}, {20, 25}}
        << QPoint(20, 25) << 3 << 3;
    QTest::newRow("line straight up, step 15")
        << "xy" << QList<int>{20, 20, 50, 10, 5, 15} << P{{20, 35}, {20, 20}, {20, 10}}
        << QPoint(20, 10) << 3 << 3;
    QTest::newRow("line straight up, default step")
        << "xy" << QList<int>{3, 3, 0, -3, 5} << P{{3, -1}, {3, -2}, {3, -3}} << QPoint(3, -3) << 3
        << 3;
    QTest::newRow("line to its own start point")
        << "xy" << QList<int>{50, 50, 80, 80, 5, 10} << P{} << QPoint(500, 500) << 1 << 0;
}

void TestPicObject::glide_positions_tick_by_tick()
{
    QFETCH(QString, kind);
    QFETCH(QList<int>, args);
    QFETCH(QList<QPoint>, positions);
    QFETCH(QPoint, rest);
    QFETCH(int, ticks);
    QFETCH(int, moves);

    QWidget level;
    PicObject sprite(file("tall.png"), 10, 10, &level);
    sprite.move(500, 500);
    QTimer* timer = sprite.timer_move;
    QSignalSpy ends(&sprite, &PicObject::move_end);
    QSignalSpy steps(&sprite, &PicObject::changing_xy);

    start_glide(&sprite, kind, args);
    QCOMPARE(sprite.pos(), QPoint(500, 500)); // nothing moves before the first tick
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), speed_of(kind, args));

    for (int t = 1; t <= ticks; ++t) {
        QVERIFY2(timer->isActive(),
                 qPrintable(QStringLiteral("timer stopped before tick %1").arg(t)));
        tick(timer);
        if (t <= positions.size())
            QCOMPARE(sprite.pos(), positions[t - 1]);
        QCOMPARE(ends.count(), t == ticks ? 1 : 0);
    }
    QCOMPARE(sprite.pos(), rest);
    QCOMPARE(steps.count(), moves);
    QVERIFY(!timer->isActive());

    // Even if the timer fired again, no step is left connected to it.
    timer->start(1000);
    tick(timer);
    QCOMPARE(sprite.pos(), rest);
    QCOMPARE(ends.count(), 1);
}

void TestPicObject::glide_cleans_up_before_the_level_reacts_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QList<int>>("args");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QString>("next_kind");
    QTest::addColumn<QList<int>>("next_args");
    QTest::addColumn<QList<QPoint>>("next_positions");

    using P = QList<QPoint>;
    QTest::newRow("x, then x again") << "x" << QList<int>{0, 20, 0, 40} << 2 << "x"
                                     << QList<int>{20, 40, 5, 30} << P{{30, 5}, {40, 5}};
    QTest::newRow("x, then y") << "x" << QList<int>{0, 20, 0, 40} << 2 << "y"
                               << QList<int>{20, 0, 20, 30} << P{{20, 10}, {20, 20}};
    QTest::newRow("line, then line back") << "xy" << QList<int>{0, 20, 0, 20, 5, 10} << 2 << "xy"
                                          << QList<int>{10, 0, 10, 0, 5, 5} << P{{10, 10}, {5, 5}};
    QTest::newRow("straight-down line, then x")
        << "xy" << QList<int>{0, 0, 0, 20, 5, 10} << 2 << "x" << QList<int>{0, 20, 20, 30}
        << P{{10, 20}, {20, 20}};
}

void TestPicObject::glide_cleans_up_before_the_level_reacts()
{
    QFETCH(QString, kind);
    QFETCH(QList<int>, args);
    QFETCH(int, ticks);
    QFETCH(QString, next_kind);
    QFETCH(QList<int>, next_args);
    QFETCH(QList<QPoint>, next_positions);

    QWidget level;
    PicObject sprite(file("tall.png"), 10, 10, &level);
    QTimer* timer = sprite.timer_move;
    QSignalSpy ends(&sprite, &PicObject::move_end);
    QList<bool> timer_running_when_level_reacted;
    // The level's reaction, connected after the sprite's own: send the picture on.
    connect(&sprite, &PicObject::move_end, this, [&] {
        timer_running_when_level_reacted.append(timer->isActive());
        if (timer_running_when_level_reacted.size() == 1)
            start_glide(&sprite, next_kind, next_args);
    });

    start_glide(&sprite, kind, args);
    for (int t = 0; t < ticks; ++t)
        tick(timer);
    QCOMPARE(ends.count(), 1);
    QCOMPARE(timer_running_when_level_reacted, QList<bool>{false});
    const QPoint arrived = sprite.pos();

    // The next glide runs on its own, one step a tick, from the next tick on.
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), speed_of(next_kind, next_args));
    QCOMPARE(sprite.pos(), arrived);
    for (const QPoint& expected : next_positions) {
        tick(timer);
        QCOMPARE(sprite.pos(), expected);
    }
    QCOMPARE(ends.count(), 2);
    QVERIFY(!timer->isActive());
}

void TestPicObject::level_may_delete_sprite_on_arrival_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QList<int>>("args");
    QTest::addColumn<int>("starts");

    QTest::newRow("x") << "x" << QList<int>{0, 10, 0, 40} << 1;
    QTest::newRow("x started twice") << "x" << QList<int>{0, 10, 0, 40} << 2;
    QTest::newRow("y") << "y" << QList<int>{0, 0, 10, 40} << 1;
    QTest::newRow("line") << "xy" << QList<int>{0, 1, 0, 1, 40} << 1;
    QTest::newRow("straight-down line") << "xy" << QList<int>{0, 0, 0, 10, 40, 10} << 1;
    QTest::newRow("line to its own start point") << "xy" << QList<int>{4, 4, 4, 4, 40} << 1;
}

void TestPicObject::level_may_delete_sprite_on_arrival()
{
    QFETCH(QString, kind);
    QFETCH(QList<int>, args);
    QFETCH(int, starts);

    QWidget level;
    QPointer<PicObject> sprite = new PicObject(file("tall.png"), 10, 10, &level);
    int arrivals = 0;
    connect(sprite, &PicObject::move_end, this, [&] {
        ++arrivals;
        delete sprite.data();
    });

    for (int s = 0; s < starts; ++s)
        start_glide(sprite, kind, args);
    tick(sprite->timer_move);

    QVERIFY(sprite.isNull());
    QCOMPARE(arrivals, 1);
    QVERIFY(level.children().isEmpty());
}

void TestPicObject::real_timer_arrival_may_delete_sprite()
{
    // The same as above through the event loop's own timer dispatch (generous wait, no speed).
    QWidget level;
    QPointer<PicObject> sprite = new PicObject(file("tall.png"), 10, 10, &level);
    connect(sprite, &PicObject::move_end, this, [&] { delete sprite.data(); });

    sprite->move_to_xy(0, 3, 0, 3, 1);

    QTRY_VERIFY_WITH_TIMEOUT(sprite.isNull(), 10000);
}

void TestPicObject::second_glide_of_same_kind_runs_double_speed()
{
    QWidget level;
    PicObject sprite(file("tall.png"), 10, 10, &level);
    QTimer* timer = sprite.timer_move;
    QSignalSpy ends(&sprite, &PicObject::move_end);
    QSignalSpy steps(&sprite, &PicObject::changing_xy);

    sprite.move_to_x(0, 100, 0, 40);
    tick(timer);
    QCOMPARE(sprite.pos(), QPoint(10, 0));

    // Sent on again before arriving: two steps a tick toward the new target.
    sprite.move_to_x(10, 60, 0, 40);
    tick(timer);
    QCOMPARE(sprite.pos(), QPoint(30, 0));
    tick(timer);
    QCOMPARE(sprite.pos(), QPoint(50, 0));
    QCOMPARE(ends.count(), 0);
    tick(timer); // the first step of this tick arrives; the second is gone with it
    QCOMPARE(sprite.pos(), QPoint(60, 0));
    QCOMPARE(ends.count(), 1);
    QCOMPARE(steps.count(), 1 + 2 + 2 + 1);
    QVERIFY(!timer->isActive());

    // A glide after that arrival is back to one step a tick.
    sprite.move_to_x(60, 90, 0, 40);
    for (int x : {70, 80, 90}) {
        tick(timer);
        QCOMPARE(sprite.pos(), QPoint(x, 0));
    }
    QCOMPARE(ends.count(), 2);
}

void TestPicObject::stop_move_stops_without_arrival_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QList<int>>("args");
    QTest::addColumn<QPoint>("stopped_at"); // after two ticks
    QTest::addColumn<QList<int>>("again");
    QTest::addColumn<QPoint>("after_one_tick");

    QTest::newRow("x") << "x" << QList<int>{0, 100, 0, 40} << QPoint(20, 0)
                       << QList<int>{20, 100, 0, 40} << QPoint(30, 0);
    QTest::newRow("y") << "y" << QList<int>{0, 0, 100, 40} << QPoint(0, 20)
                       << QList<int>{0, 20, 100, 40} << QPoint(0, 30);
    QTest::newRow("line") << "xy" << QList<int>{0, 100, 0, 100, 40, 10} << QPoint(10, 10)
                          << QList<int>{10, 100, 10, 100, 40, 10} << QPoint(10, 10);
    QTest::newRow("straight-down line") << "xy" << QList<int>{5, 5, 0, 100, 40, 10} << QPoint(5, 20)
                                        << QList<int>{5, 5, 20, 100, 40, 10} << QPoint(5, 30);
}

void TestPicObject::stop_move_stops_without_arrival()
{
    QFETCH(QString, kind);
    QFETCH(QList<int>, args);
    QFETCH(QPoint, stopped_at);
    QFETCH(QList<int>, again);
    QFETCH(QPoint, after_one_tick);

    QWidget level;
    PicObject sprite(file("tall.png"), 10, 10, &level);
    QTimer* timer = sprite.timer_move;
    QSignalSpy ends(&sprite, &PicObject::move_end);
    sprite.stop_move(); // harmless while nothing glides

    start_glide(&sprite, kind, args);
    tick(timer);
    tick(timer);
    QCOMPARE(sprite.pos(), stopped_at);

    sprite.stop_move(); // the child picked the picture up
    QVERIFY(!timer->isActive());
    QCOMPARE(ends.count(), 0);
    timer->start(1000);
    tick(timer);
    QCOMPARE(sprite.pos(), stopped_at);
    timer->stop();

    // Sent off again, it glides at one step a tick: nothing of the old glide is left.
    start_glide(&sprite, kind, again);
    tick(timer);
    QCOMPARE(sprite.pos(), after_one_tick);
    QCOMPARE(ends.count(), 0);
}

// -------------------------------------------------------------------------------------- mouse

void TestPicObject::press_is_clicked_moves_and_releases_reach_parent()
{
    LevelWindow level;
    level.resize(400, 300);
    PicObject sprite(file("tall.png"), 50, 50, &level);
    sprite.move(30, 40);
    QSignalSpy clicks(&sprite, &PicObject::clicked);
    connect(&sprite, &PicObject::clicked, &level, &LevelWindow::sprite_pressed);

    send_mouse(&sprite, QEvent::MouseButtonPress, QPoint(5, 6), Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(level.press_senders, QList<QObject*>{&sprite});
    QCOMPARE(level.press_positions, QList<QPoint>{QPoint(5, 6)}); // sprite coordinates
    QVERIFY(level.seen.isEmpty());                                // the press stops at the sprite

    // Dragging the picture: the level window follows it in its own coordinates.
    send_mouse(&sprite, QEvent::MouseMove, QPoint(7, 8), Qt::NoButton, Qt::LeftButton);
    send_mouse(&sprite, QEvent::MouseButtonRelease, QPoint(9, 10), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(level.seen.size(), 2);
    QCOMPARE(level.seen[0].type, QEvent::MouseMove);
    QCOMPARE(level.seen[0].pos, QPoint(37, 48));
    QCOMPARE(level.seen[1].type, QEvent::MouseButtonRelease);
    QCOMPARE(level.seen[1].pos, QPoint(39, 50));
    QCOMPARE(clicks.count(), 1);
}

QTEST_MAIN(TestPicObject)
#include "tst_picobject.moc"
