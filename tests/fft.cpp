/*
 * Works without a second array: it puts the samples in bit-reversed order, then merges
 * neighbouring blocks of doubling length.
 */
#include "fft.h"

#include <cmath>
#include <utility>

void fft(std::vector<std::complex<double>>& a, bool inverse)
{
    const std::size_t n = a.size();
    // Here j is i with its bits reversed, counted up from the top bit: 0, 4, 2, 6, 1 for n = 8.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        // Without this test each pair would be swapped twice.
        if (i < j)
            std::swap(a[i], a[j]);
    }
    const double pi = std::acos(-1.0);
    for (std::size_t length = 2; length <= n; length <<= 1) {
        const std::complex<double> turn = std::polar(1.0, (inverse ? 2 : -2) * pi / double(length));
        for (std::size_t i = 0; i < n; i += length) {
            std::complex<double> w = 1;
            for (std::size_t k = 0; k < length / 2; ++k, w *= turn) {
                const std::complex<double> u = a[i + k], v = a[i + k + length / 2] * w;
                a[i + k] = u + v;
                a[i + k + length / 2] = u - v;
            }
        }
    }
    if (inverse)
        for (auto& x : a)
            x /= double(n);
}
