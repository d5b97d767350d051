#ifndef CHAINHEAVE_H
#define CHAINHEAVE_H

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class PicObject;
class QWidget;

// The happy end's pull: the whole chain of the tale heaves at the giant vegetable, and at the last
// heave the vegetable comes out of the ground. The figures stay where they stand and keep their
// size; only what they paint moves, inside their own rectangles. The vegetable's leaves fill the
// top of its rectangle, so it cannot rise inside it: a sprite of the same picture rises in its
// stead, from where it stands, while the vegetable itself paints nothing more, and goes with it.
class ChainHeave : public QObject
{
public:
    // For the hub `hub`, on a screen of width w and height h.
    ChainHeave(QWidget* hub, int w, int h);

    // One heave of `chain`: the giant vegetable first, then the figures that pull at it. They lean
    // back and stand again, and the vegetable budges, within a little more than half a second.
    void heave(const QList<PicObject*>& chain);

    // The last heave: the pullers lean back and stay so, while the vegetable, whose picture is
    // `picture`, comes out of the ground and stands on it.
    void pull_out(const QList<PicObject*>& chain, const QString& picture);

    // The clock of the motion: it runs only while something moves.
    QTimer* clock();
    // The vegetable coming out; null before the last heave and once the vegetable is gone.
    PicObject* coming_out() const;

    static constexpr int step_ms = 60;
    static constexpr int heave_steps = 9;
    static constexpr int pull_out_steps = 8;

private:
    void start(const QList<PicObject*>& chain, bool out);
    void step();

    QWidget* hub;
    int W;
    int H;
    QTimer ticks;
    QList<QPointer<PicObject>> figures; // the vegetable first
    QPointer<PicObject> rising;
    int rise_from = 0; // the top of the rising vegetable, from where the vegetable stands...
    int rise_to = 0;   // ...to where its root is out of the ground
    int done = 0;      // steps of the motion so far
    bool out = false;  // the last heave
};

#endif // CHAINHEAVE_H
