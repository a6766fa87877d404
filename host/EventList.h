#pragma once

// Host-side event list for one process call. Capacity is fixed at
// construction so adding and reading events never allocates. Events that
// point at data (sysex bytes, chord texts) are copied shallowly: the caller
// keeps that data alive until the process call returns.
// Reference counting follows HostObject: the owner owns, release() never
// deletes.

#include <vector>

#include "host/HostObject.h"
#include "pluginterfaces/vst/ivstevents.h"

namespace zelvar::host {

class EventList final : public HostObject<Steinberg::Vst::IEventList>
{
public:
    explicit EventList(Steinberg::int32 maxEvents);

    void clear() { count_ = 0; }
    Steinberg::int32 capacity() const { return static_cast<Steinberg::int32>(events_.size()); }

    // Host-side shorthands; false when the list is full.
    bool add(const Steinberg::Vst::Event& e);
    bool addNoteOn(Steinberg::int32 sampleOffset, Steinberg::int16 channel, Steinberg::int16 pitch, float velocity);
    bool addNoteOff(Steinberg::int32 sampleOffset, Steinberg::int16 channel, Steinberg::int16 pitch, float velocity);

    Steinberg::int32 PLUGIN_API getEventCount() override { return count_; }
    // kResultFalse for an index outside [0, getEventCount()).
    Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 index, Steinberg::Vst::Event& e) override;
    // kResultFalse when the list is full.
    Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event& e) override;

private:
    Steinberg::int32 count_ = 0;
    std::vector<Steinberg::Vst::Event> events_;
};

} // namespace zelvar::host
