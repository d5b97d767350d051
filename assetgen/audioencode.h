#ifndef ASSETGEN_AUDIOENCODE_H
#define ASSETGEN_AUDIOENCODE_H

#include "audio.h"

#include <QString>

// The two file formats of the game's sounds. Samples are in [-1, 1]; a mono file takes the left
// channel only.

// RIFF WAVE, 16-bit PCM, with a light dither of fixed seed.
bool writeWav(const QString& fileName, const Stereo& audio, int channels, int rate, QString* error);

// MPEG-1 Layer III through LAME: constant bit rate `kbps`, or variable when kbps is 0. The first
// frame carries the LAME info tag (encoder delay and padding), so decoders play exactly the
// frames given, which keeps short sounds short and a loop gapless.
bool writeMp3(const QString& fileName, const Stereo& audio, int channels, int rate, int kbps,
              QString* error);

#endif
