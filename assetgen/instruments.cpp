#include "instruments.h"

#include <fluidsynth.h>

#include <QFile>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

const int midiChannels = 16;

// What the synthesizer is told, and when. At one frame, notes end before new ones start, so that
// a repeated key is struck again rather than cut.
struct MidiEvent
{
    enum Kind
    {
        NoteOff,
        Control,
        NoteOn
    };
    std::size_t frame;
    Kind kind;
    int channel;
    int key;   // the key, or the controller's number
    int value; // velocity, or the controller's value
};

const int panControl = 10;
const int sustainPedal = 64;

bool comesFirst(const MidiEvent& a, const MidiEvent& b)
{
    return a.frame != b.frame ? a.frame < b.frame : a.kind < b.kind;
}

int panController(double pan)
{
    return std::clamp(int(std::lround(64 + 63 * pan)), 0, 127);
}

void listPartEvents(const ScorePart& part, int channel, const Timing& timing,
                    std::vector<MidiEvent>* events)
{
    if (part.pedal)
        events->push_back({0, MidiEvent::Control, channel, sustainPedal, 127});
    int pan = -1;
    for (const ScoreNote& note : part.notes) {
        const std::size_t on = timing.frameAt(note.beat);
        const std::size_t off =
            std::max(on + 1, timing.frameAt(note.beat + note.beats * note.gate * part.gate));
        if (panController(note.pan) != pan) {
            pan = panController(note.pan);
            events->push_back({on, MidiEvent::Control, channel, panControl, pan});
        }
        events->push_back({on, MidiEvent::NoteOn, channel, note.key, note.velocity});
        events->push_back({off, MidiEvent::NoteOff, channel, note.key, 0});
    }
}

void send(fluid_synth_t* synth, const MidiEvent& event)
{
    switch (event.kind) {
    case MidiEvent::NoteOff: fluid_synth_noteoff(synth, event.channel, event.key); break;
    case MidiEvent::Control: fluid_synth_cc(synth, event.channel, event.key, event.value); break;
    case MidiEvent::NoteOn: fluid_synth_noteon(synth, event.channel, event.key, event.value); break;
    }
}

// Renders frames [from, to) with each channel's dry sound going into its part's buffer.
void renderSpan(fluid_synth_t* synth, const std::vector<Stereo*>& channelParts, std::size_t from,
                std::size_t to)
{
    const std::size_t block = 4096;
    float* out[2 * midiChannels];
    for (std::size_t at = from; at < to; at += block) {
        const std::size_t n = std::min(block, to - at);
        for (int c = 0; c < midiChannels; ++c) {
            Stereo* part = channelParts[c];
            out[2 * c] = part ? part->left.data() + at : nullptr;
            out[2 * c + 1] = part ? part->right.data() + at : nullptr;
        }
        fluid_synth_process(synth, int(n), 0, nullptr, 2 * midiChannels, out);
    }
}

struct SynthDeleter
{
    void operator()(fluid_synth_t* synth) const { delete_fluid_synth(synth); }
};
struct SettingsDeleter
{
    void operator()(fluid_settings_t* settings) const { delete_fluid_settings(settings); }
};

// A synthesizer rendering offline, with the soundfont loaded. Its members go in the order they
// must be deleted in reverse: the synthesizer before its settings.
struct Synth
{
    std::unique_ptr<fluid_settings_t, SettingsDeleter> settings;
    std::unique_ptr<fluid_synth_t, SynthDeleter> synth;
    int font = FLUID_FAILED;
};

void configureOffline(fluid_settings_t* settings, double rate)
{
    fluid_settings_setnum(settings, "synth.sample-rate", rate);
    fluid_settings_setnum(settings, "synth.gain", 1.0);
    fluid_settings_setint(settings, "synth.audio-channels", midiChannels);
    fluid_settings_setint(settings, "synth.audio-groups", midiChannels);
    fluid_settings_setint(settings, "synth.polyphony", 256);
    fluid_settings_setint(settings, "synth.cpu-cores", 1);
    // The mix has its own room; the synthesizer's effects would be shared by every part.
    fluid_settings_setint(settings, "synth.reverb.active", 0);
    fluid_settings_setint(settings, "synth.chorus.active", 0);
    // Only the few instruments a score uses are decoded from the (compressed) soundfont.
    fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
}

bool openSynth(const QString& soundfont, double rate, Synth* s, QString* error)
{
    fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
    fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
    s->settings.reset(new_fluid_settings());
    configureOffline(s->settings.get(), rate);
    s->synth.reset(new_fluid_synth(s->settings.get()));
    // No presets are reset on loading: that would decode a piano and a drum kit for every
    // channel; each part's channel gets its own preset instead.
    if (s->synth)
        s->font = fluid_synth_sfload(s->synth.get(), QFile::encodeName(soundfont).constData(), 0);
    if (s->font == FLUID_FAILED) {
        *error = QStringLiteral("cannot load the soundfont %1").arg(soundfont);
        return false;
    }
    return true;
}

bool selectInstrument(const Synth& s, int channel, const ScorePart& part, QString* error)
{
    if (channel == midiChannels) {
        *error = QStringLiteral("more than %1 instrument parts").arg(midiChannels);
        return false;
    }
    fluid_synth_set_channel_type(s.synth.get(), channel,
                                 part.bank == 128 ? CHANNEL_TYPE_DRUM : CHANNEL_TYPE_MELODIC);
    if (fluid_synth_program_select(s.synth.get(), channel, s.font, part.bank, part.program)
        != FLUID_OK) {
        *error = QStringLiteral("part %1: the soundfont has no program %2 in bank %3")
                     .arg(part.name)
                     .arg(part.program)
                     .arg(part.bank);
        return false;
    }
    return true;
}

// Renders the frames between events, telling the synthesizer each event at its frame.
void perform(fluid_synth_t* synth, std::vector<MidiEvent> events,
             const std::vector<Stereo*>& channelParts, std::size_t frames)
{
    std::stable_sort(events.begin(), events.end(), comesFirst);
    std::size_t at = 0;
    for (const MidiEvent& event : events) {
        const std::size_t frame = std::min(event.frame, frames);
        renderSpan(synth, channelParts, at, frame);
        at = frame;
        send(synth, event);
    }
    renderSpan(synth, channelParts, at, frames);
}

} // namespace

std::size_t Timing::frameAt(double beat) const
{
    return std::size_t(std::llround(beat * secondsPerBeat * rate));
}

bool renderInstruments(const Score& score, const Timing& timing, const QString& soundfont,
                       std::vector<Stereo>* parts, QString* error)
{
    parts->assign(score.parts.size(), Stereo());
    if (!score.usesInstruments())
        return true;
    Synth synth;
    if (!openSynth(soundfont, timing.rate, &synth, error))
        return false;
    std::vector<Stereo*> channelParts(midiChannels, nullptr);
    std::vector<MidiEvent> events;
    int channel = 0;
    for (int i = 0; i < score.parts.size(); ++i) {
        const ScorePart& part = score.parts.at(i);
        if (!part.isInstrument())
            continue;
        if (!selectInstrument(synth, channel, part, error))
            return false;
        (*parts)[i] = Stereo(timing.frames);
        channelParts[channel] = &(*parts)[i];
        listPartEvents(part, channel, timing, &events);
        ++channel;
    }
    perform(synth.synth.get(), std::move(events), channelParts, timing.frames);
    return true;
}
