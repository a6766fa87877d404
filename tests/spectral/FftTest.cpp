// The real FFT against a naive DFT, its round trip and its diagnostics.
#include "spectral/RFFT.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <complex>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Complex = std::complex<double>;
// This is 2π written to more digits than a double holds.
constexpr double kTwoPi = 6.283185307179586476925286766559;

std::vector<double> randomSignal(int32_t n, unsigned seed)
{
    // A fixed seed makes each signal the same on every run.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<double> x(static_cast<size_t>(n));
    for (double& v : x)
        v = dist(rng);
    return x;
}

// X[k] = sum_j x[j] exp(-i 2 pi j k / N), with exact angles from a table
// indexed by (j k) mod N.
std::vector<Complex> naiveDft(const std::vector<double>& x)
{
    const size_t n = x.size();
    std::vector<Complex> w(n), X(n);
    // These are the n roots of unity. The angle for (j, k) is looked up at (j·k) mod n: for n = 8,
    // j = 3 and k = 5, that is w[7].
    for (size_t m = 0; m < n; ++m)
        w[m] = std::polar(1.0, -kTwoPi * static_cast<double>(m) / static_cast<double>(n));
    for (size_t k = 0; k < n; ++k)
    {
        Complex sum = 0.0;
        for (size_t j = 0; j < n; ++j)
            sum += x[j] * w[(j * k) % n];
        X[k] = sum;
    }
    return X;
}

std::vector<int32_t> powerOfTwoSizes()
{
    std::vector<int32_t> sizes;
    // The sizes are 4, 8, …, 2048: ten powers of two.
    for (int32_t n = 4; n <= 2048; n *= 2)
        sizes.push_back(n);
    return sizes;
}

} // namespace

TEST(FftTest, ForwardEqualsNaiveDftForEveryPowerOfTwoSize)
{
    for (int32_t n : powerOfTwoSizes())
    {
        SCOPED_TRACE("N = " + std::to_string(n));
        ARFFT fft(n);
        const std::vector<double> x = randomSignal(n, static_cast<unsigned>(n));
        fft.forward(x.data());
        const std::vector<Complex> expected = naiveDft(x);
        // The tolerance grows with n, up to about 2.05e-9 at n = 2048.
        const double tolerance = 1e-12 * n;
        for (int32_t k = 0; k < n; ++k)
        {
            ASSERT_NEAR(fft.spectrum()[k].real(), expected[static_cast<size_t>(k)].real(), tolerance) << "bin " << k;
            ASSERT_NEAR(fft.spectrum()[k].imag(), expected[static_cast<size_t>(k)].imag(), tolerance) << "bin " << k;
        }
    }
}

TEST(FftTest, ForwardOfImpulseAndConstant)
{
    const int32_t n = 2048;
    ARFFT fft(n);
    std::vector<double> x(n, 0.0);
    x[0] = 1.0;
    // A unit impulse at j = 0 gives every bin exactly 1 + 0i.
    fft.forward(x.data());
    for (int32_t k = 0; k < n; ++k)
    {
        ASSERT_NEAR(fft.spectrum()[k].real(), 1.0, 1e-12) << k;
        ASSERT_NEAR(fft.spectrum()[k].imag(), 0.0, 1e-12) << k;
    }

    // The same transform object is reused, so forward() must overwrite the whole spectrum.
    std::fill(x.begin(), x.end(), 1.0);
    fft.forward(x.data());
    // A constant signal of ones puts n = 2048 into bin 0 and zero elsewhere; the looser 1e-9 suits
    // values of that size.
    EXPECT_NEAR(fft.spectrum()[0].real(), n, 1e-9);
    EXPECT_NEAR(fft.spectrum()[0].imag(), 0.0, 1e-9);
    for (int32_t k = 1; k < n; ++k)
        ASSERT_NEAR(std::abs(fft.spectrum()[k]), 0.0, 1e-9) << k;
}

