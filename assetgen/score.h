#ifndef ASSETGEN_SCORE_H
#define ASSETGEN_SCORE_H

#include <QList>
#include <QString>

// A sound's score, read from art/sound/<name>.score (the format is explained in
// art/sound/README.md). Times are in beats; the renderer turns them into samples.

// One sounding note (a chord is several notes with the same start).
struct ScoreNote
{
    double beat = 0;   // start, in beats from the beginning of the sound
    double beats = 1;  // written length, in beats (ties already added up)
    double gate = 1;   // the share of the written length that sounds (1, or 0.5 for staccato)
    int key = 60;      // MIDI key: c4 = 60; for drums the kit's key
    int velocity = 90; // 1..127
    double pan = 0;    // -1 (left) .. 1 (right)
};

// One voice of the score: an instrument of the soundfont, or a voice synthesized in code.
struct ScorePart
{
    QString name;
    int program = -1;    // General MIDI program 0..127 of an instrument; -1 for a synthesized voice
    int bank = 0;        // soundfont bank; 128 is the drum kit
    QString voice;       // name of the synthesized voice (see synthvoices.h); empty for instruments
    double gainDb = 0;   // level of the whole part
    double reverb = 0.2; // how much of the part goes to the room, 0..1
    double gate = 0.92;  // share of every note's length that sounds before its release
    bool pedal = false;  // an instrument's sustain pedal is held down: every note rings out
    double fadeIn = 0;   // seconds from the start of the sound
    double fadeOut = 0;  // seconds before the end of the sound
    double endBeat = 0;  // where the part's last bar ends
    QList<ScoreNote> notes;

    bool isInstrument() const { return program >= 0; }
};

struct Score
{
    double tempo = 120;       // beats per minute
    int meter = 0;            // beats per bar, 0 when bar lines are not checked
    bool loop = false;        // the sound repeats endlessly: its end must lead into its start
    double loudnessDb = 0;    // dB from the loudness that every sound of the game shares (<= 0)
    double roomSeconds = 1.2; // reverberation time of the room that every part plays in
    double fadeOut = 0.02;    // seconds of the master fade at the end (not for loops)
    QList<ScorePart> parts;

    double lengthBeats() const;
    bool usesInstruments() const;
};

// Reads a score; returns false with "line N: reason" in *error.
bool parseScore(const QString& text, Score* score, QString* error);
bool readScore(const QString& fileName, Score* score, QString* error);

#endif
