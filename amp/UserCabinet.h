// The player's own cabinet as the amplifier streams it: one long
// zero-latency convolution engine per channel (spectral/LongConvolver.h), a
// mono impulse on both, each channel with its own history. Built off the
// audio thread; the empty one (no channels) stands for "no impulse".
#pragma once

#include "framework/UserImpulse.h"

#include <cstdint>
#include <memory>

class CLongConvolver;

class CUserCabinet : public CUserImpulse
{
public:
    // One or two channels of taps; any other count gives the empty one.
    explicit CUserCabinet(const CUserImpulseChannels& channels);
    ~CUserCabinet() override;

    int32_t length() const override { return m_length; }
    CLongConvolver& engine(int channel) { return *m_engines[channel == 0 ? 0 : 1]; }
    // Both engines back to silence (not on the audio thread: the history
    // of a long impulse is a lot of memory to clear).
    void reset();
    // Frames of silence after which an engine holds no trace of its input.
    int32_t drainFrames() const;

private:
    std::unique_ptr<CLongConvolver> m_engines[2];
    int32_t m_length = 0;
};
