#include "testkit.h"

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
#include "sound.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMediaPlayer>
#include <QMetaObject>
#include <QPointF>
#include <QPointer>
#include <QPointingDevice>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>
#include <QUrl>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

namespace testkit {

void tick(QTimer* timer)
{
    QTimerEvent event(timer->timerId());
    QCoreApplication::sendEvent(timer, &event);
}

bool tick_until_arrival(PicObject* sprite, int limit)
{
    QSignalSpy arrived(sprite, &PicObject::move_end);
    for (int i = 0; i < limit && arrived.isEmpty(); ++i)
        tick(sprite->timer_move);
    return !arrived.isEmpty();
}

namespace {

// See testkit.h: CTest asks for the media back end to be off before any player is made.
void switch_media_as_asked()
{
    if (qEnvironmentVariable("PT_TEST_MEDIA") == QLatin1String("off"))
        Sound::set_media_off(true);
}
Q_COREAPP_STARTUP_FUNCTION(switch_media_as_asked)

} // namespace

QUrl asked(const QMediaPlayer* player)
{
    return Sound::of(player)->asked();
}

void let_sound_load(QMediaPlayer* player)
{
    const QDeadlineTimer limit(2000);
    while ((player->mediaStatus() == QMediaPlayer::LoadingMedia || Sound::of(player)->waiting())
           && !limit.hasExpired())
        QTest::qWait(5);
}

void forget_sound(QMediaPlayer* player)
{
    let_sound_load(player);
    // A sound that still plays is cut off the way the game cuts one off, and the player given
    // nothing only once it has stopped: taken from a player that plays, the sound holds the whole
    // program while the media back end stops it, on a busy machine for over a third of a second.
    Sound* sound = Sound::of(player);
    sound->stop();
    const QDeadlineTimer limit(2000);
    while (player->playbackState() == QMediaPlayer::PlayingState && !limit.hasExpired())
        QTest::qWait(5);
    player->setSource(QUrl());
    // Loading no sound leaves the Sound asked for nothing; the player, already given nothing, is
    // not held by it.
    sound->load(QString());
}

RealMedia::RealMedia()
    : was_off(Sound::media_off())
{
    Sound::set_media_off(false);
}

RealMedia::~RealMedia()
{
    Sound::set_media_off(was_off);
}

void finish_happy_end(Level_01* hub)
{
    if (!hub || hub->button_back)
        return;
    for (int call = 0; call < 5 && hub->button_end->isHidden(); ++call)
        hub->happy_end();
}

namespace {

QWindow* handle_of(QWidget* window)
{
    QWindow* handle = window->window()->windowHandle();
    Q_ASSERT_X(handle, "testkit", "the window must be shown before it gets mouse input");
    return handle;
}

} // namespace

QWidget* window_on_screen()
{
    const QList<QWidget*> shown = visible_windows();
    return shown.size() == 1 ? shown.first() : nullptr;
}

namespace {

// A press and a release at `at`, both `pressed_at` on the mouse's clock and `hold` later.
void click_at_time(QWindow* window, QPoint at, ulong pressed_at, ulong hold)
{
    const QPointF global = window->mapToGlobal(QPointF(at));
    qt_handleMouseEvent(window, at, global, Qt::LeftButton, Qt::LeftButton,
                        QEvent::MouseButtonPress, Qt::NoModifier, pressed_at);
    qt_handleMouseEvent(window, at, global, Qt::NoButton, Qt::LeftButton,
                        QEvent::MouseButtonRelease, Qt::NoModifier, pressed_at + hold);
    QCoreApplication::processEvents();
}

} // namespace

void quick_clicks(const QList<QPoint>& points, int gap_ms)
{
    constexpr ulong hold = 40; // between a click's press and its release
    ulong pressed_at = ulong(QTest::lastMouseTimestamp) + 1;
    for (const QPoint& at : points) {
        QWidget* shown = window_on_screen();
        Q_ASSERT_X(shown, "testkit", "a click needs one window on screen");
        click_at_time(handle_of(shown), at, pressed_at, hold);
        pressed_at += ulong(gap_ms);
    }
    QTest::lastMouseTimestamp = int(pressed_at) + QTest::mouseDoubleClickInterval;
}

void quick_taps(const QList<QPoint>& points)
{
    for (const QPoint& at : points) {
        QWidget* shown = window_on_screen();
        Q_ASSERT_X(shown, "testkit", "a tap needs one window on screen");
        tap(shown, at);
    }
}

QPoint grip(const QWidget* widget)
{
    const QWidget* window = widget->window();
    const QRect area(widget->mapTo(window, QPoint(0, 0)), widget->size());
    QPoint best(-1, -1);
    int best_distance = 0;
    for (int y = area.top() + 2; y <= area.bottom() - 2; y += 4) {
        for (int x = area.left() + 2; x <= area.right() - 2; x += 4) {
            const QPoint point(x, y);
            const int distance = (point - area.center()).manhattanLength();
            if ((best.x() < 0 || distance < best_distance) && window->childAt(point) == widget) {
                best = point;
                best_distance = distance;
            }
        }
    }
    return best;
}

QPoint free_point(const QWidget* background)
{
    const QWidget* window = background->window();
    const QPoint centre = window->rect().center();
    QPoint best(-1, -1);
    for (int y = 8; y < window->height(); y += 16) {
        for (int x = 8; x < window->width(); x += 16) {
            const QPoint point(x, y);
            if (window->childAt(point) != background)
                continue;
            if (best.x() < 0
                || (point - centre).manhattanLength() < (best - centre).manhattanLength())
                best = point;
        }
    }
    return best;
}

QPoint centre_in_window(const QWidget* widget)
{
    return widget->mapTo(widget->window(), widget->rect().center());
}

void click(QWidget* window, QPoint at, Qt::MouseButton button)
{
    QWindow* handle = handle_of(window);
    QTest::mouseMove(handle, at);
    QTest::mousePress(handle, button, Qt::NoModifier, at);
    QTest::mouseRelease(handle, button, Qt::NoModifier, at);
}

void click(QWidget* window, const QWidget* target, Qt::MouseButton button)
{
    click(window, centre_in_window(target), button);
}

void drag(QWidget* window, QPoint from, QPoint to, int steps, Qt::MouseButton button)
{
    QWindow* handle = handle_of(window);
    QTest::mouseMove(handle, from);
    QTest::mousePress(handle, button, Qt::NoModifier, from);
    const int count = qMax(1, steps);
    for (int i = 1; i <= count; ++i)
        QTest::mouseMove(handle, from + (to - from) * i / count);
    QTest::mouseRelease(handle, button, Qt::NoModifier, to);
}

void drag(QWidget* window, const QWidget* target, QPoint to, int steps, Qt::MouseButton button)
{
    drag(window, centre_in_window(target), to, steps, button);
}

QPointingDevice* touch_screen()
{
    static QPointingDevice* const device =
        QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen);
    return device;
}

