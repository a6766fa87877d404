// A plain in-place radix-2 complex FFT for the bank generator. The generator
// runs once per build on the build machine, so clarity wins over speed; the
// plug-in's own transforms live in spectral/.
#pragma once

#include <complex>
#include <vector>

namespace irbank {

using Complex = std::complex<double>;

// Forward transform (exponent -i) of data; data.size() must be a power of two.
void fft(std::vector<Complex>& data);
// Inverse transform (exponent +i), scaled by 1/N.
void ifft(std::vector<Complex>& data);

// Real signal of n samples from the one-sided spectrum bins[0..n/2] of a
// real signal (the Nyquist bin's imaginary part is ignored).
std::vector<double> realFromHalfSpectrum(const std::vector<Complex>& bins, size_t n);

} // namespace irbank
