#ifndef ASSETGEN_GIFWRITER_H
#define ASSETGEN_GIFWRITER_H

#include <QImage>
#include <QList>
#include <QString>

// Frame delays in centiseconds that add up to totalCs, the remainder spread evenly.
QList<int> spreadDelays(int totalCs, int frames);

// Writes an animated GIF with one palette for the whole animation (so colours never flicker
// between frames), 1-bit transparency where a frame is more than half transparent, and the
// NETSCAPE loop count `repeat` (0 = endless).
bool writeGif(const QString& fileName, const QList<QImage>& frames, const QList<int>& delaysCs,
              int repeat, QString* error);

#endif
