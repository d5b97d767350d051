#include "levelkit.h"

#include "picobject.h"
#include "sound.h"
#include "windowstore.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>

#include <cstdlib>
#include <ctime>
#include <utility>

namespace levelkit {

const QString right_sound = QStringLiteral("qrc:/resource/sound/yes.mp3");
const QString wrong_sound = QStringLiteral("qrc:/resource/sound/nea.wav");

QSize size_of(ScreenPart part, int w, int h)
{
    return QSize(w / part.across, h / part.down);
}

QString title()
{
    return QStringLiteral("Pull Together");
}

void init_level_window(QMainWindow* level)
{
    level->setWindowTitle(title());
    fill_primary_screen(level);
    std::srand(static_cast<unsigned>(std::time(nullptr)));
}

void fill_primary_screen(QWidget* window)
{
    window->setGeometry(QGuiApplication::primaryScreen()->geometry());
}

QString border_image(const QString& picture)
{
    return QStringLiteral("border-image: url(") + picture + QStringLiteral(");");
}

namespace {

// A background label that lets the style draw its style sheet's picture once for each size it
// takes, and on every repaint only copies the part that is repainted from that drawing. Drawn by
// the style on every repaint, the picture would be scaled anew for each sprite that moves over it,
// many times a second. The drawing is made once the label is repainted again and again, the sign
// that something moves in front of it (a sprite over a part of it, or an animation over the whole
// window at every frame): a screen on which nothing moves (the start screen) keeps no copy of its
// picture, nor does a hidden screen. The style sheet stays, so the label reads and looks as
// before, pixel for pixel: the drawing is the style's own.
class Background : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    bool event(QEvent* event) override
    {
        const bool handled = QLabel::event(event);
        // Polishing with the style sheet sets the label up to have its background drawn for it on
        // every repaint; it paints every pixel itself instead.
        if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange) {
            setAttribute(Qt::WA_OpaquePaintEvent);
            forget_drawing();
        }
        if (event->type() == QEvent::Resize)
            repaints = 0;
        return handled;
    }

    void paintEvent(QPaintEvent* event) override
    {
        const qreal ratio = devicePixelRatio();
        const bool drawn = drawing.size() == size() * ratio;
        QPainter painter(this);
        if (!drawn && !repainted_again_and_again()) {
            draw_with_style(painter); // as a screen shows itself
            return;
        }
        if (!drawn)
            make_drawing();
        // Rectangle by rectangle: a copy clipped to a region of several rectangles (a sprite here,
        // another there) takes the slow path of blending clipped pixel runs across the whole
        // bounding rectangle, while a copy clipped to one rectangle is a plain copy of its rows.
        for (const QRect& part : event->region()) {
            painter.setClipRect(part);
            painter.drawPixmap(
                part, drawing,
                QRectF(QPointF(part.topLeft()) * ratio, QSizeF(part.size()) * ratio));
        }
    }

    // The label is hidden only with its window: the start screen under the hub and the levels, the
    // hub under a level, a level left for the hub. The style keeps the style sheet's picture at the
    // file's size for as long as it has the style sheet, the largest thing a screen holds; a hidden
    // screen lets go of it and takes the very same text back when it is shown again, at the cost of
    // reading the picture once more before its first paint.
    void hideEvent(QHideEvent* event) override
    {
        forget_drawing(); // drawn again once the label is back and something moves over it
        if (!styleSheet().isEmpty()) {
            hidden_style_sheet = styleSheet();
            setStyleSheet(QString());
        }
        QLabel::hideEvent(event);
    }

    void showEvent(QShowEvent* event) override
    {
        // Unless a style sheet was given while hidden: that one holds.
        if (styleSheet().isEmpty() && !hidden_style_sheet.isEmpty())
            setStyleSheet(hidden_style_sheet);
        hidden_style_sheet.clear();
        QLabel::showEvent(event);
    }

private:
    // A screen shows itself, or comes back from under another one, with a few repaints at once;
    // one repainted more often than that within a second has something in front that keeps moving.
    static constexpr int repaints_drawn = 5;
    static constexpr qint64 repaints_ms = 1000;

    bool repainted_again_and_again()
    {
        if (repaints == 0 || burst.elapsed() > repaints_ms) {
            burst.start();
            repaints = 0;
        }
        return ++repaints >= repaints_drawn;
    }

    void forget_drawing()
    {
        drawing = QPixmap();
        repaints = 0;
    }

    void draw_with_style(QPainter& painter)
    {
        QStyleOption option;
        option.initFrom(this);
        style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    }

    void make_drawing()
    {
        const qreal ratio = devicePixelRatio();
        drawing = QPixmap(size() * ratio);
        drawing.setDevicePixelRatio(ratio);
        drawing.fill(palette().color(QPalette::Window));
        QPainter painter(&drawing);
        draw_with_style(painter);
    }

