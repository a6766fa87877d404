// A hostile host session: the plug-in plays a steady 196 Hz tone while the
// host misbehaves in every way it legally may, and some ways it may not.
// Every block has a random length (1 to 2048 frames) and random parameter
// changes; now and then the host changes the program, or saves the state
// and restores it; and every second and a half or so it slips a burst of
// bad samples into the input: NaN, infinities, +-1e30, +-1e38, denormals,
// or a full-scale square wave.
//
// Two instances play side by side, driven alike in everything but the
// bursts: one hears them, the other the clean tone. The session checks
// that every output sample is finite and within the plug-in's bound, that
// after a burst of garbage the output is back on the clean one's within a
// second, and that processing neither allocates nor locks.
#pragma once

#include "host/Module.h"

#include <cstdint>
#include <string>

namespace zelvar::hostile {

struct SessionConfig
{
    int32_t inputChannels = 2;
    int32_t outputChannels = 2;
    double sampleRate = 48000.0;
    double quality = 1.0; // "Quality", normalized: 0 "Exact", 1 "High"
    uint32_t seed = 1;
    double seconds = 8.0;
    // The largest magnitude an output sample may have.
    double outputBound = 96.0;
    // How far the output may be from the clean instance's one second
    // after a burst of garbage ends. Not nothing: the garbage is heard as
    // silence, on which the gate starts to close, and with a "NG2 Release"
    // near its 500 ms it has opened again to within 1e-4 of its gain only
    // after a second (with the default 25 ms, to 1e-6 within a tenth).
    double recoveryTolerance = 1e-3;
};

struct SessionReport
{
    int64_t frames = 0;
    int32_t blocks = 0;
    int32_t bursts = 0;
    int32_t programChanges = 0;
    int32_t stateRestores = 0;
    double peak = 0.0;          // largest output magnitude seen
    double worstRecovery = 0.0; // largest difference from the clean output, a second after a burst
    int64_t allocations = 0;    // made inside process calls
    int64_t locks = 0;
    bool countsAllocations = false;
    bool countsLocks = false;
    // Empty when the session held; otherwise the first fault, with where.
    std::string failure;
};

SessionReport runSession(const host::Module& module, const SessionConfig& config);

// "seed 3, stereo in, stereo out, 48000 Hz, High"
std::string describe(const SessionConfig& config);

} // namespace zelvar::hostile
