#include "spritepicture.h"

#include <utility>

bool is_animation_path(const QString& path)
{
    return path.endsWith(QLatin1String("gif"), Qt::CaseSensitive);
}

// An animation's picture (its first frame) is read only when it is asked for: the label shows the
// animation's own frames, so most animations never need it.
SpritePicture::SpritePicture(QString path)
    : path(std::move(path))
{
    if (!is_animation_path(this->path))
        held.load(this->path);
}

SpritePicture& SpritePicture::operator=(const QPixmap& picture)
{
    path.clear();
    held = picture;
    return *this;
}

QPixmap SpritePicture::picture() const
{
    if (!held.isNull() || path.isEmpty())
        return held;
    return QPixmap(path);
}

QImage SpritePicture::toImage() const
{
    return picture().toImage();
}

QSize SpritePicture::size() const
{
    return picture().size();
}

bool SpritePicture::isNull() const
{
    return picture().isNull();
}

void SpritePicture::hold(QString file, QPixmap picture)
{
    path = std::move(file);
    held = std::move(picture);
}

void SpritePicture::let_go()
{
    if (!path.isEmpty())
        held = QPixmap();
}
