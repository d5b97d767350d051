#include "synthvoices.h"

#include <algorithm>
#include <cmath>

namespace {

double clamp(double x, double low, double high)
{
    return std::min(high, std::max(low, x));
}

// 0 below edge0, 1 above edge1, a smooth S between.
double smoothstep(double edge0, double edge1, double x)
{
    const double t = clamp((x - edge0) / (edge1 - edge0), 0, 1);
    return t * t * (3 - 2 * t);
}

// A band-pass filter whose peak passes at unit gain (a two-pole resonator).
class BandPass
{
public:
    void tune(double frequency, double q, double rate)
    {
        const double w = 2 * pi * clamp(frequency, 20, rate * 0.45) / rate;
        const double alpha = std::sin(w) / (2 * q);
        const double a0 = 1 + alpha;
        b0 = alpha / a0;
        a1 = -2 * std::cos(w) / a0;
        a2 = (1 - alpha) / a0;
    }
    double process(double x)
    {
        const double y = b0 * x + s1;
        s1 = -a1 * y + s2;
        s2 = -b0 * x - a2 * y;
        return y;
    }

private:
    double b0 = 0, a1 = 0, a2 = 0, s1 = 0, s2 = 0;
};

class LowPass
{
public:
    void tune(double frequency, double rate) { k = 1 - std::exp(-2 * pi * frequency / rate); }
    double process(double x) { return y += k * (x - y); }

private:
    double k = 1, y = 0;
};

std::size_t firstFrame(const VoiceNote& note, double rate)
{
    return std::size_t(std::llround(note.start * rate));
}

std::size_t frameCount(double seconds, double rate)
{
    return std::size_t(std::llround(seconds * rate));
}

// A voice that rings for a fixed time fades out over the last 30 ms of it instead of stopping
// dead: a ring cut off in the middle of its wave is heard as a click. Frame i of n.
double ringOut(std::size_t i, std::size_t n, double rate)
{
    const double left = double(n - i) / rate / 0.03;
    return left >= 1 ? 1 : 0.5 - 0.5 * std::cos(pi * left);
}

// A decaying partial of a struck body: frequency ratio, level, decay time (seconds).
struct Mode
{
    double ratio;
    double level;
    double decay;
};

// Wood: a soft mallet barely excites the upper modes, and they die quickly; a low thump of the
// body under the first mode makes the knock round rather than clicky.
void knock(const VoiceNote& note, double rate, Stereo* out)
{
    static const Mode modes[] = {
        {0.5, 0.55, 0.030}, {1.0, 1.0, 0.055}, {2.32, 0.28, 0.022}, {4.12, 0.08, 0.010}};
    Random random(note.seed);
    const double tune = random.between(0.98, 1.02);
    double phase[4] = {0, 0, 0, 0};
    LowPass contact;
    contact.tune(1800, rate);
    const std::size_t start = firstFrame(note, rate);
    const std::size_t n = frameCount(0.35, rate);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = i / rate;
        const double drop = 1 + 0.05 * std::exp(-t / 0.008); // the pitch settles as it rings
        double s = 0;
        for (int m = 0; m < 4; ++m) {
            phase[m] += 2 * pi * note.frequency * tune * modes[m].ratio * drop / rate;
            s += modes[m].level * std::exp(-t / modes[m].decay) * std::sin(phase[m]);
        }
        s += 0.15 * std::exp(-t / 0.003) * contact.process(random.noise());
        const double attack = 1 - std::exp(-t / 0.0007);
        out->add(start + i, note.level * attack * ringOut(i, n, rate) * s, note.pan);
    }
}

// Noise through two band-passes in a row (a soft, steep band: air, not hiss) whose centre rises
// with its loudness, like something flying close past.
void whoosh(const VoiceNote& note, double rate, Stereo* out)
{
    Random random(note.seed);
    BandPass rush[2];
    LowPass body;
    const std::size_t start = firstFrame(note, rate);
    const std::size_t n = frameCount(note.length, rate);
    for (std::size_t i = 0; i < n; ++i) {
        const double x = double(i) / n;
        const double shape = std::pow(std::sin(pi * std::pow(x, 0.8)), 2);
        const double centre = note.frequency * (0.55 + 0.9 * shape);
        rush[0].tune(centre, 1.1, rate);
        rush[1].tune(centre, 1.1, rate);
        body.tune(centre * 0.4, rate);
        const double noise = random.noise();
        const double s = 2 * rush[1].process(rush[0].process(noise)) + 0.25 * body.process(noise);
        out->add(start + i, note.level * shape * s, note.pan * smoothstep(0.1, 0.9, x));
    }
}

