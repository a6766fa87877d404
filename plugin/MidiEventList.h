// The host's event list of the current block, as the effect sees it, and
// the translation of host events into the effect's MIDI operations.
#pragma once

#include "framework/IMidiEventList.h"

#include "pluginterfaces/vst/ivstevents.h"

class CPlugIn;

namespace Sock2VST3 {

class CVSTMidiEventList : public IMidiEventList
{
public:
    explicit CVSTMidiEventList(CPlugIn* effect);

    // Points the list at a block's input events (null for none) and rewinds.
    void setEventList(Steinberg::Vst::IEventList* events);
    void rewind() { currentIndex = 0; }

    int32_t eventCount() override;
    bool fireEventsAt(int32_t sampleOffset) override;

    // Fetches the event at the current index; false when there is none.
    bool fetchCurrent(Steinberg::Vst::Event& event);
    void advance() { ++currentIndex; }

    // Hands one host event to the effect. Chord events carrying raw MIDI are
    // only honoured when `withRawMidi` is set (the processing loop); true
    // when the event was a note on, note off or poly pressure.
    bool deliver(const Steinberg::Vst::Event& event, bool withRawMidi);

private:
    CPlugIn* effect;
    Steinberg::Vst::IEventList* hostList = nullptr;
    int32_t currentIndex = 0;
};

} // namespace Sock2VST3
