/*
 * Wraps the host's event list for one block so the effect can see it. setEventList points it at a
 * block and rewinds, fetchCurrent and advance walk it in order, and deliver turns one event into
 * the effect's note, pressure, pitch-bend, mod-wheel, clock or raw MIDI calls. The processor walks
 * it by offset while processing, and fireEventsAt serves callers of the IMidiEventList interface.
 */
#include "plugin/MidiEventList.h"

#include "framework/PlugIn.h"

#include <cmath>

namespace Sock2VST3 {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Host floats (velocity, pressure) are 0..1; anything else, NaN included,
// is pinned so the byte conversion stays defined.
uint8_t unitToMidi(float value)
{
    // Written as !(value > 0) rather than value <= 0 so that NaN lands here too. For example, 0.5
    // gives 63.5, which truncates to 63, and 1.0 or more gives 127.
    if (!(value > 0.0f))
        return 0;
    if (value >= 1.0f)
        return 127;
    return static_cast<uint8_t>(static_cast<int32_t>(value * 127.0f));
}

// Raw MIDI travels in chord events marked with this text.
bool isRawMidiMarker(const TChar* text)
{
    // The text must match all eight marker characters and end right after them, so a longer text
    // fails on text[8]. The loop stops at the first mismatch, so a shorter text stops at its
    // terminator and never reads past it.
    static const char marker[] = "VEXAMIDI";
    if (!text)
        return false;
    for (int i = 0; i < 8; ++i)
        if (text[i] != static_cast<TChar>(marker[i]))
            return false;
    return text[8] == 0;
}

} // namespace

CVSTMidiEventList::CVSTMidiEventList(CPlugIn* owner) : effect(owner) {}

void CVSTMidiEventList::setEventList(IEventList* events)
{
    hostList = events;
    currentIndex = 0;
}

// A negative count from the host reads as zero, so loops bounded by this count do not run at all.
int32_t CVSTMidiEventList::eventCount()
{
    if (!hostList)
        return 0;
    const int32 count = hostList->getEventCount();
    return count > 0 ? count : 0;
}

bool CVSTMidiEventList::fetchCurrent(Event& event)
{
    // Each fetch asks the host for the count again. A failed getEvent reads as no event, which
    // ends every walk over the list.
    if (!hostList || currentIndex < 0 || currentIndex >= eventCount())
        return false;
    return hostList->getEvent(currentIndex, event) == kResultOk;
}

bool CVSTMidiEventList::deliver(const Event& event, bool withRawMidi)
{
    if (!effect)
        return false;
    // Only the three note-style cases return true. A chord returns false even when it was acted
    // on, so callers that count note events never count raw MIDI.
    switch (event.type)
    {
        case Event::kNoteOnEvent:
            effect->noteOn(static_cast<uint8_t>(event.noteOn.channel), static_cast<uint8_t>(event.noteOn.pitch),
                           unitToMidi(event.noteOn.velocity));
            return true;
        case Event::kNoteOffEvent:
            effect->noteOff(static_cast<uint8_t>(event.noteOff.channel), static_cast<uint8_t>(event.noteOff.pitch),
                            unitToMidi(event.noteOff.velocity), false);
            return true;
        case Event::kPolyPressureEvent:
            effect->midiMessage(static_cast<uint8_t>(event.polyPressure.channel), 160,
                                static_cast<uint8_t>(event.polyPressure.pitch),
                                unitToMidi(event.polyPressure.pressure));
            return true;
        case Event::kChordEvent:
        {
            if (!withRawMidi || !isRawMidiMarker(event.chord.text))
                return false;
            // Raw MIDI bytes are carried in chord fields: root holds the channel, bassNote the
            // status, and mask and textLen the two data bytes.
            const auto channel = static_cast<uint8_t>(event.chord.root);
            const auto status = static_cast<uint8_t>(event.chord.bassNote);
            const auto data1 = static_cast<uint8_t>(event.chord.mask);
            const auto data2 = static_cast<uint8_t>(event.chord.textLen);
            // Status 176 with data1 1 goes to modWheel, and with data1 123 to an all-notes-off
            // call. Status 248 goes to midiClock and 224 to pitchBend. Anything else reaches
            // midiMessage only when the effect asks for all MIDI.
            if (status == 176 && data1 == 1)
                effect->modWheel(channel, data2);
            else if (status == 176 && data1 == 123)
                effect->noteOff(channel, 0, 0, true);
            else if (status == 248)
                effect->midiClock();
            else if (status == 224)
            {
                // This is a 14-bit value with data2 as the high part. Data1 0 with data2 64 gives
                // 0, both at 127 give 8191, and both at 0 give -8192. For the float, -8192 is
                // raised to -8191 so that it reads exactly -1.0.
                const int32_t value = ((data2 & 0x7F) * 128 + (data1 & 0x7F)) - 8192;
                const int32_t forNormalized = value == -8192 ? -8191 : value;
                effect->pitchBend(channel, value, static_cast<float>(forNormalized) / 8191.0f);
            }
            else if (effect->wantsAllMidi)
                effect->midiMessage(channel, status, data1, data2);
            return false;
        }
        default:
            return false;
    }
}

// Delivers, without raw MIDI, every event from the current one on whose offset equals
// sampleOffset, and stops at the first that differs. Returns true only when something was
// delivered and at least one of those events was a note on, note off or poly pressure.
bool CVSTMidiEventList::fireEventsAt(int32_t sampleOffset)
{
    bool sawNoteEvent = false;
    Event event{};
    bool delivered = false;
    while (fetchCurrent(event) && event.sampleOffset == sampleOffset)
    {
        sawNoteEvent |= deliver(event, false);
        advance();
        delivered = true;
    }
    return delivered && sawNoteEvent;
}

} // namespace Sock2VST3