namespace {

constexpr int finger = 0; // the id of the one touch point

} // namespace

// The touches go to the top-level window, in its coordinates, like the mouse's. One sequence
// carries the finger from its press to its release, so every touch after the first knows where the
// finger was.
void tap(QWidget* window, QPoint at)
{
    QWidget* top = handle_of(window) ? window->window() : nullptr;
    auto touch = QTest::touchEvent(top, touch_screen(), false);
    touch.press(finger, at, top).commit();
    touch.release(finger, at, top).commit();
}

void tap(QWidget* window, const QWidget* target)
{
    tap(window, centre_in_window(target));
}

void touch_drag(QWidget* window, QPoint from, QPoint to, int steps)
{
    QWidget* top = handle_of(window) ? window->window() : nullptr;
    auto touch = QTest::touchEvent(top, touch_screen(), false);
    touch.press(finger, from, top).commit();
    const int count = qMax(1, steps);
    for (int i = 1; i <= count; ++i)
        touch.move(finger, from + (to - from) * i / count, top).commit();
    touch.release(finger, to, top).commit();
}

Level_01* open_hub(MainWindow* shell)
{
    shell->showFullScreen();
    if (!QTest::qWaitForWindowExposed(shell))
        return nullptr;
    QPushButton* start = find_picture_button(shell, QStringLiteral(":/resource/logo/start.png"));
    if (!start)
        return nullptr;
    click(shell, start);
    auto* hub = find_top_level<Level_01>();
    return hub && QTest::qWaitForWindowExposed(hub) ? hub : nullptr;
}

