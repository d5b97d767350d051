#ifndef SMOOTHSCALE_H
#define SMOOTHSCALE_H

#include <QImage>
#include <QRect>
#include <QSize>

#include <vector>

// Scales a picture smoothly, as a painter with smooth transforms does, one part at a time: an
// animation that changes a few parts of a large picture from frame to frame keeps its picture at
// the shown size by scaling again only the parts the change reaches, and is then painted as it is,
// without being scaled again on every paint.
class SmoothScaler
{
public:
    SmoothScaler() = default;
    SmoothScaler(QSize from, QSize to);

    QSize from() const { return source; }
    QSize to() const { return target; }

    // The part of the scaled picture that a change of `changed` (a part of the picture scaled)
    // reaches.
    QRect reach(const QRect& changed) const;
    // Scales `part` of `to` (of the scaled size) from `from` (of the size scaled), both
    // premultiplied ARGB32.
    void scale(const QImage& from, QImage& to, const QRect& part) const;

private:
    // For each column (row) scaled: the two neighbouring columns (rows) of the picture it lies
    // between.
    struct Taps
    {
        std::vector<int> first;
        std::vector<int> second;
    };
    static Taps taps(int from, int to);
    static int first_reached(const Taps& t, int changed_first);
    static int last_reached(const Taps& t, int changed_last);

    QSize source;
    QSize target;
    Taps columns;
    Taps rows;
};

#endif // SMOOTHSCALE_H
