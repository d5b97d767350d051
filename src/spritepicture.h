#ifndef SPRITEPICTURE_H
#define SPRITEPICTURE_H

#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

// Every animation of the game is named in lower case; a name ending in upper-case "GIF" is
// shown as a still picture (its first frame).
bool is_animation_path(const QString& path);

// The picture a sprite was given, as its file holds it. A sprite needs it only to draw itself at a
// new size or angle, and keeps the drawing it made: so once it has drawn one, it lets go of the
// file's picture, which is read again whenever it is asked for (through Qt's pixmap cache, where a
// picture read a moment ago is still found). A screen of sprites then holds each picture only at
// the size it is shown at, not also at the size it was drawn at. A picture that is not in a file
// (a faded one) is kept.
class SpritePicture
{
public:
    SpritePicture() = default;
    explicit SpritePicture(QString path);
    SpritePicture& operator=(const QPixmap& picture);

    QPixmap picture() const;
    QImage toImage() const;
    QSize size() const;
    bool isNull() const;

    // Holds `picture`, already read from `file`, as if it had been read here.
    void hold(QString file, QPixmap picture);
    // Drops the decoded picture when it can be read again from its file.
    void let_go();

private:
    QString path; // the file, or empty for a picture given as it is
    QPixmap held; // the decoded picture while it is held, or the picture given
};

#endif // SPRITEPICTURE_H