// A gentle whistle climbing an octave and a half, easing out as it reaches the top, with a
// breath of noise that follows its pitch.
void launch(const VoiceNote& note, double rate, Stereo* out)
{
    Random random(note.seed);
    BandPass breath;
    double phase = 0;
    const std::size_t start = firstFrame(note, rate);
    const std::size_t n = frameCount(note.length, rate);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = i / rate;
        const double x = double(i) / n;
        const double climb = 1 - (1 - x) * (1 - x);
        const double f =
            note.frequency * std::pow(2.0, 1.5 * climb) * (1 + 0.004 * std::sin(2 * pi * 5.5 * t));
        phase += 2 * pi * f / rate;
        breath.tune(f, 6, rate);
        const double envelope =
            smoothstep(0, 0.2, x) * (1 - smoothstep(0.7, 1, x)) * (0.6 + 0.4 * x);
        const double s = 0.6 * std::sin(phase) + 0.1 * std::sin(2 * phase)
                         + 0.5 * breath.process(random.noise());
        out->add(start + i, note.level * envelope * s, note.pan * (0.3 + 0.7 * x));
    }
}

// A puff of low noise with a falling thump: round and soft, nothing sharp.
void pop(const VoiceNote& note, double rate, Stereo* out)
{
    Random random(note.seed);
    LowPass puff[2];
    double phase = 0;
    const std::size_t start = firstFrame(note, rate);
    const std::size_t n = frameCount(0.6, rate);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = i / rate;
        for (LowPass& stage : puff)
            stage.tune(300 + 1800 * std::exp(-t / 0.05), rate);
        phase += 2 * pi * note.frequency * (0.7 + 0.3 * std::exp(-t / 0.05)) / rate;
        const double attack = 1 - std::exp(-t / 0.002);
        const double s =
            1.6 * std::exp(-t / 0.07) * puff[1].process(puff[0].process(random.noise()))
            + 0.8 * std::exp(-t / 0.09) * std::sin(phase);
        out->add(start + i, note.level * attack * ringOut(i, n, rate) * s, note.pan);
    }
}

// One tiny tick: a ringing burst of a few milliseconds that starts from silence (no step, so
// no hard click), its noise kept below its ring.
void tick(Stereo* out, std::size_t at, double frequency, double level, double pan, double rate,
          Random* random)
{
    const std::size_t n = frameCount(0.02, rate);
    const double decay = random->between(0.002, 0.004);
    LowPass grit;
    grit.tune(frequency, rate);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = i / rate;
        const double onset = 1 - std::exp(-t / 0.0003);
        const double s =
            std::sin(2 * pi * frequency * t) * 0.8 + grit.process(random->noise()) * 0.4;
        out->add(at + i, level * onset * std::exp(-t / decay) * ringOut(i, n, rate) * s, pan);
    }
}

// Ticks at random moments, dense at first and thinning out, scattered around the note's pan.
void crackle(const VoiceNote& note, double rate, Stereo* out)
{
    Random random(note.seed);
    const std::size_t start = firstFrame(note, rate);
    double t = 0;
    while (true) {
        const double perSecond = 8 + 70 * std::pow(1 - t / note.length, 1.5);
        t += -std::log(1 - random.uniform()) / perSecond; // the waits of random, independent ticks
        if (t >= note.length)
            break;
        const double level =
            note.level * random.between(0.3, 1) * std::pow(1 - t / note.length, 0.7);
        const double pan = clamp(note.pan + random.between(-0.7, 0.7), -1, 1);
        tick(out, start + frameCount(t, rate), note.frequency * random.between(0.6, 1.6), level,
             pan, rate, &random);
    }
}

// One glockenspiel-like ping: the modes of a small metal bar.
void ping(Stereo* out, std::size_t at, double frequency, double level, double pan, double rate)
{
    static const Mode bar[] = {{1.0, 1.0, 0.35}, {2.76, 0.25, 0.09}, {5.40, 0.08, 0.035}};
    const std::size_t n = frameCount(1.2, rate);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = i / rate;
        double s = 0;
        for (const Mode& mode : bar)
            if (mode.ratio * frequency < std::min(12000.0, rate * 0.45)) // no piercing highs
                s += mode.level * std::exp(-t / mode.decay)
                     * std::sin(2 * pi * mode.ratio * frequency * t);
        out->add(at + i, level * (1 - std::exp(-t / 0.0005)) * ringOut(i, n, rate) * s, pan);
    }
}

