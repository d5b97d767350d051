#include "mixdown.h"

#include "instruments.h"
#include "synthvoices.h"

#include <algorithm>
#include <cmath>

namespace {

// How long a looping score may ring past its end; that tail is laid over its start.
const double loopTailSeconds = 4;
// A loop is stretched to its sound's length by a little only (2 %): more means the score is wrong.
const double maxLoopStretch = 0.02;

std::size_t frameCount(double seconds, double rate)
{
    return std::size_t(std::llround(seconds * rate));
}

class Delay
{
public:
    explicit Delay(std::size_t frames)
        : line(std::max<std::size_t>(frames, 1), 0.0)
    {
    }
    double oldest() const { return line[at]; }
    void push(double x)
    {
        line[at] = x;
        at = (at + 1) % line.size();
    }

private:
    std::vector<double> line;
    std::size_t at = 0;
};

// Smears a click into a short burst of echoes without colouring it.
class AllPass
{
public:
    AllPass(std::size_t frames, double gain)
        : delay(frames)
        , gain(gain)
    {
    }
    double process(double x)
    {
        const double delayed = delay.oldest();
        const double v = x + gain * delayed;
        delay.push(v);
        return delayed - gain * v;
    }

private:
    Delay delay;
    double gain;
};

// A small, warm wooden room: eight delay lines mixed into each other (a feedback delay network),
// each losing its highs on every trip so that the tail darkens as it fades.
class Room
{
public:
    Room(double rate, double seconds);
    Stereo answer(const Stereo& send);

private:
    static const int lineCount = 8;
    double inputFrom(int side, double x);

    double rate;
    Delay preDelay[2];
    std::vector<AllPass> diffusers[2];
    std::vector<Delay> lines;
    double feedback[lineCount];
    double damped[lineCount] = {};
};

Room::Room(double rate, double seconds)
    : rate(rate)
    , preDelay{Delay(frameCount(0.012, rate)), Delay(frameCount(0.014, rate))}
{
    static const double lineMs[lineCount] = {29.7, 33.1, 37.9, 41.3, 44.9, 49.1, 53.3, 57.7};
    static const double diffuserMs[2][3] = {{4.7, 7.9, 11.3}, {5.3, 8.3, 12.1}};
    for (int side = 0; side < 2; ++side)
        for (double ms : diffuserMs[side])
            diffusers[side].emplace_back(frameCount(ms / 1000, rate), 0.6);
    for (int j = 0; j < lineCount; ++j) {
        const std::size_t length = frameCount(lineMs[j] / 1000, rate);
        lines.emplace_back(length);
        // The level a trip through this line must lose to fall by 60 dB in `seconds`.
        feedback[j] = std::pow(10.0, -3.0 * double(length) / (rate * seconds));
    }
}

double Room::inputFrom(int side, double x)
{
    double y = preDelay[side].oldest();
    preDelay[side].push(x);
    for (AllPass& diffuser : diffusers[side])
        y = diffuser.process(y);
    return y;
}

Stereo Room::answer(const Stereo& send)
{
    const double damping = 1 - std::exp(-2 * pi * 4500 / rate);
    Stereo wet(send.frames());
    for (std::size_t i = 0; i < send.frames(); ++i) {
        const double in[2] = {inputFrom(0, send.left[i]), inputFrom(1, send.right[i])};
        double z[lineCount];
        double out[2] = {0, 0};
        for (int j = 0; j < lineCount; ++j) {
            const double o = lines[j].oldest();
            out[j % 2] += o;
            damped[j] += damping * (o - damped[j]);
            if (std::fabs(damped[j]) < 1e-20) // keeps the fading tail out of denormal numbers
                damped[j] = 0;
            z[j] = damped[j] * feedback[j];
        }
        // Hadamard mixing: every line feeds every other, and no energy is added.
        for (int span = 1; span < lineCount; span *= 2)
            for (int j = 0; j < lineCount; j += 2 * span)
                for (int k = j; k < j + span; ++k) {
                    const double a = z[k], b = z[k + span];
                    z[k] = a + b;
                    z[k + span] = a - b;
                }
        for (int j = 0; j < lineCount; ++j)
            lines[j].push(z[j] / std::sqrt(double(lineCount)) + in[j % 2]);
        wet.left[i] = float(0.3 * out[0]);
        wet.right[i] = float(0.3 * out[1]);
    }
    return wet;
}

std::uint64_t nameSeed(const QString& name)
{
    std::uint64_t hash = 0xCBF29CE484222325ull; // FNV-1a
    for (const char c : name.toUtf8()) {
        hash ^= std::uint8_t(c);
        hash *= 0x100000001B3ull;
    }
    return hash;
}

void playVoicePart(const ScorePart& part, const Timing& timing, Stereo* out)
{
    const std::uint64_t seed = nameSeed(part.name);
    for (int i = 0; i < part.notes.size(); ++i) {
        const ScoreNote& n = part.notes.at(i);
        VoiceNote note;
        note.start = n.beat * timing.secondsPerBeat;
        note.length = n.beats * n.gate * part.gate * timing.secondsPerBeat;
        note.frequency = 440 * std::pow(2.0, (n.key - 69) / 12.0);
        note.level = std::pow(n.velocity / 127.0, 2);
        note.pan = n.pan;
        note.seed = seed + 0x9E3779B97F4A7C15ull * std::uint64_t(i + 1);
        playSynthVoice(part.voice, note, timing.rate, out);
    }
}

// 0 at x <= 0, 1 at x >= 1, a raised cosine between: a fade without a corner.
double fadeCurve(double x)
{
    return x <= 0 ? 0 : x >= 1 ? 1 : 0.5 - 0.5 * std::cos(pi * x);
}

// The part's level, its fade-in from the start and its fade-out to the end of the sound.
void shapePart(const ScorePart& part, double rate, std::size_t soundFrames, Stereo* audio)
{
    const double gain = dbToGain(part.gainDb);
    for (std::size_t i = 0; i < audio->frames(); ++i) {
        double g = gain;
        if (part.fadeIn > 0)
            g *= fadeCurve(i / rate / part.fadeIn);
        if (part.fadeOut > 0)
            g *= fadeCurve((double(soundFrames) - i) / rate / part.fadeOut);
        audio->left[i] *= float(g);
        audio->right[i] *= float(g);
    }
}

void addInto(Stereo* to, const Stereo& from, double gain)
{
    for (std::size_t i = 0; i < std::min(to->frames(), from.frames()); ++i) {
        to->left[i] += float(gain * from.left[i]);
        to->right[i] += float(gain * from.right[i]);
    }
}

void foldTailOverStart(Stereo* audio, std::size_t loopFrames)
{
    for (std::size_t i = loopFrames; i < audio->frames(); ++i) {
        audio->left[i % loopFrames] += audio->left[i];
        audio->right[i % loopFrames] += audio->right[i];
    }
}

void fadeEnd(Stereo* audio, double seconds, double rate)
{
    const std::size_t n = std::min(audio->frames(), frameCount(seconds, rate));
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = audio->frames() - 1 - k;
        const float g = float(fadeCurve(double(k) / n));
        audio->left[i] *= g;
        audio->right[i] *= g;
    }
}

