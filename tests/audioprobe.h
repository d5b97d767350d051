#ifndef AUDIOPROBE_H
#define AUDIOPROBE_H

#include <QByteArray>
#include <QString>

// What a sound file says about itself, read straight from its bytes.
struct AudioFacts
{
    bool valid = false;
    QString problem;
    int sampleRate = 0;
    int channels = 0;
    double seconds = 0;
    int bitsPerSample = 0; // WAV only
    int kbps = 0;          // MP3: the bit rate of every audio frame, 0 when it varies
    int audioStart = 0;    // byte where the samples (WAV) or the first audio frame (MP3) begin
    int audioBytes = 0;    // WAV: bytes of samples; MP3: bytes of audio frames
    int encoderDelay = 0;  // MP3: silent samples the encoder put before the sound
    int padding = 0;       // MP3: silent samples the encoder put after it
};

AudioFacts probeWav(const QByteArray& bytes);
// MPEG-1 Layer III; the encoder delay and padding recorded in a LAME info frame are not counted.
AudioFacts probeMp3(const QByteArray& bytes);

#endif
