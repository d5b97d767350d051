#ifndef ASSETGEN_MIXDOWN_H
#define ASSETGEN_MIXDOWN_H

#include "audio.h"
#include "score.h"

#include <QString>

// Plays a whole score into exactly `frames` frames of stereo at `rate`: every part at its gain
// and fades, all in one room. A looping score is stretched to fill the frames exactly, and what
// rings past its end is laid over its start, so the loop has no seam. The level is not yet
// normalised.
bool mixScore(const Score& score, double rate, std::size_t frames, const QString& soundfont,
              Stereo* mix, QString* error);

#endif
