#ifndef ASSETGEN_LOUDNESS_H
#define ASSETGEN_LOUDNESS_H

#include "audio.h"

// How loud a sound is to a listener in front of two speakers. A mono sound is given to both
// speakers, so it is measured as two equal channels: that is how the game plays it.
//
// Loudness follows the usual broadcast measure: each channel is weighted the way the ear is (a
// high shelf of +4 dB above 1.5 kHz, the rumble below 40 Hz cut away), its power taken in blocks
// of 400 ms that overlap by three quarters, and only the blocks that sound count: blocks below
// -70 dB and blocks more than 10 dB under the sound's own average are left out, so that the
// silence after a short chime or between two barks does not make it seem softer. A sound shorter
// than a block is one block.
struct Loudness
{
    double loudness = -200;   // weighted and gated, dB of a full-scale sine's weighted power
    double rms = -200;        // plain RMS of the same sounding blocks, dB of full scale
    double samplePeak = -200; // loudest sample, dB of full scale
    double truePeak = -200;   // loudest point of the wave between the samples too (4x oversampled)
};

// `channels` is 1 when only the left channel is in use.
Loudness measureLoudness(const Stereo& audio, int channels, double rate);

// The loudest point between samples, in dB of full scale, by 4x windowed-sinc oversampling.
double truePeakDb(const std::vector<float>& samples);

#endif
