#include "chainheave.h"

#include "levelkit.h"
#include "picobject.h"

#include <QWidget>

#include <cmath>

namespace {

// Shifts what `sprite` paints by (dx, dy) inside its own rectangle, which stays where it is: a
// sprite draws its picture over its contents rectangle, here moved by margins that add up to none.
// The picture keeps its size, so nothing is drawn anew at another size.
void paint_shifted(QWidget* sprite, int dx, int dy)
{
    sprite->setContentsMargins(dx, dy, -dx, -dy);
}

constexpr double pi = 3.14159265358979323846;

int rounded(double value)
{
    return static_cast<int>(std::lround(value));
}

} // namespace

ChainHeave::ChainHeave(QWidget* hub, int w, int h)
    : QObject(hub)
    , hub(hub)
    , W(w)
    , H(h)
{
    ticks.setInterval(step_ms);
    connect(&ticks, &QTimer::timeout, this, &ChainHeave::step);
}

void ChainHeave::heave(const QList<PicObject*>& chain)
{
    start(chain, false);
}

void ChainHeave::pull_out(const QList<PicObject*>& chain, const QString& picture)
{
    start(chain, true);
    PicObject* vegetable = figures.value(0);
    if (!vegetable || rising)
        return;
    rising = levelkit::make_sprite(hub, picture, vegetable->size());
    rising->move(vegetable->pos());
    if (PicObject* first_puller = figures.value(1))
        rising->stackUnder(first_puller); // the grandfather still holds it from in front
    rising->show();
    vegetable->opacity(0); // it stays where it stood, unseen, until the end screen
    rise_from = vegetable->y();
    rise_to = H - vegetable->height() - H / 20; // all of it above the ground, with room beneath
    // It leaves with the vegetable it stands in for.
    connect(vegetable, &QObject::destroyed, rising, [this] { delete rising; });
}

QTimer* ChainHeave::clock()
{
    return &ticks;
}

PicObject* ChainHeave::coming_out() const
{
    return rising;
}

void ChainHeave::start(const QList<PicObject*>& chain, bool last)
{
    figures.clear();
    for (PicObject* figure : chain)
        figures.append(figure);
    out = last;
    done = 0;
    ticks.start();
}

// The pullers lean back by up to W/160 and the vegetable budges up by up to H/216, both along a
// half sine: out and back within the heave. At the last heave the vegetable rises fast and slows
// as it comes out, and the pullers lean back with it and stay so.
void ChainHeave::step()
{
    ++done;
    const int steps = out ? pull_out_steps : heave_steps;
    const double t = double(done) / steps;
    const double swing = out ? 1.0 - (1.0 - t) * (1.0 - t) : std::sin(pi * t);
    const int lean = rounded(W / 160 * swing);
    for (int i = 1; i < figures.size(); ++i) {
        if (figures[i])
            paint_shifted(figures[i], lean, 0);
    }
    if (figures.value(0) && !out)
        paint_shifted(figures[0], 0, -rounded(H / 216 * swing));
    if (rising)
        rising->move(rising->x(), rise_from + rounded((rise_to - rise_from) * swing));
    if (done >= steps)
        ticks.stop();
}
