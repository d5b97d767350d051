#ifndef ASSETGEN_SYNTHVOICES_H
#define ASSETGEN_SYNTHVOICES_H

#include "audio.h"

#include <QString>

#include <cstdint>

// The voices that no instrument of the soundfont can make, synthesized here. A score plays them
// like instruments: every note gives a start, a length, a pitch, a velocity and a pan, and each
// voice reads them in its own way:
//   knock    a soft, round wooden "tok"; the pitch is the wood's main resonance
//   whoosh   air rushing past; the pitch is the centre of the rush, the sound flies from the
//            middle towards the note's pan
//   launch   a firework climbing with a soft whistle, rising an octave and a half from the pitch
//   pop      a soft, low firework burst (a puff, not a bang); the pitch is its thump
//   crackle  a shower of tiny ticks over the note's length that thins out; the pitch sets their
//            brightness
//   sparkle  tiny bell pings over the note's length, on the major pentatonic of the pitch
//   bark     a small, happy dog's "woof"; the pitch is the voice's
// Whatever varies from note to note (the ticks of a crackle, a bark's roughness) comes from the
// note's seed, so a score always sounds the same.

struct VoiceNote
{
    double start = 0;    // seconds from the start of the sound
    double length = 0.1; // sounding length in seconds
    double frequency = 440;
    double level = 1; // 0..1, from the velocity
    double pan = 0;   // -1..1
    std::uint64_t seed = 0;
};

bool hasSynthVoice(const QString& name);

// Adds one note of the named voice to out (sample rate `rate`); what would fall past the end of
// out is dropped.
void playSynthVoice(const QString& name, const VoiceNote& note, double rate, Stereo* out);

#endif