void stand_in_for_hub_win(Level_01* hub)
{
    hub->view_rdbvgkm(1);
    emit hub->next_level(2);
}

namespace {

// The level window on screen now, apart from the start screen and the hub.
QMainWindow* shown_level(const MainWindow* shell, const Level_01* hub)
{
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (QWidget* widget : windows) {
        auto* level = qobject_cast<QMainWindow*>(widget);
        if (level && level->isVisible() && level != shell && level != hub)
            return level;
    }
    return nullptr;
}

} // namespace

QMainWindow* open_level_through_shell(MainWindow* shell, int number)
{
    Level_01* hub = open_hub(shell);
    if (!hub)
        return nullptr;
    stand_in_for_hub_win(hub);
    for (int opened = 2;; ++opened) {
        click(hub, hub->button_next);
        QMainWindow* level = shown_level(shell, hub);
        if (!level)
            return nullptr;
        if (opened >= number)
            return QTest::qWaitForWindowExposed(level) ? level : nullptr;
        level->close(); // as the level's own win does, before it reports the next level
        QMetaObject::invokeMethod(level, "next_level", Q_ARG(int, opened + 1));
    }
}

bool shows_figure(const QWidget* window, const QRect& place)
{
    const QList<PicObject*> sprites = window->findChildren<PicObject*>(Qt::FindDirectChildrenOnly);
    return std::any_of(sprites.begin(), sprites.end(), [&place, window](const PicObject* sprite) {
        return sprite->geometry() == place && sprite->isVisibleTo(window);
    });
}

void let_every_sound_load()
{
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (const QWidget* window : windows) {
        const QList<QMediaPlayer*> players = window->findChildren<QMediaPlayer*>();
        for (QMediaPlayer* player : players)
            let_sound_load(player);
    }
}

bool finish_glide(PicObject* sprite, int limit)
{
    return !sprite->timer_move->isActive() || tick_until_arrival(sprite, limit);
}

int stack_place(const QWidget* widget)
{
    return widget->parentWidget()
        ->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)
        .indexOf(widget);
}

QPoint painted_region_middle(const QWidget* layer, int region)
{
    // As fractions of the layer's picture, from the layout its artwork follows.
    static constexpr QPointF middles[] = {
        {0.255, 0.125}, {0.475, 0.205}, {0.475, 0.055}, {0.205, 0.375},
        {0.745, 0.265}, {0.515, 0.550}, {0.530, 0.855},
    };
    const QPointF middle = middles[region];
    return layer->mapTo(layer->window(), QPoint(static_cast<int>(layer->width() * middle.x()),
                                                static_cast<int>(layer->height() * middle.y())));
}

QPushButton* find_picture_button(const QWidget* parent, const QString& picture)
{
    const QList<QPushButton*> buttons = parent->findChildren<QPushButton*>();
    for (QPushButton* button : buttons) {
        if (button->styleSheet().contains(picture))
            return button;
    }
    return nullptr;
}

QList<QWidget*> visible_windows()
{
    QList<QWidget*> visible;
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (QWidget* widget : windows) {
        if (widget->isVisible())
            visible.append(widget);
    }
    return visible;
}

QStringList run_self_as_child(const QString& variable, const QString& value)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(variable, value);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {});
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished();
        return {QStringLiteral("hung")};
    }
    QStringList lines =
        QString::fromUtf8(child.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    lines.append(child.exitStatus() == QProcess::NormalExit
                     ? QStringLiteral("status %1").arg(child.exitCode())
                     : QStringLiteral("crashed"));
    return lines;
}

