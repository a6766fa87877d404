// The speaker cabinet and microphone: one channel convolved with a 1024-
// sample impulse response that is the weighted sum of three tables of the
// cabinet impulse bank (the Lo, Width and Hi slots), streamed through the
// streaming engine (StreamingEngine.h: in the product the zero-latency one).
// The effect owns one per channel with N 1024, impulse length 1024, B 32;
// the right channel subtracts the Width slot, which makes "Width" a stereo
// width control for the composed cabinets.
//
// Until setDecays has been called the windows are zero and so is the output.
// Selection, mix and decay changes rewrite the working impulse, which the
// stream picks up partition by partition (a crossfade over 32 blocks); they
// must not run at the same time as processSample.
#pragma once

#include "spectral/ImpulseTable.h"
#include "spectral/StreamingEngine.h"

#include <cstdint>
#include <vector>

class CCabConvolver
{
public:
    CCabConvolver(int32_t initialIndex, int32_t sampleRate, int32_t channel, int32_t N, int32_t impulseLength,
                  int32_t B, int32_t firstOffset);
    CCabConvolver(const CCabConvolver&) = delete;
    CCabConvolver& operator=(const CCabConvolver&) = delete;

    // Zeroes the stream, the windows and the working impulse.
    void reset();
    // Points the three slots at the bank tables for a cabinet index
    // (0..583; anything else is index 0) and the sample rate's class.
    void selectImpulse(int32_t index, int32_t sampleRate);
    void setMix(double lo, double width, double hi);
    // window[i] = exp(-i rate / sampleRate) for each slot.
    void setDecays(double loRate, double widthRate, double hiRate, int32_t sampleRate);
    // working impulse = Lo + sign * Width + Hi, each window x weight x table.
    void rebuildImpulse();

    void processSample(double x) { m_stream.processSample(x); }
    double getOutput() const { return m_stream.getOutput(); }

    const double* workingImpulse() const { return m_stream.workingImpulse(); }
    const CImpulseTable& loSlot() const { return m_loSlot; }
    const CImpulseTable& widthSlot() const { return m_widthSlot; }
    const CImpulseTable& hiSlot() const { return m_hiSlot; }
    int32_t latency() const { return m_stream.latency(); }
    CStreamingEngine& stream() { return m_stream; }
    const CStreamingEngine& stream() const { return m_stream; }

private:
    CStreamingEngine m_stream;
    double m_loWeight = 1.0;
    double m_widthWeight = 1.0;
    double m_hiWeight = 1.0;
    std::vector<double> m_loWindow;
    std::vector<double> m_widthWindow;
    std::vector<double> m_hiWindow;
    CImpulseTable m_loSlot;
    CImpulseTable m_widthSlot;
    CImpulseTable m_hiSlot;
};
