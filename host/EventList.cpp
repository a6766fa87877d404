/*
 * Fixed-capacity IEventList. The events live in a vector sized once at construction, and count_
 * marks how many slots are live. add and the note helpers fill the slots in order. clear() only
 * resets the count, so slots are reused without allocating.
 */
#include "host/EventList.h"

#include <algorithm>

namespace zelvar::host {

using namespace Steinberg;

// A negative maxEvents gives capacity 0, and then every add fails.
EventList::EventList(int32 maxEvents) : events_(static_cast<std::size_t>(std::max(maxEvents, 0)))
{
}

bool EventList::add(const Vst::Event& e)
{
    // Checked before indexing, so a write never goes past the vector.
    if (count_ >= capacity())
        return false;
    events_[static_cast<std::size_t>(count_++)] = e;
    return true;
}

bool EventList::addNoteOn(int32 sampleOffset, int16 channel, int16 pitch, float velocity)
{
    Vst::Event e{};
    e.type = Vst::Event::kNoteOnEvent;
    e.sampleOffset = sampleOffset;
    e.noteOn.channel = channel;
    e.noteOn.pitch = pitch;
    e.noteOn.velocity = velocity;
    // noteId -1 marks the note as carrying no note ID.
    e.noteOn.noteId = -1;
    return add(e);
}

bool EventList::addNoteOff(int32 sampleOffset, int16 channel, int16 pitch, float velocity)
{
    Vst::Event e{};
    e.type = Vst::Event::kNoteOffEvent;
    e.sampleOffset = sampleOffset;
    e.noteOff.channel = channel;
    e.noteOff.pitch = pitch;
    e.noteOff.velocity = velocity;
    e.noteOff.noteId = -1;
    return add(e);
}

tresult PLUGIN_API EventList::getEvent(int32 index, Vst::Event& e)
{
    if (index < 0 || index >= count_)
        return kResultFalse;
    // Copied by value; any pointers inside the event still point at the caller's data.
    e = events_[static_cast<std::size_t>(index)];
    return kResultOk;
}

tresult PLUGIN_API EventList::addEvent(Vst::Event& e)
{
    return add(e) ? kResultOk : kResultFalse;
}

} // namespace zelvar::host
