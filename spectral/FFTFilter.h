// A spectral filter: an analog network given as a rational transfer
// function H(s) is sampled on the bins of an N-point FFT, turned into an
// impulse response by one inverse transform, and streamed through the
// partitioned convolution of the streaming engine (StreamingEngine.h: in
// the product the zero-latency one, which adds no delay). The effect owns
// one per channel for each stage filter, gain network, coupling network and
// tone stack, built with N 2048, impulse length 2048 and B 64.
//
// The working impulse that streams is window x output gain x designed
// impulse. The window is zero until the first setDecay, so a new filter
// outputs silence until its owner has set the decay.
//
// Everything is allocated in the constructor; designing and streaming
// allocate nothing. A design rewrites the working impulse that streaming
// reads, so the owner must not run the two at the same time.
#pragma once

#include "spectral/ImpulseTable.h"
#include "spectral/RFFT.h"
#include "spectral/RationalDesign.h"
#include "spectral/StreamingEngine.h"

#include <complex>
#include <cstdint>
#include <vector>

class CFFTFilter
{
public:
    using Complex = std::complex<double>;

    // Which network the filter models; decides the initial design only.
    enum class Kind
    {
        Stage,       // designStage(0, 0, sampleRate)
        GainNetwork, // designGainNetwork(0, 0, 1.0, sampleRate)
        Coupling,    // designCoupling(0, 0, sampleRate)
        ToneStack,   // designToneStack(0, 0, treble, mids, bass, 1.0, sampleRate)
    };

    // N is rounded down to a power of two (at least 4); impulseLength, B
    // and firstOffset are fitted as fitStreamingGeometry describes. treble,
    // mids and bass are used by the tone-stack kind only.
    CFFTFilter(Kind kind, int32_t sampleRate, int32_t channel, int32_t N, int32_t impulseLength, int32_t B,
               int32_t firstOffset, double treble = 0.5, double mids = 0.5, double bass = 0.5);

    CFFTFilter(const CFFTFilter&) = delete;
    CFFTFilter& operator=(const CFFTFilter&) = delete;

    // Zeroes every buffer, the window, the design response and the designed
    // impulse, and restarts the stream.
    void reset();

    void processSample(double x) { m_stream.processSample(x); }
    double getOutput() const { return m_stream.getOutput(); }

    // window[i] = exp(-i rate / sampleRate) over the partitions; rebuilds.
    void setDecay(double rate, int32_t sampleRate);
    void setOutputGain(double gain);
    // working impulse = window x output gain x designed impulse. The stream
    // picks the new impulse up partition by partition.
    void rebuildImpulse();

    // Each design samples its network (RationalDesign.h) and finishes with
    // the network's gain; a type or model the network does not know leaves
    // the designed impulse as it was and only rebuilds.
    void designStage(int32_t type, uint32_t guitarType, int32_t sampleRate);
    // Type 6 ("LG") is a plain gain: a single tap of value knob.
    void designGainNetwork(uint32_t type, uint32_t guitarType, double knob, int32_t sampleRate);
    void designCoupling(uint32_t type, uint32_t guitarType, int32_t sampleRate);
    void designToneStack(uint32_t model, uint32_t guitarType, double treble, double mids, double bass,
                         double slopeShift, int32_t sampleRate);

    // Samples H at bin k (0 <= k < N/2) into the design response: 4e-4 H at
    // k and its conjugate at N - k. Bin 0 keeps Re H(0), and bin N/2 takes
    // the imaginary part of H at half the sample rate. A denominator that
    // is zero or not a number makes H not a number. Does nothing unless N
    // is this filter's size.
    void evaluateBin(int32_t k, const CRationalDesign& design, int32_t N, int32_t sampleRate);
    // Inverse-transforms the design response (unnormalized: 4e-4 and D
    // carry the scale) into designed impulse [0, N/2), scaled by D; the
    // second half stays zero. Overwrites the lower half of the response.
    void finishDesign(int32_t N, double D);

    Kind kind() const { return m_kind; }
    int32_t size() const { return m_size; }
    int32_t latency() const { return m_stream.latency(); }
    const CImpulseTable& designedImpulse() const { return m_designedImpulse; }
    const Complex* designResponse() const { return m_designResponse.data(); }
    const double* workingImpulse() const { return m_stream.workingImpulse(); }
    CStreamingEngine& stream() { return m_stream; }
    const CStreamingEngine& stream() const { return m_stream; }

private:
    void applyDesign(bool designed, const CRationalDesign& design, int32_t sampleRate);

    Kind m_kind;
    int32_t m_size; // N
    CStreamingEngine m_stream;
    double m_outputGain = 1.0;
    std::vector<double> m_window;            // N
    std::vector<Complex> m_designResponse;   // N
    BRFFT m_designTransform;                 // N
    CImpulseTable m_designedImpulse;         // owns N
};