    QPixmap drawing;  // the style's drawing at the label's size, or null
    QString hidden_style_sheet; // the style sheet let go of while hidden, or empty
    int repaints = 0; // repaints without a drawing since `burst` began
    QElapsedTimer burst;
};

// A picture button that lets the style draw its style sheet's picture once for each size and look
// (pressed, focused, under the pointer, its text and icon if it has any), and copies that drawing
// on every repaint: drawn by the style, the picture is scaled anew whenever a sprite moves over the
// button. It looks and behaves as a plain button with the same style sheet.
class PictureButton : public QPushButton
{
public:
    using QPushButton::QPushButton;

protected:
    bool event(QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Polish:
        case QEvent::StyleChange:
        case QEvent::PaletteChange:
        case QEvent::FontChange:
        case QEvent::Resize: drawings.clear(); break;
        default: break;
        }
        return QPushButton::event(event);
    }

    void paintEvent(QPaintEvent*) override
    {
        QStyleOptionButton option;
        initStyleOption(&option);
        QPainter painter(this);
        painter.drawPixmap(0, 0, drawing_for(option));
    }

private:
    const QPixmap& drawing_for(const QStyleOptionButton& option)
    {
        const QString look = QString::number(int(option.state)) + QLatin1Char(' ')
                             + QString::number(int(option.features)) + QLatin1Char(' ')
                             + QString::number(option.icon.cacheKey()) + QLatin1Char(' ')
                             + option.text;
        auto found = drawings.find(look);
        if (found != drawings.end())
            return found.value();
        const qreal ratio = devicePixelRatio();
        QPixmap drawing(size() * ratio);
        drawing.setDevicePixelRatio(ratio);
        drawing.fill(Qt::transparent);
        QPainter painter(&drawing);
        style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
        painter.end();
        return drawings.insert(look, drawing).value();
    }

    QHash<QString, QPixmap> drawings; // the style's drawing at the button's size, for each look
};

} // namespace

QLabel* make_background(QMainWindow* window, const QString& picture)
{
    auto* background = new Background(window);
    // Setting the style sheet reads the picture, the largest of a screen: while a screen's sprites
    // read theirs side by side, this one is read beside them.
    PicObject::ReadingTogether::meanwhile(background, [background, picture] {
        windowstore::make_room_for(picture);
        background->setStyleSheet(border_image(picture));
    });
    window->setCentralWidget(background);
    background->show();
    return background;
}

void set_game_cursor(QWidget* window)
{
    window->setCursor(QCursor(QPixmap(QStringLiteral(":/resource/logo/cursor1.png")), 0, 0));
}

QPushButton* make_picture_button(QWidget* parent, const QString& picture, const QRect& geometry)
{
    auto* button = new PictureButton(parent);
    button->setStyleSheet(border_image(picture));
    button->move(geometry.topLeft());
    button->resize(geometry.size());
    return button;
}

QPushButton* make_back_button(QWidget* level, int w, int h)
{
    QPushButton* button = make_picture_button(level, QStringLiteral(":/resource/lev_01/return.png"),
                                              back_button_place(w, h));
    button->show();
    return button;
}

QRect back_button_place(int w, int h)
{
    return QRect(w / 30, h / 20, w / 20, h / 10);
}

void set_sound_off(bool off)
{
    Sound::set_all_off(off);
}

bool sound_off()
{
    return Sound::all_off();
}

PicObject* make_sprite(QWidget* parent, const QString& picture, QSize size)
{
    auto* sprite = new PicObject(picture, parent);
    sprite->resize_object(size.width(), size.height());
    return sprite;
}

PicObject* make_animation(QWidget* parent, const QString& picture, QSize size)
{
    auto* animation = new PicObject(picture, parent);
    animation->animation_start(size.width(), size.height());
    return animation;
}

PicObject* make_hand(QWidget* level, int w, int h)
{
    return make_hand(level, QSize(w / 25, h / 12));
}

PicObject* make_hand(QWidget* level, QSize size)
{
    PicObject* hand = make_sprite(level, QStringLiteral(":/resource/lev_01/ruka.png"), size);
    hand->setAttribute(Qt::WA_TransparentForMouseEvents);
    hand->show();
    return hand;
}

void centre_on(QWidget* sprite, QPointF pointer)
{
    sprite->move(corner_centred_on(sprite, pointer));
}

QPoint corner_centred_on(const QWidget* sprite, QPointF pointer)
{
    return QPoint(static_cast<int>(pointer.x() - sprite->width() / 2),
                  static_cast<int>(pointer.y() - sprite->height() / 2));
}

void land_on_arrival(PicObject* sprite, std::function<QPoint()> place)
{
    QObject::connect(sprite, &PicObject::move_end, sprite,
                     [sprite, place = std::move(place)] { sprite->move(place()); });
}

int rnd(int a, int b)
{
    return a + std::rand() % (b - a + 1);
}

} // namespace levelkit