// The inverse reads bins 0..N/2 only, leaves N x (unscaled) with zero
// imaginary parts, and uses the caller's array as scratch.
TEST(FftTest, ForwardInverseNormalizeReproducesInput)
{
    for (int32_t n : powerOfTwoSizes())
    {
        SCOPED_TRACE("N = " + std::to_string(n));
        ARFFT analysis(n);
        BRFFT synthesis(n);
        const std::vector<double> x = randomSignal(n, 1000u + static_cast<unsigned>(n));
        analysis.forward(x.data());

        const int32_t half = n / 2;
        std::vector<Complex> bins(analysis.spectrum(), analysis.spectrum() + n);
        const std::vector<Complex> spectrum = bins;
        const double nan = std::nan("");
        // NaN above bin n/2 makes any read of those bins show up as a NaN output, which fails the
        // checks below.
        for (int32_t k = half + 1; k < n; ++k)
            bins[static_cast<size_t>(k)] = Complex(nan, nan);

        synthesis.inverse(bins.data());
        const double tolerance = 1e-12 * n;
        for (int32_t j = 0; j < n; ++j)
        {
            ASSERT_NEAR(synthesis.time()[j].real(), n * x[static_cast<size_t>(j)], tolerance) << j;
            // Exact zero imaginary parts are required, not ones merely near zero.
            ASSERT_EQ(synthesis.time()[j].imag(), 0.0) << j;
        }

        bool spectrumKept = true;
        for (int32_t k = 0; k <= half; ++k)
        {
            const size_t i = static_cast<size_t>(k);
            spectrumKept = spectrumKept && std::abs(bins[i] - spectrum[i]) < 1e-9;
        }
        // This passes only if at least one of bins 0..half moved by 1e-9 or more during the
        // inverse.
        EXPECT_FALSE(spectrumKept) << "the caller's bins are scratch space of the inverse";

        // Dividing by n turns the unscaled n·x back into x.
        synthesis.normalize();
        for (int32_t j = 0; j < n; ++j)
            ASSERT_NEAR(synthesis.time()[j].real(), x[static_cast<size_t>(j)], 1e-13 * n) << j;
    }
}

TEST(FftTest, PrintRangeWritesOnlyRangesInsideTheBuffer)
{
    const int32_t n = 8;
    ARFFT analysis(n);
    BRFFT synthesis(n);
    std::vector<double> x(n, 0.0);
    x[0] = 1.0;
    analysis.forward(x.data());
    std::vector<Complex> flat(n / 2 + 1, Complex(1.0, 0.0));
    synthesis.inverse(flat.data());

    struct Range
    {
        int32_t start, count;
    };
    // The cases are: a start before 0, an empty count, a run past the end (6..9), a negative
    // count, a start at n, and a count whose end overflows int32.
    for (const Range r : {Range{-1, 4}, Range{0, 0}, Range{n - 2, 4}, Range{0, -3}, Range{n, 1}, Range{2, INT32_MAX}})
    {
        SCOPED_TRACE(std::to_string(r.start) + ", " + std::to_string(r.count));
        testing::internal::CaptureStdout();
        analysis.printRange(r.start, r.count);
        synthesis.printRange(r.start, r.count);
        // Neither object may print anything for any of these ranges.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }

    // Each line: letter, index, and the value in std::complex notation.
    auto line = [](char letter, int32_t j, Complex v) {
        std::ostringstream out;
        // std::complex prints as "(re,im)", so a bin 8 + 0i prints as (8,0).
        out << letter << '[' << j << "] = " << v << '\n';
        return out.str();
    };
    testing::internal::CaptureStdout();
    // Bins 6 and 7 are the last two in the buffer, a range that ends exactly at its edge.
    analysis.printRange(6, 2);
    synthesis.printRange(0, 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              line('F', 6, analysis.spectrum()[6]) + line('F', 7, analysis.spectrum()[7]) +
                  line('f', 0, synthesis.time()[0]));
    EXPECT_EQ(line('f', 0, synthesis.time()[0]), "f[0] = (8,0)\n");

    std::string expectedAll;
    for (int32_t j = 0; j < n; ++j)
        expectedAll += line('F', j, analysis.spectrum()[j]);
    testing::internal::CaptureStdout();
    // printAll() prints every bin 0..n-1 in the same form as printRange().
    analysis.printAll();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expectedAll);
}
