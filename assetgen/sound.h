#ifndef ASSETGEN_SOUND_H
#define ASSETGEN_SOUND_H

struct Job;

// Renders art/sound/<name>.score into the WAV or MP3 file the catalogue entry describes.
bool makeSound(Job* job);

#endif
