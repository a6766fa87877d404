// Prepares a loaded impulse response (ImpulseFile.h) for the convolution
// engine: double-precision impulses at the host's rate, at a reference
// level.
//
// Rate: an impulse at the host's own rate is copied as it is; any other is
// resampled with libsamplerate's best sinc converter, and comes out
// round(length * host rate / file rate) samples long (at least one). The
// converter treats the impulse as a signal: a sine in it keeps its level.
//
// Level: impulse responses come at every level, so each is scaled to the
// reference band power (BandPower.h), the mean power of its response
// between 100 Hz and 5 kHz at the host's rate. A stereo impulse gets one
// gain for both sides, from the mean of their band powers, so that its
// balance stays. The reference comes from the caller (the built-in
// cabinets measured the same way).
//
// Pure functions for a worker thread: they allocate, keep no state, and
// may run on several threads at once. Keep the ImpulseFile to prepare it
// again when the host's rate changes.
#pragma once

#include "userir/ImpulseFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zelvar::userir {

// A cabinet's response has most of its power between 100 Hz and 5 kHz, so
// its mean power there is within a few dB of its mean over the whole
// spectrum, or above it. One whose band power is 40 dB below that mean is
// something else (a tone near half the rate, an offset, a test signal):
// matching its band would raise all the rest by as much, so it is refused.
constexpr double kMinBandShare = 1e-4;

struct PreparedImpulse
{
    double sampleRate = 0.0;                   // the host's rate
    std::vector<std::vector<double>> channels; // one or two, of equal length
    double gain = 1.0;                         // applied to the resampled impulse (linear)
    // What the preparation did, for the caller to show, e.g. "resampled
    // from 44100 Hz to 48000 Hz", "level +6.3 dB".
    std::vector<std::string> notes;

    int32_t channelCount() const { return static_cast<int32_t>(channels.size()); }
    int32_t length() const { return channels.empty() ? 0 : static_cast<int32_t>(channels[0].size()); }
};

// `impulse` at `sampleRate` (8 to 384 kHz) and at `referencePower` (a band
// power, > 0). On failure returns false, leaves `out` empty and puts one
// line naming the file in `error`.
bool prepareImpulse(const ImpulseFile& impulse, double sampleRate, double referencePower, PreparedImpulse& out,
                    std::string& error);

// One channel from `fromRate` to `toRate` as prepareImpulse does it (an
// exact copy at equal rates). False, with libsamplerate's reason in
// `error`, when the converter fails or either rate is not positive.
bool resampleImpulse(const float* samples, int32_t length, double fromRate, double toRate,
                     std::vector<double>& out, std::string& error);

} // namespace zelvar::userir
