#include "smoothscale.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

SmoothScaler::SmoothScaler(QSize from, QSize to)
    : source(from)
    , target(to)
    , columns(taps(from.width(), to.width()))
    , rows(taps(from.height(), to.height()))
{
}

// Each pixel scaled samples the picture at its centre: (x + 0.5) * from / to - 0.5 in the
// picture's pixels, between the two pixels around it, the edges held at the picture's edge.
SmoothScaler::Taps SmoothScaler::taps(int from, int to)
{
    Taps t;
    if (from <= 0 || to <= 0)
        return t;
    t.first.resize(size_t(to));
    t.second.resize(size_t(to));
    const double step = double(from) / to;
    for (int i = 0; i < to; ++i) {
        const double at = (i + 0.5) * step - 0.5;
        const int first = int(std::floor(at));
        t.first[size_t(i)] = std::clamp(first, 0, from - 1);
        t.second[size_t(i)] = std::clamp(first + 1, 0, from - 1);
    }
    return t;
}

// The taps grow with the pixel scaled: the first pixel scaled that samples `changed_first` or
// beyond, and the last that samples `changed_last` or before.
int SmoothScaler::first_reached(const Taps& t, int changed_first)
{
    return int(std::lower_bound(t.second.begin(), t.second.end(), changed_first) - t.second.begin());
}

int SmoothScaler::last_reached(const Taps& t, int changed_last)
{
    return int(std::upper_bound(t.first.begin(), t.first.end(), changed_last) - t.first.begin()) - 1;
}

// A pixel further each way: what a change reaches in the picture as the reader scales it, which
// samples a little apart from a painter and, when it makes a picture smaller, averages more pixels.
QRect SmoothScaler::reach(const QRect& changed) const
{
    const QRect in = changed.adjusted(-1, -1, 1, 1) & QRect(QPoint(0, 0), source);
    if (in.isEmpty() || target.isEmpty())
        return QRect();
    const int left = first_reached(columns, in.left());
    const int right = last_reached(columns, in.right());
    const int top = first_reached(rows, in.top());
    const int bottom = last_reached(rows, in.bottom());
    return QRect(QPoint(left, top), QPoint(right, bottom)) & QRect(QPoint(0, 0), target);
}

// By a painter clipped to the part: it computes only the pixels inside.
void SmoothScaler::scale(const QImage& from, QImage& to, const QRect& part) const
{
    const QRect area = part & QRect(QPoint(0, 0), target);
    if (area.isEmpty() || from.size() != source || to.size() != target)
        return;
    QPainter painter(&to);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipRect(area);
    painter.drawImage(QRect(QPoint(0, 0), target), from);
}
