#ifndef GIFPROBE_H
#define GIFPROBE_H

#include <QByteArray>
#include <QList>

// The delay of every frame of a GIF in milliseconds, as its graphic control blocks store it
// (a frame without one counts 0). Empty for bytes that are not a well-formed GIF.
QList<int> gifFrameDelaysMs(const QByteArray& gif);

#endif
