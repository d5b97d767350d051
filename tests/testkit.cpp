#include "testkit.h"

#include "level_01.h"
#include "mainwindow.h"
#include "picobject.h"

#include <QDeadlineTimer>
#include <QMainWindow>
#include <QMediaPlayer>
#include <QMetaObject>
#include <QPointF>
#include <QPointingDevice>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>
#include <QUrl>
#include <QWidget>
#include <QWindow>

#include <algorithm>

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

void let_sound_load(QMediaPlayer* player)
{
    const QDeadlineTimer limit(2000);
    while (player->mediaStatus() == QMediaPlayer::LoadingMedia && !limit.hasExpired())
        QTest::qWait(5);
}

void forget_sound(QMediaPlayer* player)
{
    let_sound_load(player);
    player->setSource(QUrl());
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

} // namespace testkit
