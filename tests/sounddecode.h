#ifndef SOUNDDECODE_H
#define SOUNDDECODE_H

#include "audio.h"
#include "audioprobe.h"

#include <QByteArray>

// A sound file's samples as a player hears them: 16-bit WAV read as it stands, MP3 decoded with
// the encoder's delay and padding cut away (the LAME info tag says how much), as a gapless
// player does. A mono file fills the left channel only.
struct DecodedSound
{
    AudioFacts facts;
    Stereo audio;
};

DecodedSound decodeSound(const QByteArray& bytes, bool wav);

#endif
