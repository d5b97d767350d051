#ifndef ASSETGEN_INSTRUMENTS_H
#define ASSETGEN_INSTRUMENTS_H

#include "audio.h"
#include "score.h"

#include <QString>

#include <vector>

// Plays the instrument parts of a score with the General MIDI soundfont, offline and
// single-threaded (fluidsynth without an audio driver). Each instrument part comes out on its own,
// dry, so that the mix can give it its gain, fades and room; (*parts)[i] belongs to
// score.parts[i] and stays empty for synthesized voices.
struct Timing
{
    double rate = 44100; // frames per second
    double secondsPerBeat = 0.5;
    std::size_t frames = 0; // frames to render, including any ringing tail

    std::size_t frameAt(double beat) const;
};

bool renderInstruments(const Score& score, const Timing& timing, const QString& soundfont,
                       std::vector<Stereo>* parts, QString* error);

#endif