bool findTiming(const Score& score, double rate, std::size_t frames, Timing* timing, QString* error)
{
    timing->rate = rate;
    timing->secondsPerBeat = 60 / score.tempo;
    timing->frames = frames;
    if (!score.loop)
        return true;
    const double written = score.lengthBeats() * timing->secondsPerBeat;
    const double stretch = frames / rate / written;
    if (std::fabs(stretch - 1) > maxLoopStretch) {
        *error = QStringLiteral("the loop lasts %1 s at its tempo, the sound %2 s")
                     .arg(written)
                     .arg(frames / rate);
        return false;
    }
    timing->secondsPerBeat *= stretch;
    timing->frames += frameCount(loopTailSeconds, rate);
    return true;
}

} // namespace

bool mixScore(const Score& score, double rate, std::size_t frames, const QString& soundfont,
              Stereo* mix, QString* error)
{
    Timing timing;
    if (!findTiming(score, rate, frames, &timing, error))
        return false;
    std::vector<Stereo> parts;
    if (!renderInstruments(score, timing, soundfont, &parts, error))
        return false;
    Stereo dry(timing.frames);
    Stereo send(timing.frames);
    for (int i = 0; i < score.parts.size(); ++i) {
        const ScorePart& part = score.parts.at(i);
        if (!part.isInstrument()) {
            parts[i] = Stereo(timing.frames);
            playVoicePart(part, timing, &parts[i]);
        }
        shapePart(part, rate, frames, &parts[i]);
        addInto(&dry, parts[i], 1);
        addInto(&send, parts[i], part.reverb);
        parts[i] = Stereo(); // a long loop's parts are large: free each once it is mixed
    }
    addInto(&dry, Room(rate, score.roomSeconds).answer(send), 1);
    if (score.loop)
        foldTailOverStart(&dry, frames);
    else
        fadeEnd(&dry, score.fadeOut, rate);
    dry.left.resize(frames);
    dry.right.resize(frames);
    *mix = std::move(dry);
    return true;
}
