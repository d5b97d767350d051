#ifndef ASSETGEN_AUDIO_H
#define ASSETGEN_AUDIO_H

#include <cmath>
#include <cstdint>
#include <vector>

// The small pieces every stage of sound making shares: a stereo buffer, pan law, decibels and
// the one random generator (seeded, so that every build makes the same bytes).

constexpr double pi = 3.14159265358979323846;

struct Stereo
{
    std::vector<float> left;
    std::vector<float> right;

    explicit Stereo(std::size_t frames = 0)
        : left(frames, 0.0f)
        , right(frames, 0.0f)
    {
    }
    std::size_t frames() const { return left.size(); }

    // Adds a mono sample at frame i, placed by pan (-1 left .. 1 right) with equal power.
    void add(std::size_t i, double sample, double pan)
    {
        if (i >= left.size())
            return;
        const double angle = (pan + 1) * pi / 4;
        left[i] += float(sample * std::cos(angle) * std::sqrt(2.0));
        right[i] += float(sample * std::sin(angle) * std::sqrt(2.0));
    }
};

inline double dbToGain(double db)
{
    return std::pow(10.0, db / 20);
}

// SplitMix64: tiny, fast and the same on every platform.
class Random
{
public:
    explicit Random(std::uint64_t seed)
        : state(seed)
    {
    }
    std::uint64_t next()
    {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double uniform() { return double(next() >> 11) / 9007199254740992.0; } // [0, 1)
    double between(double low, double high) { return low + (high - low) * uniform(); }
    double noise() { return 2 * uniform() - 1; } // white noise in [-1, 1)

private:
    std::uint64_t state;
};

#endif
