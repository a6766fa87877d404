// A player's own impulse response (a cabinet IR), as an effect streams it:
// whatever the effect builds from the prepared samples (its convolution
// engines), handed between the shell's threads as one object. The shell
// reads and prepares the file, asks the effect to build this off the audio
// thread, passes it to the audio thread without locks and frees it off the
// audio thread again when the effect lets it go.
#pragma once

#include <cstdint>
#include <vector>

class CUserImpulse
{
public:
    virtual ~CUserImpulse() = default;
    // Taps of the impulse the effect streams (0 for the empty one that
    // stands for "no impulse").
    virtual int32_t length() const = 0;
};

// The prepared samples: one or two channels at the stream's rate, level
// matched; a mono impulse serves both sides.
using CUserImpulseChannels = std::vector<std::vector<double>>;
