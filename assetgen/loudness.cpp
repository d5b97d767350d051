/*
 * Measures a sound's level in decibels, once as the ear weighs it and three times as the plain
 * signal. Each channel is filtered from its first sample on, and both the filtered and the
 * unfiltered copies are cut into the same overlapping blocks. The filtered blocks alone decide
 * which ones count, and that one selection is applied to both sets of powers, so loudness and RMS
 * describe the same stretches of sound. The peaks bypass the blocks and look at the whole signal.
 */
#include "loudness.h"

#include <algorithm>
#include <cmath>

namespace {

const double blockSeconds = 0.4;
const double stepSeconds = 0.1;
const double absoluteGateDb = -70;
const double relativeGateDb = -10;
// The weighted power of a 1 kHz sine is lifted a little by the shelf: this brings the scale
// back, as the broadcast measure does.
const double weightingOffsetDb = -0.691;

// Zero power has no finite logarithm, so it is given a floor of -200 dB, which later comparisons
// and sums can handle.
double powerToDb(double power)
{
    return power > 0 ? 10 * std::log10(power) : -200;
}

// The factor is 20 because power goes as the square of amplitude: an amplitude of 0.5 and a power
// of 0.25 both come to about -6.02 dB.
double amplitudeToDb(double amplitude)
{
    return amplitude > 0 ? 20 * std::log10(amplitude) : -200;
}

// A second-order filter that remembers its last two inputs and outputs. One instance must see one
// channel's samples in order; sharing it would leak one channel into the other. The coefficients
// are expected already divided by a0.
class Biquad
{
public:
    Biquad(double b0, double b1, double b2, double a1, double a2)
        : b0(b0)
        , b1(b1)
        , b2(b2)
        , a1(a1)
        , a2(a2)
    {
    }
    double process(double x)
    {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        // The older values move first, or x2 and y2 would become copies of the newest sample.
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

private:
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

// The ear's weighting at any sample rate: the shelf that the head adds above 1.5 kHz, then a
// high-pass at 38 Hz.
std::vector<double> weighted(const std::vector<float>& samples, double rate)
{
    // The coefficients are derived from the rate, the tangent making up for the frequency warping
    // of the bilinear transform, so the corner stays put at any rate.
    const double shelfK = std::tan(pi * 1681.974450955533 / rate);
    const double shelfQ = 0.7071752369554196;
    const double vh = std::pow(10.0, 3.999843853973347 / 20);
    const double vb = std::pow(vh, 0.4996667741545416);
    const double shelfA0 = 1 + shelfK / shelfQ + shelfK * shelfK;
    Biquad shelf((vh + vb * shelfK / shelfQ + shelfK * shelfK) / shelfA0,
                 2 * (shelfK * shelfK - vh) / shelfA0,
                 (vh - vb * shelfK / shelfQ + shelfK * shelfK) / shelfA0,
                 2 * (shelfK * shelfK - 1) / shelfA0,
                 (1 - shelfK / shelfQ + shelfK * shelfK) / shelfA0);
    const double passK = std::tan(pi * 38.13547087602444 / rate);
    const double passQ = 0.5003270373238773;
    const double passA0 = 1 + passK / passQ + passK * passK;
    // The coefficients 1, -2, 1 add up to zero, so a constant offset in the samples dies away and
    // adds no lasting power.
    Biquad highPass(1, -2, 1, 2 * (passK * passK - 1) / passA0,
                    (1 - passK / passQ + passK * passK) / passA0);
    std::vector<double> out(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        out[i] = highPass.process(shelf.process(samples[i]));
    return out;
}

std::vector<double> unweighted(const std::vector<float>& samples)
{
    return std::vector<double>(samples.begin(), samples.end());
}

// Mean square of every block, summed over the channels.
std::vector<double> blockPowers(const std::vector<std::vector<double>>& channels, double rate)
{
    const std::size_t frames = channels.front().size();
    // A sound shorter than a block shrinks the block to its own length, and the loop below then
    // runs once.
    const std::size_t block = std::min(frames, std::size_t(std::llround(blockSeconds * rate)));
    const std::size_t step = std::size_t(std::llround(stepSeconds * rate));
    std::vector<double> powers;
    if (block == 0)
        return powers;
    // Only full blocks are taken, so a last stretch shorter than a step can go unmeasured. One
    // second at 44100 Hz has blocks of 17640 frames every 4410, which makes 7.
    for (std::size_t start = 0; start + block <= frames; start += step) {
        double power = 0;
        for (const std::vector<double>& channel : channels) {
            double sum = 0;
            for (std::size_t i = start; i < start + block; ++i)
                sum += channel[i] * channel[i];
            power += sum / double(block);
        }
        powers.push_back(power);
    }
    return powers;
}

double mean(const std::vector<double>& values)
{
    double sum = 0;
    for (double v : values)
        sum += v;
    return values.empty() ? 0 : sum / double(values.size());
}

// Which blocks sound: the two gates, on the weighted powers.
std::vector<bool> soundingBlocks(const std::vector<double>& weightedPowers)
{
    std::vector<double> aboveSilence;
    for (double p : weightedPowers)
        if (weightingOffsetDb + powerToDb(p) > absoluteGateDb)
            aboveSilence.push_back(p);
    // The average is taken over powers, not decibels. Blocks of power 0.1 and 0.001 average
    // 0.0505, about -13 dB, so the gate lies near -23 dB and the second block, at -30 dB, drops
    // out. The weighting offset is left off both sides of this comparison, where it would cancel.
    const double gate = powerToDb(mean(aboveSilence)) + relativeGateDb;
    std::vector<bool> sounding;
    for (double p : weightedPowers)
        sounding.push_back(weightingOffsetDb + powerToDb(p) > absoluteGateDb
                           && powerToDb(p) > gate);
    return sounding;
}

// Both lists must come from the same block layout, since they are matched by index. If no block
// sounds the result is 0, which powerToDb turns into its floor.
double gatedPower(const std::vector<double>& powers, const std::vector<bool>& sounding)
{
    std::vector<double> kept;
    for (std::size_t i = 0; i < powers.size(); ++i)
        if (sounding[i])
            kept.push_back(powers[i]);
    return mean(kept);
}

// Interpolation filters for the three points between two samples: a sinc under a Hann window.
std::vector<std::vector<double>> oversamplingPhases(int taps)
{
    std::vector<std::vector<double>> phases;
    for (int phase = 1; phase < 4; ++phase) {
        std::vector<double> h;
        for (int k = -taps + 1; k <= taps; ++k) {
            // The phase is a quarter, a half or three quarters, so t is never zero and the sinc
            // needs no special case for division by zero.
            const double t = k - phase / 4.0;
            const double sinc = std::sin(pi * t) / (pi * t);
            const double window = 0.5 + 0.5 * std::cos(pi * t / taps);
            h.push_back(sinc * window);
        }
        phases.push_back(h);
    }
    return phases;
}

} // namespace

double truePeakDb(const std::vector<float>& samples)
{
    const int taps = 16;
    static const std::vector<std::vector<double>> phases = oversamplingPhases(taps);
    const long n = long(samples.size());
    double peak = 0;
    for (long i = 0; i < n; ++i) {
        peak = std::max(peak, double(std::fabs(samples[std::size_t(i)])));
        for (const std::vector<double>& h : phases) {
            double y = 0;
            for (int k = 0; k < int(h.size()); ++k) {
                // Coefficient taps - 1 falls on sample i and the next one on i + 1, so with 16
                // taps the filter reaches from i - 15 to i + 16. The index is signed because it
                // goes below zero near the start; samples beyond either end count as silence.
                const long at = i + k - taps + 1;
                if (at >= 0 && at < n)
                    y += h[std::size_t(k)] * samples[std::size_t(at)];
            }
            peak = std::max(peak, std::fabs(y));
        }
    }
    return amplitudeToDb(peak);
}

Loudness measureLoudness(const Stereo& audio, int channels, double rate)
{
    Loudness result;
    if (audio.frames() == 0)
        return result;
    // Using the left channel twice doubles the summed power of a mono sound, which raises its
    // loudness by about 3 dB.
    const std::vector<float>& right = channels == 2 ? audio.right : audio.left;
    const std::vector<std::vector<double>> weightedChannels = {weighted(audio.left, rate),
                                                               weighted(right, rate)};
    const std::vector<std::vector<double>> plainChannels = {unweighted(audio.left),
                                                            unweighted(right)};
    const std::vector<double> weightedPowers = blockPowers(weightedChannels, rate);
    const std::vector<bool> sounding = soundingBlocks(weightedPowers);
    result.loudness = weightingOffsetDb + powerToDb(gatedPower(weightedPowers, sounding));
    // The plain RMS is of one channel's worth, as a meter shows it.
    result.rms = powerToDb(gatedPower(blockPowers(plainChannels, rate), sounding) / 2);

    float peak = 0;
    for (std::size_t i = 0; i < audio.frames(); ++i)
        peak = std::max({peak, std::fabs(audio.left[i]), std::fabs(right[i])});
    result.samplePeak = amplitudeToDb(peak);
    result.truePeak = channels == 2 ? std::max(truePeakDb(audio.left), truePeakDb(audio.right))
                                    : truePeakDb(audio.left);
    return result;
}