namespace {

void report(const char* line)
{
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QPointer<QMediaPlayer> watched_music; // outlives the exit handler registered below

} // namespace

int end_game_as_child(int argc, char** argv, const std::function<void(MainWindow*)>& end_game)
{
    QApplication app(argc, argv);
    auto* window = new MainWindow(nullptr); // never deleted: ending the game ends the process
    window->showFullScreen();
    if (!QTest::qWaitForWindowExposed(window))
        return 2;
    watched_music = window->findChild<QMediaPlayer*>();
    // Music that can play at all is playing as soon as it is started.
    const bool playing = QTest::qWaitFor(
        [] { return watched_music->playbackState() == QMediaPlayer::PlayingState; }, 1500);
    QObject::connect(
        watched_music, &QMediaPlayer::playbackStateChanged, [](QMediaPlayer::PlaybackState state) {
            report(state == QMediaPlayer::StoppedState ? "state stopped" : "state other");
        });
    std::atexit(
        [] { report(watched_music ? "exit with music alive" : "exit with music deleted"); });
    report(playing ? "playing" : "silent");
    end_game(window);
    report("returned");
    return 3;
}

} // namespace testkit

namespace {

// Before a move that asks for a sound: the sound of the move before, which the event loop started
// inside that move's last mouse event, is let load and then forgotten, so that the new one
// replaces no stream (see forget_sound()). Waiting here rather than right after each move lets
// every sound load while the pointer travels to the next drop.
void quiet(QWidget* level)
{
    const QList<QMediaPlayer*> players = level->findChildren<QMediaPlayer*>();
    for (QMediaPlayer* player : players)
        testkit::forget_sound(player);
}

// One mouse event delivered through the window as the window system delivers it, but without the
// turn of the event loop that QTest's mouse functions make after every event.
void deliver(QWindow* window, QPoint at, Qt::MouseButtons state, Qt::MouseButton button,
             QEvent::Type type)
{
    QTest::lastMouseTimestamp += 1;
    qt_handleMouseEvent(window, at, window->mapToGlobal(at), state, button, type, Qt::NoModifier,
                        QTest::lastMouseTimestamp);
    if (type == QEvent::MouseButtonRelease) // the next press is no double click
        QTest::lastMouseTimestamp += QGuiApplication::styleHints()->mouseDoubleClickInterval();
}

// Lets go of every sound `level` has asked for and not yet started.
void hush(QWidget* level)
{
    const QList<QMediaPlayer*> players = level->findChildren<QMediaPlayer*>();
    for (QMediaPlayer* player : players) {
        if (player->mediaStatus() == QMediaPlayer::LoadingMedia)
            testkit::forget_sound(player);
        else
            Sound::release(player);
    }
}

// A press at `from`, moves to `to` and the release there. Played with sound, the release waits
// until the sound of the move before is quiet; played silently, each sound the press or the release
// asks for is let go before the event loop can start it.
void drag_and_drop(QWidget* window, QPoint from, QPoint to)
{
    QWindow* handle = window->windowHandle();
    constexpr int steps = 10;
    if (!PlayByInput::silent) {
        QTest::mouseMove(handle, from);
        QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, from);
        for (int i = 1; i <= steps; ++i)
            QTest::mouseMove(handle, from + (to - from) * i / steps);
        quiet(window);
        QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, to);
        return;
    }
    deliver(handle, from, Qt::NoButton, Qt::NoButton, QEvent::MouseMove);
    deliver(handle, from, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
    hush(window);
    for (int i = 1; i <= steps; ++i)
        deliver(handle, from + (to - from) * i / steps, Qt::LeftButton, Qt::NoButton,
                QEvent::MouseMove);
    deliver(handle, to, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
    hush(window);
    QCoreApplication::processEvents();
}

// A press and a release at `at`, with sound or silently as drag_and_drop().
void press_and_release(QWidget* window, QPoint at)
{
    if (!PlayByInput::silent) {
        quiet(window);
        testkit::click(window, at);
        return;
    }
    QWindow* handle = window->windowHandle();
    deliver(handle, at, Qt::NoButton, Qt::NoButton, QEvent::MouseMove);
    deliver(handle, at, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
    hush(window);
    deliver(handle, at, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
    hush(window);
    QCoreApplication::processEvents();
}

// Drags `thing` so that its middle ends at `to`, pressing where it shows; false if it is covered.
bool drag_middle_to(QWidget* window, const QWidget* thing, QPoint to)
{
    const QPoint from = thing ? testkit::grip(thing) : QPoint(-1, -1);
    if (from.x() < 0)
        return false;
    drag_and_drop(window, from, to);
    return true;
}

QPoint middle_over(QPoint corner, const QWidget* thing)
{
    return corner + QPoint(thing->width() / 2, thing->height() / 2);
}

// A move may meet a pointing hand or a passing animal that slid over the press point between the
// look and the press; such a move is refused, and tried again, as a child tries again.
constexpr int tries = 4;

// Presses `button` at a point where it shows. After the hub's task the pictures fly off across the
// screen and may pass over a button for a moment; the child waits until the button shows.
void press_where_it_shows(QPushButton* button)
{
    QPoint at = testkit::grip(button);
    for (int waited = 0; waited < 2000 && at.x() < 0; waited += 10) {
        QTest::qWait(10);
        at = testkit::grip(button);
    }
    if (at.x() >= 0)
        testkit::click(button->window(), at);
}

// Ticks the clock that `clock` names until `level` reports its win, or until the shell, which
// deletes a won level inside that report, has deleted it. The clock is stopped first, so that only
// these ticks move the celebration on.
template <class Level, class Clock>
bool tick_until_reported(Level* level, Clock clock, int limit)
{
    quiet(level); // the level and its player may go with the last tick
    testkit::let_every_sound_load();
    const QPointer<Level> alive = level;
    QSignalSpy reported(level, &Level::next_level);
    for (int i = 0; i < limit && alive && reported.isEmpty(); ++i) {
        QTimer* timer = clock();
        if (!timer)
            return false;
        timer->stop();
        testkit::tick(timer);
    }
    return !alive || !reported.isEmpty();
}

} // namespace

// Each due picture, the top one of the pile, dragged onto its grey silhouette.
bool PlayByInput::silent = false;

bool PlayByInput::win(Level_01* hub)
{
    while (!hub->LEVEL_END) {
        const int due = hub->CURRENT_OBJECT;
        const PicObject* silhouette = hub->vegetable_gray[hub->value_i[due]];
        for (int t = 0; t < tries && hub->CURRENT_OBJECT == due && !hub->LEVEL_END; ++t) {
            if (!drag_middle_to(hub, hub->vegetable[hub->value_i[due]],
                                silhouette->geometry().center()))
                return false;
        }
        if (hub->CURRENT_OBJECT == due && !hub->LEVEL_END)
            return false;
    }
    // The pictures fly off the screen, which takes them two seconds; by the time the child presses
    // a button they are gone, and so they are here.
    for (PicObject* picture : hub->vegetable) {
        if (!testkit::finish_glide(picture))
            return false;
    }
    return hub->kelvo != nullptr;
}

// The grandfather's eight wishes: each time the tool whose thought shows in his bubble.
bool PlayByInput::win(Level_02* shed)
{
    for (int clicks = 0; clicks < 8 * tries && !shed->timer_firework; ++clicks) {
        const QWidget* wished = nullptr;
        for (const PicObject* thought : shed->instruments_mysl) {
            if (thought && thought->isVisible())
                wished = shed->findChild<QWidget*>(thought->objectName().mid(5));
        }
        const QPoint at = wished ? testkit::grip(wished) : QPoint(-1, -1);
        if (at.x() < 0)
            return false;
        press_and_release(shed, at);
    }
    return shed->timer_firework != nullptr;
}

// The grandmother's dough: the basin onto the table, the six ingredients into it in the order she
// thinks of them, and the full basin into the mouth of the stove.
bool PlayByInput::win(Level_03* kitchen)
{
    const int W = kitchen->width();
    const int H = kitchen->height();
    const PicObject* table = kitchen->table;
    PicObject* basin = kitchen->tazik[0];
    const QPoint basin_over_table(table->x() + table->width() / 3,
                                  table->y() - table->height() / 4);
    while (kitchen->STATUS_LEVEL < 8 && !kitchen->timer_show_kolobok) {
        const int stage = kitchen->STATUS_LEVEL;
        for (int t = 0; t < tries && kitchen->STATUS_LEVEL == stage; ++t) {
            bool pressed = false;
            if (stage == 0) {
                pressed = drag_middle_to(kitchen, basin, middle_over(basin_over_table, basin));
            } else if (stage <= 6) {
                const PicObject* wished = kitchen->produkt[stage - 1];
                pressed = drag_middle_to(kitchen, wished, middle_over(basin->pos(), wished));
            } else {
                pressed = drag_middle_to(kitchen, kitchen->tazik[6], QPoint(W / 6, H / 2));
            }
            if (!pressed)
                return false;
            if (kitchen->timer_show_kolobok)
                return true;
        }
        if (kitchen->STATUS_LEVEL == stage)
            return false;
    }
    return kitchen->timer_show_kolobok != nullptr;
}

namespace {

// A point of the screen where a release of region k's pencil colours region k: the middle one of
// those the portrait's canvas holds, found on a grid of 4 px.
QPoint drop_point(const QRect& canvas, const std::function<bool(QPoint)>& in_zone)
{
    QList<QPoint> inside;
    for (int y = canvas.top(); y <= canvas.bottom(); y += 4) {
        for (int x = canvas.left(); x <= canvas.right(); x += 4) {
            if (in_zone(QPoint(x, y)))
                inside.append(QPoint(x, y));
        }
    }
    return inside.isEmpty() ? QPoint(-1, -1) : inside[inside.size() / 2];
}

} // namespace

// The granddaughter's portrait: each time the pencil she thinks of, onto its region.
bool PlayByInput::win(Level_04* portrait)
{
    while (portrait->STEP < 7) {
        const int step = portrait->STEP;
        const int k = portrait->value_m[step];
        const QPoint to = drop_point(portrait->holst->geometry(),
                                     [portrait, k](QPoint at) { return portrait->in_zone(k, at); });
        if (to.x() < 0)
            return false;
        for (int t = 0; t < tries && portrait->STEP == step; ++t) {
            if (!drag_middle_to(portrait, portrait->pens[k], to))
                return false;
        }
        if (portrait->STEP == step)
            return false;
    }
    return portrait->victory_timer != nullptr;
}

// The dog's picture: each of the nine pieces let go with its middle over the middle of its cell.
bool PlayByInput::win(Level_05* yard)
{
    for (int i = 0; i < 9; ++i) {
        const PicObject* piece = yard->pazl[i];
        for (int t = 0; t < tries && piece->pos() != yard->cell(i); ++t) {
            if (!drag_middle_to(yard, piece, middle_over(yard->cell(i), piece)))
                return false;
        }
        if (piece->pos() != yard->cell(i))
            return false;
    }
    return yard->timer_victory != nullptr;
}

// The cat's cards: card i and card i + 15 are a pair; each pair is turned up, and the pause before
// the two are compared is ticked away.
bool PlayByInput::win(Level_06* cards)
{
    for (int i = 0; i < 15; ++i) {
        for (int t = 0; t < tries && cards->card[i]; ++t) {
            for (int n : {i, i + 15}) {
                const QPoint at = testkit::grip(cards->inv_card[n]);
                if (at.x() >= 0)
                    testkit::click(cards, at);
            }
            quiet(cards); // the comparison's sound comes with the tick
            if (cards->timer_show->isActive())
                testkit::tick(cards->timer_show);
            if (silent)
                hush(cards);
        }
        if (cards->card[i])
            return false;
    }
    return cards->timer_victory->isActive();
}

// The mouse's path: every tile turned upright with the left button, a quarter turn a press.
bool PlayByInput::win(Level_07* path)
{
    for (int i = 1; i <= 16 && !path->timer_animation; ++i) {
        for (int t = 0; t < 4 * tries && path->position_pusle[i] != 0 && !path->timer_animation;
             ++t) {
            const QPoint at = testkit::grip(path->puzle[i]);
            if (at.x() < 0)
                return false;
            testkit::click(path, at);
        }
    }
    return path->timer_animation != nullptr;
}

bool PlayByInput::celebrate(Level_02* shed)
{
    return tick_until_reported(
        shed, [shed] { return shed->timer_firework; }, 1);
}

// The Kolobok fades in and then bounces round the screen, knocking at every wall. The knock starts
// again at every wall, tick after tick here, and each restart of a sound still playing from its
// stream holds the game for a second in Qt 6.4's Linux media back end: it is taken away first.
bool PlayByInput::celebrate(Level_03* kitchen)
{
    quiet(kitchen); // the fade ends by giving the player the knock
    for (int i = 0; i < 1000 && kitchen->timer_show_kolobok; ++i) {
        kitchen->timer_show_kolobok->stop();
        testkit::tick(kitchen->timer_show_kolobok);
    }
    if (!kitchen->timer_victory)
        return false;
    testkit::forget_sound(kitchen->sound);
    return tick_until_reported(
        kitchen, [kitchen] { return kitchen->timer_victory; }, 10000);
}

bool PlayByInput::celebrate(Level_04* portrait)
{
    return tick_until_reported(
        portrait, [portrait] { return portrait->victory_timer; }, 1);
}

bool PlayByInput::celebrate(Level_05* yard)
{
    return tick_until_reported(
        yard, [yard] { return yard->timer_victory; }, 10);
}

bool PlayByInput::celebrate(Level_06* cards)
{
    return tick_until_reported(
        cards, [cards] { return cards->timer_victory; }, 10);
}

bool PlayByInput::celebrate(Level_07* path)
{
    return tick_until_reported(
        path, [path] { return path->timer_animation; }, 10);
}

bool PlayByInput::celebrate(Level_01* hub)
{
    for (int i = 0; i < 10 && hub->timer_end && hub->button_end->isHidden(); ++i) {
        hub->timer_end->stop();
        testkit::tick(hub->timer_end);
    }
    return hub->button_end->isVisible();
}

namespace {

// Level `number`, opened with the hub's next button, won and celebrated, and the hub back on view.
template <class Level>
QString play_level(Level_01* hub, int number, const PlayByInput::Watch& watch)
{
    const QString which = QStringLiteral("level %1: ").arg(number);
    Level* level = nullptr;
    for (int attempt = 0; attempt < tries && !level; ++attempt) {
        press_where_it_shows(hub->button_next);
        level = testkit::find_top_level<Level>();
    }
    if (!level || !QTest::qWaitForWindowExposed(level))
        return which + QStringLiteral("the hub's next button opens no level");
    if (watch.level_open)
        watch.level_open(number, level);
    if (!PlayByInput::win(level))
        return which + QStringLiteral("the task is not won");
    if (!PlayByInput::celebrate(level))
        return which + QStringLiteral("the celebration reports no win");
    if (!hub->isVisible())
        return which + QStringLiteral("the hub is not back");
    if (watch.hub_after_win)
        watch.hub_after_win(number);
    return QString();
}

} // namespace

QString PlayByInput::play_game(MainWindow* shell, const Watch& watch)
{
    Level_01* hub = testkit::open_hub(shell);
    if (!hub)
        return QStringLiteral("the start button opens no hub");
    if (!win(hub))
        return QStringLiteral("the hub's task is not won");
    if (watch.hub_after_win)
        watch.hub_after_win(1);
    const std::array<QString (*)(Level_01*, int, const Watch&), 6> levels = {
        play_level<Level_02>, play_level<Level_03>, play_level<Level_04>,
        play_level<Level_05>, play_level<Level_06>, play_level<Level_07>,
    };
    for (int number = 2; number <= 7; ++number) {
        const QString stopped = levels[number - 2](hub, number, watch);
        if (!stopped.isEmpty())
            return stopped;
    }
    if (!celebrate(hub))
        return QStringLiteral("the happy end shows no end button");
    if (watch.end_screen)
        watch.end_screen();
    testkit::let_every_sound_load(); // the hub and its player go inside the press
    const QPointer<Level_01> ending = hub;
    for (int attempt = 0; attempt < tries && ending; ++attempt)
        press_where_it_shows(ending->button_end);
    if (testkit::find_top_level<Level_01>() || !shell->isVisible())
        return QStringLiteral("the end button does not bring back the start screen alone");
    return QString();
}
