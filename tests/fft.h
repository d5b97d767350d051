#ifndef FFT_H
#define FFT_H

#include <complex>
#include <vector>

// The fast Fourier transform of `a`, in place, for the tests' looks into sounds; the size of `a` is
// a power of two. `inverse` runs it backwards and divides by the size, so that a transform and its
// inverse give the samples back.
void fft(std::vector<std::complex<double>>& a, bool inverse = false);

#endif