// Pings at random moments on the major pentatonic of the note (and the octave above), spread
// across the stereo field, softer and sparser as the note goes on.
void sparkle(const VoiceNote& note, double rate, Stereo* out)
{
    static const int pentatonic[] = {0, 2, 4, 7, 9};
    Random random(note.seed);
    const std::size_t start = firstFrame(note, rate);
    for (double t = 0; t < note.length; t += random.between(0.04, 0.11) * (1 + t / note.length)) {
        const double x = t / note.length;
        const int step = pentatonic[random.next() % 5] + 12 * int(random.next() % 2);
        const double frequency = note.frequency * std::pow(2.0, step / 12.0);
        const double level = note.level * random.between(0.4, 1) * (1 - 0.6 * x);
        ping(out, start + frameCount(t, rate), frequency, level, random.between(-0.8, 0.8), rate);
    }
}

// A vowel's resonance over a bark: where it starts, how far it opens, where it ends.
struct Formant
{
    double start, open, end; // Hz
    double bandwidth;        // Hz
    double level;
};

// The shape of a bark over its length x = 0..1: a quick yelp up, then a longer fall.
double barkPitch(double x)
{
    return 0.85 + 0.3 * smoothstep(0, 0.12, x) - 0.45 * smoothstep(0.12, 1, x);
}

// Sudden to start (4 ms), loudest early, then dying away.
double barkLoudness(double x, double length)
{
    return smoothstep(0, 0.004 / length, x) * std::pow(1 - smoothstep(0.15, 1, x), 1.3);
}

// Breathy at the burst and at the tail, mostly voiced between.
double barkBreath(double x)
{
    return 0.15 + 0.45 * (1 - smoothstep(0, 0.15, x)) + 0.3 * smoothstep(0.6, 1, x);
}

// The voice of a bark: harmonics falling off gently, roughened by a wobble at half the pitch
// (the "growl" in every real bark, kept light here so the dog sounds happy, not cross).
double barkSource(double phase, double f0, double rate)
{
    double voiced = 0;
    for (int k = 1; k * f0 < std::min(7000.0, rate * 0.45); ++k)
        voiced += std::sin(k * phase) / std::pow(k, 0.7);
    return voiced * (1 + 0.3 * std::sin(0.5 * phase));
}

// A small, friendly dog's "woof": the voice and breath noise through four formants that open
// from "w" to "ah" and close again.
void bark(const VoiceNote& note, double rate, Stereo* out)
{
    static const Formant formants[] = {{600, 1000, 750, 150, 1.0},
                                       {1400, 1800, 1500, 200, 0.9},
                                       {2700, 2900, 2600, 300, 0.5},
                                       {3800, 3900, 3700, 400, 0.25}};
    Random random(note.seed);
    const double pitch = note.frequency * random.between(0.94, 1.06);
    const double size = 1.1 * random.between(0.96, 1.05); // a small dog: a short throat
    BandPass filters[4];
    LowPass wobble, soften;
    wobble.tune(30, rate);
    soften.tune(6000, rate);
    double phase = 0;
    const std::size_t start = firstFrame(note, rate);
    const std::size_t n = frameCount(note.length, rate);
    for (std::size_t i = 0; i < n; ++i) {
        const double x = double(i) / n;
        const double f0 = pitch * barkPitch(x) * (1 + 0.3 * wobble.process(random.noise()));
        phase = std::fmod(phase + 2 * pi * f0 / rate, 4 * pi); // two turns: the wobble runs at f0/2
        const double breath = barkBreath(x);
        const double source =
            0.25 * barkSource(phase, f0, rate) * (1 - 0.5 * breath) + 1.2 * breath * random.noise();
        const double open = smoothstep(0, 0.15, x);
        const double close = smoothstep(0.15, 1, x);
        double s = 0;
        for (int f = 0; f < 4; ++f) {
            const Formant& fm = formants[f];
            const double centre =
                size * (fm.start + (fm.open - fm.start) * open + (fm.end - fm.open) * close);
            filters[f].tune(centre, centre / fm.bandwidth, rate);
            s += fm.level * filters[f].process(source);
        }
        out->add(start + i, note.level * barkLoudness(x, note.length) * soften.process(s),
                 note.pan);
    }
}

using Voice = void (*)(const VoiceNote&, double, Stereo*);

struct NamedVoice
{
    const char* name;
    Voice play;
};

const NamedVoice voices[] = {{"knock", knock}, {"whoosh", whoosh},   {"launch", launch},
                             {"pop", pop},     {"crackle", crackle}, {"sparkle", sparkle},
                             {"bark", bark}};

Voice findVoice(const QString& name)
{
    for (const NamedVoice& voice : voices)
        if (name == QLatin1String(voice.name))
            return voice.play;
    return nullptr;
}

} // namespace

bool hasSynthVoice(const QString& name)
{
    return findVoice(name) != nullptr;
}

void playSynthVoice(const QString& name, const VoiceNote& note, double rate, Stereo* out)
{
    if (const Voice play = findVoice(name))
        play(note, rate, out);
}
