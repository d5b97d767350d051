#ifndef PICOBJECT_H
#define PICOBJECT_H

#include "spritepicture.h"

#include <QImage>
#include <QLabel>
#include <QList>
#include <QPixmap>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class QMouseEvent;
class QMovie;
class QPaintEvent;
class QTimer;
class StoredAnimation;

// The sprite behind every picture of the game: a label that shows a still picture or a GIF
// animation from a resource path, stretched over its own rectangle. It can be resized, rotated
// and faded, glides to a target on its own timer, and reports presses on itself as clicked().
class PicObject : public QLabel
{
    Q_OBJECT

public:
    // While one of these lives, a sprite given a still picture reads the file later, together with
    // the others given theirs meanwhile, side by side on several cores: all of them as soon as one
    // is needed as it is (turned, faded or painted), and at the latest when the last of these
    // ends. A screen built inside one opens sooner and is complete, picture for picture the same,
    // when it ends. Outside one, a sprite reads its picture at once.
    class ReadingTogether
    {
    public:
        ReadingTogether();
        ~ReadingTogether();
        ReadingTogether(const ReadingTogether&) = delete;
        ReadingTogether& operator=(const ReadingTogether&) = delete;

        // Work of the GUI thread on `object` that reads a picture of its own (a style sheet's
        // picture, read when the style sheet is set): while sprites read together, it is done
        // when their pictures are read, while the helpers read them; otherwise at once. Work for
        // an object deleted by then is dropped.
        static void meanwhile(QObject* object, std::function<void()> work);
    };

    // Whether an animation of `frames` frames shown at `size` keeps its frames after its first
    // pass: each later pass then shows the kept frames instead of decoding and scaling every frame
    // again. It does when all of them at that size take no more than 26 MiB; larger ones (the
    // full-screen confetti, the fireworks, the end screen) would cost far more memory than the
    // decoding costs time. Those of more than 8 MiB play from the sprite's store instead (see
    // plays_from_store).
    static bool keeps_frames(int frames, QSize size);

    // Whether an animation of `frames` frames of the size `own` shown at `shown` plays from the
    // sprite's compact store of its frames (see AnimationStore): when it is too large to keep its
    // frames as pictures, unless it is shown smaller than its file both ways (its player then
    // decodes each frame at the shown size, which costs less than at its file's); and when its
    // frames would be kept but take more than 8 MiB (the dancing cat of level 6 and the mouse of
    // level 7's win), which the store holds in a fraction of that.
    static bool plays_from_store(int frames, QSize own, QSize shown);

    explicit PicObject(QWidget* parent);
    PicObject(QString path, QWidget* parent);
    PicObject(QString path, int w, int h, QWidget* parent);
    ~PicObject() override;

    void load(QString path);            // shows the picture or animation at `path` instead
    void resize_object(int w, int h);   // shows the picture fitted to w x h
    void animation_start(int w, int h); // plays the animation at w x h
    void animation_stop();              // stops it where it is
    void rotate_object(int angle);      // shows the picture turned by `angle` degrees
    void opacity(int opacity);          // shows the picture faded: 0 clear to 255 opaque

    // Glides: the start point is passed by the caller; nothing moves before the first tick.
    void move_to_x(int x, int x1, int y, int speed);
    void move_to_x(int x, int x1, int y, int speed, int p);
    void move_to_y(int x, int y, int y1, int speed);
    void move_to_y(int x, int y, int y1, int speed, int p);
    void move_to_xy(int x, int x1, int y, int y1, int speed);
    void move_to_xy(int x, int x1, int y, int y1, int speed, int p);

    // Stops a running glide where it is, without emitting move_end(): for a picture that is
    // picked up again while it is still gliding.
    void stop_move();

    SpritePicture pixmap;         // the picture as it was given, before any fitting
    QPixmap pixmap1;              // the picture fitted to the sprite, as the label shows it
    QTimer* timer_move = nullptr; // the clock of the glides, one step a tick
    QMovie* movie = nullptr;      // the animation, while one is given

signals:
    void move_end();                  // a glide has reached its target
    void changing_xy();               // a step of a glide has moved the sprite
    void changing_opacity_signal();   // opacity() was asked for, before the fade shows
    void changig_angle();             // (sic) rotate_object() has shown the turned picture
    void clicked(QMouseEvent* event); // a press on the sprite

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private slots:
    void end_move_object(); // stops the glide that reached its target

private:
    void move_to_x_temp();  // one step of a glide along x
    void move_to_y_temp();  // one step of a glide along y
    void move_to_xy_temp(); // one step of a glide along a line
    void step_straight(int& value, int target);

    void fit_picture(const QPixmap& picture);
    void fit_picture(const QPixmap& picture, QSize size);
    const QImage& file_picture();

    void read_picture();
    void show_fitted(int w, int h);
    void settle_picture();
    void receive_picture(QPixmap picture);
    static void read_awaited_pictures();

    void play_from_store(bool from_store);
    void repaint_changed(const QRegion& changed);

    QString path_to_image; // the picture or animation given
    QString decoded_path;  // the path that `decoded` was read from
    QImage decoded;        // the picture file of path_to_image, as opacity() fades it
    bool awaited = false;  // the picture of path_to_image is still to be read, with others
    std::optional<QSize> fit_awaited;  // the size to show it fitted into once it has been read
    StoredAnimation* stored = nullptr; // the animation as played from the sprite's store, if so
    int TEMP_X = 0;                    // the glide: where the sprite is (with TEMP_Y)
    int TEMP_X1 = 0;                   // where it goes (with TEMP_Y1)
    int TEMP_Y = 0;
    int TEMP_Y1 = 0;
    int TEMP_P = 0;   // the step in pixels, signed along a line
    float TEMP_K = 0; // a line glide: y = TEMP_K * x + TEMP_B
    float TEMP_B = 0;
};

#endif // PICOBJECT_H
