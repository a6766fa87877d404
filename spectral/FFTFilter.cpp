#include "spectral/FFTFilter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

// Scale of a sampled bin. With N 2048 it stands in for the 1/N that the
// unnormalized inverse leaves out, together with each design's gain D.
constexpr double kBinScale = 4e-4;

// The plain-gain gain-network type ("LG"), which has no transfer function.
constexpr uint32_t kPlainGainType = 6;

using Complex = std::complex<double>;

Complex evaluate(const CRationalDesign& design, double omega)
{
    const Complex s(0.0, omega);
    const Complex s2 = s * s;
    const Complex s3 = s2 * s;
    Complex numerator = design.b[0] + design.b[1] * s + design.b[2] * s2 + design.b[3] * s3;
    Complex denominator = design.a[0] + design.a[1] * s + design.a[2] * s2 + design.a[3] * s3;
    if (design.quartic)
    {
        const Complex s4 = s3 * s;
        numerator += design.b[4] * s4;
        denominator += design.a[4] * s4;
    }
    // A vanishing or undefined denominator gives not-a-number in both parts
    // (rather than an infinity), so a degenerate design is plainly visible
    // in every sample of its impulse.
    if ((denominator.real() == 0.0 && denominator.imag() == 0.0) || std::isnan(denominator.real())
        || std::isnan(denominator.imag()))
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return Complex(nan, nan);
    }
    return numerator / denominator;
}

} // namespace

CFFTFilter::CFFTFilter(Kind kind, int32_t sampleRate, int32_t channel, int32_t N, int32_t impulseLength, int32_t B,
                       int32_t firstOffset, double treble, double mids, double bass)
    : m_kind(kind),
      m_size(floorPowerOfTwo(N, 4)),
      m_stream(m_size, impulseLength, B, firstOffset, channel),
      m_window(static_cast<size_t>(m_size)),
      m_designResponse(static_cast<size_t>(m_size)),
      m_designTransform(m_size),
      m_designedImpulse(m_size)
{
    reset();
    switch (kind)
    {
    case Kind::Stage:
        designStage(0, 0, sampleRate);
        break;
    case Kind::GainNetwork:
        designGainNetwork(0, 0, 1.0, sampleRate);
        break;
    case Kind::Coupling:
        designCoupling(0, 0, sampleRate);
        break;
    case Kind::ToneStack:
        designToneStack(0, 0, treble, mids, bass, 1.0, sampleRate);
        break;
    }
}

void CFFTFilter::reset()
{
    m_stream.reset();
    std::fill(m_window.begin(), m_window.end(), 0.0);
    std::fill(m_designResponse.begin(), m_designResponse.end(), Complex(0.0, 0.0));
    std::fill_n(m_designedImpulse.writable(), m_size, 0.0);
}

void CFFTFilter::setDecay(double rate, int32_t sampleRate)
{
    const double fs = static_cast<double>(sampleRate);
    for (int32_t i = m_stream.firstOffset(); i < m_stream.endOffset(); ++i)
        m_window[static_cast<size_t>(i)] = std::exp(-static_cast<double>(i) * rate / fs);
    rebuildImpulse();
}

void CFFTFilter::setOutputGain(double gain)
{
    m_outputGain = gain;
    rebuildImpulse();
}

void CFFTFilter::rebuildImpulse()
{
    double* working = m_stream.workingImpulse();
    const double* designed = m_designedImpulse.values;
    for (int32_t i = m_stream.firstOffset(); i < m_stream.endOffset(); ++i)
    {
        const size_t j = static_cast<size_t>(i);
        working[j] = m_window[j] * m_outputGain * designed[j];
    }
}

void CFFTFilter::evaluateBin(int32_t k, const CRationalDesign& design, int32_t N, int32_t sampleRate)
{
    if (N != m_size || k < 0 || k >= N / 2)
        return;
    const double binWidth = (0.5 * sampleRate) / (0.5 * N) * kTwoPi;
    const Complex H = evaluate(design, binWidth * k);
    if (k != 0)
    {
        m_designResponse[static_cast<size_t>(k)] = kBinScale * H;
        m_designResponse[static_cast<size_t>(N - k)] = std::conj(m_designResponse[static_cast<size_t>(k)]);
        return;
    }
    m_designResponse[0] = Complex(kBinScale * H.real(), 0.0);
    // The value at half the sample rate goes into bin N/2, and it is the
    // imaginary part of H there that finishDesign packs beside the DC.
    const Complex nyquist = evaluate(design, binWidth * (N / 2));
    m_designResponse[static_cast<size_t>(N / 2)] = Complex(kBinScale * nyquist.imag(), 0.0);
}

void CFFTFilter::finishDesign(int32_t N, double D)
{
    if (N != m_size)
        return;
    const size_t half = static_cast<size_t>(N / 2);
    m_designResponse[0] = Complex(m_designResponse[0].real(), m_designResponse[half].real());
    m_designResponse[half] = m_designResponse[0];

    m_designTransform.inverse(m_designResponse.data());

    // Keep the first half of the response only: the filters are causal and
    // most of their energy lies early. Index N/2 is never written.
    double* designed = m_designedImpulse.writable();
    const Complex* time = m_designTransform.time();
    for (size_t i = 0; i < half; ++i)
        designed[i] = D * time[i].real();
    for (size_t i = half + 1; i < static_cast<size_t>(N); ++i)
        designed[i] = 0.0;
}

void CFFTFilter::applyDesign(bool designed, const CRationalDesign& design, int32_t sampleRate)
{
    if (designed)
    {
        for (int32_t k = 0; k < m_size / 2; ++k)
            evaluateBin(k, design, m_size, sampleRate);
        finishDesign(m_size, design.gain);
    }
    rebuildImpulse();
}

void CFFTFilter::designStage(int32_t type, uint32_t guitarType, int32_t sampleRate)
{
    CRationalDesign design;
    const bool designed = stageDesign(type, guitarType, design);
    applyDesign(designed, design, sampleRate);
}

void CFFTFilter::designGainNetwork(uint32_t type, uint32_t guitarType, double knob, int32_t sampleRate)
{
    if (type == kPlainGainType)
    {
        // A plain gain needs no transform: a single tap of the knob value.
        double* designed = m_designedImpulse.writable();
        const int32_t half = m_size / 2;
        designed[0] = knob;
        std::fill(designed + 1, designed + half, 0.0);
        std::fill(designed + half + 1, designed + m_size, 0.0);
        rebuildImpulse();
        return;
    }
    CRationalDesign design;
    const bool designed = gainNetworkDesign(type, guitarType, knob, design);
    applyDesign(designed, design, sampleRate);
}

void CFFTFilter::designCoupling(uint32_t type, uint32_t guitarType, int32_t sampleRate)
{
    CRationalDesign design;
    const bool designed = couplingDesign(type, guitarType, design);
    applyDesign(designed, design, sampleRate);
}

void CFFTFilter::designToneStack(uint32_t model, uint32_t guitarType, double treble, double mids, double bass,
                                 double slopeShift, int32_t sampleRate)
{
    CRationalDesign design;
    const bool designed = toneStackDesign(model, guitarType, treble, mids, bass, slopeShift, design);
    applyDesign(designed, design, sampleRate);
}
