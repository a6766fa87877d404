// The current block's MIDI events, as the shell offers them to the effect.
#pragma once

#include <cstdint>

class IMidiEventList
{
public:
    virtual ~IMidiEventList() = default;
    virtual int32_t eventCount() = 0;
    // Delivers the events at the current position that carry sampleOffset;
    // true when one of them was a note on, note off or poly pressure.
    virtual bool fireEventsAt(int32_t sampleOffset) = 0;
};
