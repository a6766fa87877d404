// The processor driven through its VST 3 interfaces by the test host, with
// a probe effect that records what reaches it.
#include "ProcessorFixture.h"

#include "framework/DenormalGuard.h"
#include "plugin/ParameterIds.h"

#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/vstspeaker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <thread>

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace zelvar::host;

namespace {

using namespace probe_fixture;

// Control ids are their descriptor positions. The fixed parameters follow in the order listed,
// which is not sorted by id.
TEST_F(ProcessorTest, PublishesControlsAtTheirPositionsThenTheFixedParameters)
{
    create();
    std::vector<ParamID> ids;
    std::map<ParamID, ParameterDescription> byId;
    for (const auto& p : instance->parameters())
    {
        ids.push_back(p.id);
        byId[p.id] = p;
    }
    // Position 7 is a descriptor of an unpublished type: no parameter, and
    // the meter after it keeps its own position.
    const std::vector<ParamID> expected = {0, 1, 2, 3, 4, 5, 6, 8, 0x8005, 0x8006, 0x8000, 0x8001, 0x8002, 0x808,
                                           0x800, 0x802, 0x803, 0x801, 0x804, 0x806, 0x805, 0x807};
    EXPECT_EQ(ids, expected);

    EXPECT_EQ(byId[kGain].title, "Gain");
    EXPECT_EQ(byId[kGain].units, "x");
    EXPECT_EQ(byId[kGain].flags, ParameterInfo::kCanAutomate);
    EXPECT_EQ(byId[kMode].flags, ParameterInfo::kCanAutomate | ParameterInfo::kIsList);
    EXPECT_EQ(byId[kMode].stepCount, 2);
    EXPECT_EQ(byId[kOutMeter].flags, ParameterInfo::kIsReadOnly);
    EXPECT_EQ(byId[kOutMeter].title, "Out");
    EXPECT_EQ(byId[0x808].title, "Bypass");
    EXPECT_EQ(byId[0x808].flags, ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass);
    EXPECT_EQ(byId[0x8005].title, "VectorJoystick X");
    EXPECT_DOUBLE_EQ(byId[0x8005].defaultNormalized, 0.5);
    EXPECT_EQ(byId[0x8001].title, "B2");
    EXPECT_EQ(byId[0x806].title, "MIDI Channel Pressure");

    // Defaults come from the effect's variables when the parameter is made;
    // an enumeration starts at item 0 whatever its variable holds.
    EXPECT_NEAR(byId[kGain].defaultNormalized, 0.5, 1e-9);
    EXPECT_NEAR(byId[kFine].defaultNormalized, 0.625, 1e-9);
    EXPECT_EQ(instance->normalized(kMode), 0.0);
    // A read-only meter's plain value equals its normalized value, as 0.3 mapping to 0.3 shows.
    EXPECT_EQ(instance->normalized(kOutMeter), 0.0);
    EXPECT_EQ(instance->normalizedToPlain(kOutMeter, 0.3), 0.3);
}

TEST_F(ProcessorTest, ParameterTextsFollowPrecisionItemsAndTapers)
{
    create();
    struct Case
    {
        ParamID id;
        double value;
        const char* text;
    };
    // The cases are worked like this. Steps spans 0..10, so 0.3 gives 3. Mode has three items over
    // 0..2, so 0.5 gives item 1 ("Crunch"). The meter prints in dB: 20*log10(0.5) is -6.0206,
    // shown as -6.021. A tiny meter value prints a symbol instead of a number.
    const Case cases[] = {
        {kGain, 0.5, "0.50"},          {kSteps, 0.3, "3"},              {kFine, 0.75, "0.500"},
        {kMode, 0.5, "Crunch"},        {kMode, 1.0, "Lead"},            {kFreq, 0.5, "0.070707"},
        {kLevel, 0.5, "17493.9"},      {kOutMeter, 0.5, "-6.021"},      {kOutMeter, 0.00005, "-\xE2\x88\x9E"},
        {0x8005, 0.25, "0.25"},        {0x800, 0.5, "0.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(instance->valueToString(c.id, c.value).value_or("<none>"), c.text) << c.id << " " << c.value;

    EXPECT_NEAR(instance->stringToValue(kMode, "Lead").value_or(-1), 1.0, 1e-12);
    // A read-only meter parses no text, and "nan" is refused for a normal control.
    EXPECT_FALSE(instance->stringToValue(kOutMeter, "-6").has_value());
    EXPECT_FALSE(instance->stringToValue(kGain, "nan").has_value());
    EXPECT_FALSE(instance->valueToString(kGain, std::nan("")).has_value());
    // Gain spans 0..1, so 7.0 prints as its top, 1.00.
    EXPECT_EQ(instance->valueToString(kGain, 7.0).value_or(""), "1.00"); // pinned to the range
}

// An empty label drops only that button. B1 and B3 stay, and id 0x8001 appears nowhere in the
// list.
TEST_F(ProcessorTest, EmptyButtonLabelLeavesItsParameterOut)
{
    ProbeEffect::config.buttonLabels[1] = "";
    create();
    EXPECT_TRUE(instance->findParameter("B1").has_value());
    EXPECT_FALSE(instance->findParameter("B2").has_value());
    EXPECT_TRUE(instance->findParameter("B3").has_value());
    for (const auto& p : instance->parameters())
        EXPECT_NE(p.id, 0x8001u);
}

TEST_F(ProcessorTest, ControlChangesReachTheEffectThroughTheirTapers)
{
    start();
    auto& changes = buffers->inputChanges();
    changes.add(kGain, 0, 0.3);
    changes.add(kGain, 9, 0.7); // only the last point of a queue counts
    changes.add(kSteps, 0, 0.29);  // plain 2.9 rounds to 3 on the normalized road
    changes.add(kLevel, 0, 0.5);   // automation on a log taper: linear log10(5.5)
    changes.add(kFreq, 0, 0.5);    // volt-octave: the geometric mean, approximately
    changes.add(0x9999, 0, 0.5);   // matches nothing
    ASSERT_EQ(run(4), kResultOk);

    // The gain of 0.7 comes from the point at offset 9, even though the block has only 4 samples.
    EXPECT_FLOAT_EQ(effect().gain, 0.7f);
    EXPECT_EQ(effect().steps, 3);
    // Worked example: 1 + 9*0.5 = 5.5, and log10(5.5) is about 0.7404, so the level is about 20 +
    // 14793 = 14813.
    EXPECT_NEAR(effect().level, 20.0 + 19980.0 * std::log10(5.5), 0.05);
    EXPECT_NEAR(effect().freq, 0.070707, 2e-6);
    // The probe logs a control notification for gain and for steps. The changes to level, freq and
    // the unknown id are not looked up here.
    EXPECT_TRUE(ProbeEffect::log.contains("control 10"));
    EXPECT_TRUE(ProbeEffect::log.contains("control 12"));
    // The changes come before the first frame.
    EXPECT_LT(ProbeEffect::log.indexOf("control 10"), ProbeEffect::log.indexOf("frame 0 2/2"));
}

TEST_F(ProcessorTest, EnumerationIndexRoundsAndNotifiesOnlyOnChange)
{
    start();
    struct Case
    {
        double value;
        uint32_t index;
        bool notified;
    };
    // Starting from index 2: 0.76 of 0..2 is 1.52 -> 2 (no change), 0.74 -> 1.48 -> 1.
    const Case cases[] = {{0.76, 2, false}, {0.74, 1, true}, {0.74, 1, false}, {1.0, 2, true}, {0.0, 0, true}};
    for (const auto& c : cases)
    {
        ProbeEffect::log.clear();
        buffers->inputChanges().add(kMode, 0, c.value);
        ASSERT_EQ(run(1), kResultOk);
        EXPECT_EQ(effect().mode, c.index) << c.value;
        // A repeated 0.74 lands on the same index again, so no notification is logged the second
        // time.
        EXPECT_EQ(ProbeEffect::log.contains("control 11"), c.notified) << c.value;
    }
}

TEST_F(ProcessorTest, FixedParametersDriveButtonsJoystickBypassAndMidi)
{
    start();
    struct Case
    {
        ParamID id;
        double value;
        const char* call;
    };
    // The MIDI values are derived from the normalized value. Pitch bend maps 0..1 onto
    // -8192..8191, with 0.5 at 0. Controllers scale by 127 and truncate: 0.5 gives 63, 0.25 gives
    // 31, and 0.1 gives 12 in the channel-pressure status 208. Sustain (controller 64) sends 127
    // above 0.5 and 0 at 0.5.
    const Case cases[] = {
        {0x8000, 1.0, "control 50"},
        {0x8001, 0.0, "control 51"},
        {0x8002, 0.3, "control 52"},
        {0x8005, 1.0, "mix 0.0000 0.0000 1.0000 0.0040 1.0000 0.5000"},
        {0x800, 0.0, "pitchBend 0 -8192 -1.0000"},
        {0x800, 1.0, "pitchBend 0 8191 1.0000"},
        {0x800, 0.5, "pitchBend 0 0 0.0000"},
        {0x801, 1.0, "modWheel 0 127"},
        {0x802, 0.5, "midi 0 7 63 0"},
        {0x803, 0.25, "midi 0 10 31 0"},
        {0x804, 1.0, "midi 0 11 127 0"},
        {0x805, 0.6, "midi 0 64 127 0"},
        {0x805, 0.5, "midi 0 64 0 0"},
        {0x806, 0.1, "midi 0 208 12 0"},
        {0x807, 1.0, "noteOff 0 0 0 all"},
    };
    for (const auto& c : cases)
    {
        ProbeEffect::log.clear();
        buffers->inputChanges().add(c.id, 0, c.value);
        ASSERT_EQ(run(1), kResultOk);
        ASSERT_FALSE(ProbeEffect::log.calls.empty()) << c.call;
        EXPECT_EQ(ProbeEffect::log.calls.front(), c.call);
    }
}

TEST_F(ProcessorTest, HostValuesOutsideTheRangeArePinnedAndNaNIsIgnored)
{
    start();
    // A NaN is dropped: gain keeps its 0.5, and mode keeps the effect's 2 rather than the
    // parameter's item 0. No notification is logged.
    buffers->inputChanges().add(kGain, 0, std::nan(""));
    buffers->inputChanges().add(kMode, 0, std::nan(""));
    ASSERT_EQ(run(1), kResultOk);
    EXPECT_FLOAT_EQ(effect().gain, 0.5f);
    EXPECT_EQ(effect().mode, 2u);
    EXPECT_FALSE(ProbeEffect::log.contains("control 10"));

    // Out-of-range values pin to the ends of each range: gain 7.5 becomes 1.0, mode -1e30 becomes
    // item 0, and steps 1e300 becomes 10.
    buffers->inputChanges().add(kGain, 0, 7.5);
    buffers->inputChanges().add(kMode, 0, -1e30);
    buffers->inputChanges().add(kSteps, 0, 1e300);
    ASSERT_EQ(run(1), kResultOk);
    EXPECT_FLOAT_EQ(effect().gain, 1.0f);
    EXPECT_EQ(effect().mode, 0u);
    EXPECT_EQ(effect().steps, 10);

    // The same rule on the controller side.
    EXPECT_NE(instance->setNormalized(kGain, std::nan("")), kResultOk);
    EXPECT_EQ(instance->setNormalized(kGain, 3.0), kResultOk);
    EXPECT_EQ(instance->normalized(kGain), 1.0);
}

// With bypass on, the input is copied to the output sample for sample, no frame reaches the
// effect, and both meters are written as 0. A result of 0 rather than -1 shows the queue was
// filled.
TEST_F(ProcessorTest, BypassCopiesInputSkipsTheEffectAndReportsZeroMeters)
{
    start();
    for (int i = 0; i < 8; ++i)
    {
        buffers->input(0)[i] = 0.1f * static_cast<float>(i);
        buffers->input(1)[i] = -0.05f * static_cast<float>(i);
    }
    buffers->inputChanges().add(0x808, 0, 1.0);
    buffers->inputChanges().add(kGain, 0, 0.25); // applied even in a bypassing block
    ASSERT_EQ(run(8), kResultOk);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(buffers->output(0)[i], buffers->input(0)[i]);
        EXPECT_EQ(buffers->output(1)[i], buffers->input(1)[i]);
    }
    EXPECT_EQ(ProbeEffect::log.frames, 0);
    EXPECT_FLOAT_EQ(effect().gain, 0.25f);
    EXPECT_EQ(meterValue(kOutMeter), 0.0);
    EXPECT_EQ(meterValue(kAuxMeter), 0.0);

    buffers->inputChanges().add(0x808, 0, 0.0);
    ASSERT_EQ(run(8), kResultOk);
    EXPECT_EQ(ProbeEffect::log.frames, 8);
    // The probe's per-frame processing is x*2+1, so input 0.3 gives 1.6.
    EXPECT_EQ(buffers->output(0)[3], buffers->input(0)[3] * 2.0f + 1.0f);
    EXPECT_DOUBLE_EQ(meterValue(kOutMeter), 0.75);
    EXPECT_DOUBLE_EQ(meterValue(kAuxMeter), 0.25);
}

TEST_F(ProcessorTest, EventsArriveJustBeforeTheirFrame)
{
    start();
    buffers->inputEvents().addNoteOn(5, 0, 60, 1.0f);
    ASSERT_EQ(run(8), kResultOk);
    // Velocity 1.0 is logged as 127; the later tests' 0.5 is logged as 63.
    const int32_t note = ProbeEffect::log.indexOf("noteOn 0 60 127");
    ASSERT_GE(note, 0);
    // An event at offset 5 is delivered after frame 4 and before frame 5.
    EXPECT_EQ(ProbeEffect::log.calls[static_cast<size_t>(note) - 1], "frame 4 2/2");
    EXPECT_EQ(ProbeEffect::log.calls[static_cast<size_t>(note) + 1], "frame 5 2/2");
}

TEST_F(ProcessorTest, EventsOutOfOrderStopTheDelivery)
{
    start();
    // The note-off at offset 2 follows an event at offset 3. From that event on nothing is
    // delivered, including the note-on at 6.
    buffers->inputEvents().addNoteOn(3, 0, 60, 0.5f);
    buffers->inputEvents().addNoteOff(2, 0, 60, 0.5f);
    buffers->inputEvents().addNoteOn(6, 0, 62, 0.5f);
    ASSERT_EQ(run(8), kResultOk);
    EXPECT_TRUE(ProbeEffect::log.contains("noteOn 0 60 63"));
    EXPECT_FALSE(ProbeEffect::log.contains("noteOff 0 60 63"));
    EXPECT_FALSE(ProbeEffect::log.contains("noteOn 0 62 63"));
}

// An effect that takes frames in runs gets the frames from one event to the
// next in one call, the events exactly where frame-by-frame delivery puts
// them (an event out of order holds back the rest), and the host
// information once per run, at the position after it.
TEST_F(ProcessorTest, FrameRunsGoFromEventToEvent)
{
    ProbeEffect::config.processesFrameRuns = true;
    start();
    buffers->setProjectTimeSamples(100);
    auto& events = buffers->inputEvents();
    events.addNoteOn(0, 0, 60, 0.5f);
    events.addNoteOn(3, 0, 61, 0.5f);
    events.addNoteOn(3, 0, 62, 0.5f);
    events.addNoteOn(7, 0, 63, 0.5f);
    events.addNoteOff(5, 0, 60, 0.5f); // out of order
    events.addNoteOff(9, 0, 61, 0.5f);
    for (int32_t i = 0; i < 12; ++i)
        buffers->input(0)[i] = buffers->input(1)[i] = 0.1f * static_cast<float>(i);
    ASSERT_EQ(run(12), kResultOk);
    std::vector<std::string> calls;
    for (const auto& c : ProbeEffect::log.calls)
        if (c.rfind("frame", 0) != 0)
            calls.push_back(c);
    // Each run is traced from the events. The note at 0 opens, then frames 0..2 form run 3. The
    // two notes at 3 come next, then frames 3..6 form run 4. The note at 7 comes after that. The
    // note-off at 5 is out of order and stops delivery, so frames 7..11 form run 5.
    const std::vector<std::string> expected = {"noteOn 0 60 63", "run 3",         "noteOn 0 61 63", "noteOn 0 62 63",
                                               "run 4",          "noteOn 0 63 63", "run 5"};
    EXPECT_EQ(calls, expected);
    // These are the project time 100 plus the run boundaries 0, 3, 7 and 12.
    const std::vector<uint64_t> positions = {100, 103, 107, 112};
    EXPECT_EQ(ProbeEffect::log.hostPositions, positions);
    EXPECT_EQ(ProbeEffect::log.frames, 12);
    for (int32_t i = 0; i < 12; ++i)
        EXPECT_EQ(buffers->output(1)[i], buffers->input(1)[i] * 2.0f + 1.0f);
}

// "Quality" is a list parameter of its own, outside the control range; the
// effect hears a change once, before the frames of the block that carries
// it, and nothing when the value stays.
TEST_F(ProcessorTest, QualityReachesTheEffectBeforeItsBlock)
{
    // Two items make stepCount 1. Initial item 1 makes the default normalized value 1.0.
    ProbeEffect::config.qualityItems = "Exact,High";
    ProbeEffect::config.initialQuality = 1;
    start();
    constexpr ParamID kQuality = 0x809;
    ParameterInfo info{};
    // The index count-9 must hold quality: nine parameters follow it, the same nine that remain
    // when the effect creates nothing.
    ASSERT_EQ(instance->controller()->getParameterInfo(instance->controller()->getParameterCount() - 9, info),
              kResultOk);
    EXPECT_EQ(info.id, kQuality);
    EXPECT_EQ(info.stepCount, 1);
    EXPECT_EQ(info.defaultNormalizedValue, 1.0);
    EXPECT_NE(info.flags & ParameterInfo::kCanAutomate, 0);

    // 0.2 on the 0..1 item range rounds to item 0. The change sits at offset 3 yet reaches the
    // effect before frame 0.
    buffers->inputChanges().add(kQuality, 3, 0.2);
    ASSERT_EQ(run(4), kResultOk);
    ASSERT_GE(ProbeEffect::log.indexOf("quality 0"), 0);
    EXPECT_LT(ProbeEffect::log.indexOf("quality 0"), ProbeEffect::log.indexOf("frame 0 2/2"));
    // A second 0.0 keeps item 0, so nothing is logged. Then 1.0 moves to item 1, so only two
    // quality calls appear in all.
    buffers->inputChanges().add(kQuality, 0, 0.0);
    ASSERT_EQ(run(4), kResultOk);
    buffers->inputChanges().add(kQuality, 0, 1.0);
    ASSERT_EQ(run(4), kResultOk);
    std::vector<std::string> qualities;
    for (const auto& c : ProbeEffect::log.calls)
        if (c.rfind("quality", 0) == 0)
            qualities.push_back(c);
    EXPECT_EQ(qualities, (std::vector<std::string>{"quality 0", "quality 1"}));
}

TEST_F(ProcessorTest, RawMidiTravelsInMarkedChordEvents)
{
    start();
    static const char16 marker[] = u"VEXAMIDI";
    static const char16 other[] = u"CHORD";
    // The marked chord carries a MIDI message. bassNote holds the status, root the channel, and
    // mask and textLen the two data bytes, as the expected log reads.
    auto chord = [](int32 offset, const char16* text, int16 root, int16 bass, int16 mask, uint16 length) {
        Event e{};
        e.type = Event::kChordEvent;
        e.sampleOffset = offset;
        e.chord.text = text;
        e.chord.root = root;
        e.chord.bassNote = bass;
        e.chord.mask = mask;
        e.chord.textLen = length;
        return e;
    };
    auto& events = buffers->inputEvents();
    // The pitch bend reads the first data byte as low and the second as high. High byte 64 gives
    // 64*128 = 8192, the centre, so 0. The next event has both bytes 0, so -8192.
    events.add(chord(0, marker, 0, 224, 0, 64));
    events.add(chord(0, marker, 0, 224, 0, 0));
    // Status 176 is a controller change. Controller 1 with value 99 on channel 2 is logged as a
    // mod wheel change, and controller 123 as all notes off.
    events.add(chord(1, marker, 2, 176, 1, 99));
    events.add(chord(1, marker, 0, 176, 123, 0));
    // Status 248 is a MIDI clock. The chord with the other text at offset 3 carries no message and
    // logs nothing.
    events.add(chord(2, marker, 0, 248, 0, 0));
    events.add(chord(2, marker, 0, 176, 7, 100)); // not wanted without wantsAllMidi
    events.add(chord(3, other, 0, 224, 0, 0));
    ASSERT_EQ(run(4), kResultOk);
    const std::vector<std::string> midi = [] {
        std::vector<std::string> v;
        for (const auto& c : ProbeEffect::log.calls)
            if (c.rfind("frame", 0) != 0)
                v.push_back(c);
        return v;
    }();
    const std::vector<std::string> expected = {"pitchBend 0 0 0.0000", "pitchBend 0 -8192 -1.0000", "modWheel 2 99",
                                               "noteOff 0 0 0 all", "midiClock"};
    EXPECT_EQ(midi, expected);
}

TEST_F(ProcessorTest, HostInformationUsesTheLow32BitsOfProjectTime)
{
    start();
    // 2^32 + 10 keeps only its low 32 bits, which is 10. Three frames log four positions, one per
    // frame and one after the last.
    buffers->setProjectTimeSamples((int64{1} << 32) + 10);
    ASSERT_EQ(run(3), kResultOk);
    const std::vector<uint64_t> expected = {10, 11, 12, 13};
    EXPECT_EQ(ProbeEffect::log.hostPositions, expected);
    EXPECT_EQ(effect().hostInfo().samplePosition, 13u);
    // 13 samples at 48 kHz is 13/48000 seconds.
    EXPECT_DOUBLE_EQ(effect().hostInfo().timeInSeconds, 13.0 / 48000.0);
    EXPECT_DOUBLE_EQ(effect().hostInfo().tempo, 120.0);

    // Without a context every message carries no record and the effect's
    // copy stays as it was.
    ProbeEffect::log.clear();
    buffers->data().processContext = nullptr;
    ASSERT_EQ(run(3), kResultOk);
    EXPECT_TRUE(ProbeEffect::log.hostPositions.empty());
    // Without a context, the four messages each report a null record, the same count as the
    // positions logged before.
    EXPECT_EQ(ProbeEffect::log.nullHostInfos, 4);
    EXPECT_EQ(effect().hostInfo().samplePosition, 13u);
}

TEST_F(ProcessorTest, SetupAndActivationBothPrepareTheEffect)
{
    create();
    ProbeEffect::log.clear();
    ASSERT_EQ(instance->setupProcessing(96000.0, 256), kResultOk);
    ASSERT_EQ(instance->activate(), kResultOk);
    // setupProcessing and activate each prepare the effect once, and deactivate prepares nothing.
    EXPECT_EQ(ProbeEffect::log.preparedRates, (std::vector<int32_t>{96000, 96000}));
    ASSERT_EQ(instance->deactivate(), kResultOk);
    EXPECT_EQ(ProbeEffect::log.preparedRates.size(), 2u);

    // Rates no audio system produces are refused before they reach the effect.
    for (double bad : {0.0, -44100.0, std::nan(""), 1e12})
        EXPECT_EQ(instance->setupProcessing(bad, 256), kResultFalse) << bad;
    EXPECT_EQ(ProbeEffect::log.preparedRates.size(), 2u);
}

// Hosts deliver changes while the transport stands (and flush before
// saving) in calls without audio: the changes land, nothing else happens.
TEST_F(ProcessorTest, ABlockWithoutBuffersTakesItsChangesAndNothingElse)
{
    start();
    ProcessData& data = buffers->data();
    AudioBusBuffers* outputs = data.outputs;
    float** channels = data.inputs[0].channelBuffers32;
    float* right = channels[1];
    // Each entry removes one piece of the buffer layout around a zero-sample run and puts it back
    // afterwards. The remaining output channel is always restored.
    const std::vector<std::pair<const char*, std::function<void(bool)>>> missing = {
        {"no output buses", [&](bool gone) { data.outputs = gone ? nullptr : outputs; data.numOutputs = gone ? 0 : 1; }},
        {"no input channel array", [&](bool gone) { data.inputs[0].channelBuffers32 = gone ? nullptr : channels; }},
        {"a null channel", [&](bool gone) { channels[1] = gone ? nullptr : right; }},
    };
    double gain = 0.2;
    for (const auto& [what, setMissing] : missing)
    {
        SCOPED_TRACE(what);
        ProbeEffect::log.clear();
        // Gain rises through 0.4, 0.6 and 0.8, so each pass checks a value the earlier one did not
        // set.
        gain += 0.2;
        buffers->inputChanges().add(kGain, 0, gain);
        buffers->inputChanges().add(0x808, 0, 1.0);
        buffers->inputEvents().addNoteOn(0, 0, 60, 1.0f);
        buffers->output(0)[0] = 7.0f;
        setMissing(true);
        EXPECT_EQ(run(0), kResultOk);
        setMissing(false);
        EXPECT_FLOAT_EQ(effect().gain, static_cast<float>(gain));
        EXPECT_EQ(ProbeEffect::log.frames, 0);
        EXPECT_LT(ProbeEffect::log.indexOf("noteOn 0 60 127"), 0);
        // The output buffer was not touched, and no meter queue was written, so meterValue gives
        // -1.
        EXPECT_EQ(buffers->output(0)[0], 7.0f);
        EXPECT_EQ(meterValue(kOutMeter), -1.0);

        // The bypass it carried holds in the next block with audio...
        buffers->input(0)[0] = 0.3f;
        ASSERT_EQ(run(1), kResultOk);
        EXPECT_EQ(buffers->output(0)[0], 0.3f);
        EXPECT_EQ(ProbeEffect::log.frames, 0);
        // ...and a buffer-less call ends it again.
        buffers->inputChanges().add(0x808, 0, 0.0);
        setMissing(true);
        ASSERT_EQ(run(0), kResultOk);
        setMissing(false);
        ASSERT_EQ(run(1), kResultOk);
        // Bypass ended in the buffer-less call, so the single frame of this block reaches the
        // effect.
        EXPECT_EQ(ProbeEffect::log.frames, 1);
        // No gain ramp points into the host's queue of the buffer-less call.
        EXPECT_FLOAT_EQ(effect().gain, static_cast<float>(gain));
    }
}

// Flush-to-zero holds while the effect runs, on the thread that processes,
// and only then: the thread that created the plug-in (a host's user
// interface) keeps its mode, and the audio thread gets its own back.
TEST_F(ProcessorTest, DenormalsAreFlushedOnlyInsideProcessing)
{
    // The skip applies where the guard has no flush bits to set.
    if (CDenormalGuard::kFlushBits == 0)
        GTEST_SKIP() << "no flush-to-zero mode on this processor";
    // The two values start different, so the check fails if the thread never wrote them.
    CDenormalGuard::Mode creatorBefore = 1, creatorAfter = 0;
    // The plug-in is created and activated on a thread with flushing off, and that thread's mode
    // must come back unchanged.
    std::thread([&] {
        const CDenormalGuard::Mode off = CDenormalGuard::mode() & ~CDenormalGuard::kFlushBits;
        CDenormalGuard::setMode(off);
        creatorBefore = CDenormalGuard::controls();
        start();
        creatorAfter = CDenormalGuard::controls();
    }).join();
    EXPECT_EQ(creatorAfter, creatorBefore);

    std::vector<CDenormalGuard::Mode> before, after;
    std::thread([&] {
        // The processing thread enters with flushing off, then on, then off. Each time the effect
        // must see the flush bits, and afterwards the thread must get its own mode back.
        for (const bool flushing : {false, true, false})
        {
            const CDenormalGuard::Mode mode = CDenormalGuard::mode();
            CDenormalGuard::setMode(flushing ? mode | CDenormalGuard::kFlushBits : mode & ~CDenormalGuard::kFlushBits);
            before.push_back(CDenormalGuard::controls());
            // This is reset so each pass proves the bits were set inside this pass's frames.
            ProbeEffect::log.floatModeInFrame = 0;
            run(4);
            EXPECT_EQ(ProbeEffect::log.floatModeInFrame & CDenormalGuard::kFlushBits, CDenormalGuard::kFlushBits);
            after.push_back(CDenormalGuard::controls());
        }
    }).join();
    EXPECT_EQ(after, before);
}

TEST_F(ProcessorTest, BuffersNarrowerThanTheArrangementAreUsedAsFarAsTheyReach)
{
    start();
    // The arrangement stays stereo, but the output bus now reports one channel. The frame then
    // runs 1/1, and input 0.5 gives 0.5*2+1 = 2.0.
    buffers->data().outputs[0].numChannels = 1;
    buffers->input(0)[0] = 0.5f;
    ASSERT_EQ(run(2), kResultOk);
    EXPECT_EQ(ProbeEffect::log.calls.front(), "frame 0 1/1");
    EXPECT_EQ(buffers->output(0)[0], 2.0f);
}

TEST_F(ProcessorTest, MonoStereoAndMonoIntoStereoAreAcceptedOtherLayoutsRefused)
{
    create();
    IAudioProcessor* p = processor();
    struct Case
    {
        SpeakerArrangement in, out;
        tresult expected;
    };
    // Only mono-to-mono, stereo-to-stereo and mono into stereo are accepted. Stereo into mono, 5.1
    // and empty layouts are refused.
    const Case cases[] = {
        {SpeakerArr::kMono, SpeakerArr::kMono, kResultOk},
        {SpeakerArr::kStereo, SpeakerArr::kStereo, kResultOk},
        {SpeakerArr::kMono, SpeakerArr::kStereo, kResultOk},
        {SpeakerArr::kStereo, SpeakerArr::kMono, kResultFalse},
        {SpeakerArr::k51, SpeakerArr::k51, kResultFalse},
        {SpeakerArr::kEmpty, SpeakerArr::kEmpty, kResultFalse},
    };
    for (const auto& c : cases)
    {
        SpeakerArrangement in = c.in, out = c.out;
        EXPECT_EQ(p->setBusArrangements(&in, 1, &out, 1), c.expected) << c.in << " " << c.out;
    }
    SpeakerArrangement two[2] = {SpeakerArr::kStereo, SpeakerArr::kStereo};
    // Two input buses, null arrays and a negative count are each refused.
    EXPECT_EQ(p->setBusArrangements(two, 2, two, 1), kResultFalse);
    EXPECT_EQ(p->setBusArrangements(nullptr, 1, two, 1), kResultFalse);
    EXPECT_EQ(p->setBusArrangements(two, 1, nullptr, 1), kResultFalse);
    EXPECT_EQ(p->setBusArrangements(two, -1, two, 1), kResultFalse);

    EXPECT_EQ(p->canProcessSampleSize(kSample32), kResultOk);
    // Only 32-bit samples are processed, and setupProcessing refuses 64-bit.
    EXPECT_EQ(p->canProcessSampleSize(kSample64), kResultFalse);
    EXPECT_EQ(instance->setupProcessing(48000.0, 64, kSample64), kResultFalse);
}

TEST_F(ProcessorTest, MonoBlocksRunWithOneChannel)
{
    start(1);
    buffers->input(0)[0] = 0.25f;
    ASSERT_EQ(run(1), kResultOk);
    EXPECT_EQ(ProbeEffect::log.calls.front(), "frame 0 1/1");
    // One channel: 0.25*2+1 = 1.5.
    EXPECT_EQ(buffers->output(0)[0], 1.5f);
}

// A mono input on a stereo output: the effect runs in stereo with the one
// input channel on both sides, frame by frame, in whole blocks and
// bypassed; a garbage sample is silenced on both.
TEST_F(ProcessorTest, AMonoInputIntoAStereoOutputFeedsBothSides)
{
    for (const bool wholeBlocks : {false, true})
    {
        SCOPED_TRACE(wholeBlocks ? "whole blocks" : "frames");
        ProbeEffect::config.processWholeBuffers = wholeBlocks;
        // Each pass builds a fresh plug-in and buffers, because the mode is read at creation.
        create();
        ProcessConfig config;
        config.inputChannels = 1;
        config.outputChannels = 2;
        buffers = std::make_unique<ProcessBuffers>(config);
        ASSERT_EQ(instance->setBusArrangements(SpeakerArr::kMono, SpeakerArr::kStereo), kResultOk);
        ASSERT_EQ(instance->setupProcessing(48000.0, 64), kResultOk);
        ASSERT_EQ(instance->activate(), kResultOk);
        ProbeEffect::log.clear();
        buffers->input(0)[0] = 0.25f;
        buffers->input(0)[1] = -1.0f;
        ASSERT_EQ(run(2), kResultOk);
        EXPECT_EQ(ProbeEffect::log.calls.front(), wholeBlocks ? "block 2 2 events 0" : "frame 0 2/2");
        // Frame by frame, 0.25 gives 1.5 and -1 gives -1. The probe's whole-block path gives 0.75
        // and -0.5, which is the input plus 0.5. Both sides get the same value.
        const float first = wholeBlocks ? 0.75f : 1.5f, second = wholeBlocks ? -0.5f : -1.0f;
        EXPECT_EQ(buffers->output(0)[0], first);
        EXPECT_EQ(buffers->output(1)[0], first);
        EXPECT_EQ(buffers->output(0)[1], second);
        EXPECT_EQ(buffers->output(1)[1], second);
    }
    ProbeEffect::config.processWholeBuffers = false;

    // Bypassed, a wire to both sides that passes no garbage on.
    const auto bypass = instance->findParameter("Bypass");
    ASSERT_TRUE(bypass.has_value());
    buffers->inputChanges().add(bypass->id, 0, 1.0);
    buffers->input(0)[0] = 0.5f;
    // The infinite sample comes out as 0 on both sides, while 0.5 is copied.
    buffers->input(0)[1] = std::numeric_limits<float>::infinity();
    ASSERT_EQ(run(2), kResultOk);
    for (int32 c = 0; c < 2; ++c)
    {
        EXPECT_EQ(buffers->output(c)[0], 0.5f);
        EXPECT_EQ(buffers->output(c)[1], 0.0f);
    }
}

TEST_F(ProcessorTest, WholeBlockModeHandsOverTheBlockAndLeavesEventsToTheEffect)
{
    ProbeEffect::config.processWholeBuffers = true;
    start();
    buffers->inputEvents().addNoteOn(0, 0, 60, 1.0f);
    buffers->input(1)[2] = 1.0f;
    ASSERT_EQ(run(16), kResultOk);
    // The effect reads the block's events itself; firing an offset twice
    // delivers its events once.
    EXPECT_EQ(ProbeEffect::log.calls,
              (std::vector<std::string>{"block 2 16 events 1", "noteOn 0 60 127", "fired yes no"}));
    // Sample 2 of the right channel goes from 1.0 to 1.5 through the whole-block path. The output
    // meter is reported as 0.
    EXPECT_EQ(buffers->output(1)[2], 1.5f);
    EXPECT_EQ(meterValue(kOutMeter), 0.0);
}

TEST_F(ProcessorTest, BusesAreDeclaredForTheEffect)
{
    // The sidechain adds a second input bus: an aux bus with two channels. The event bus has 16
    // channels, and bus indexes 2 and -1 are refused.
    ProbeEffect::config.enableSidechain = 1;
    create();
    IComponent* c = instance->component();
    ASSERT_EQ(c->getBusCount(kAudio, kOutput), 1);
    ASSERT_EQ(c->getBusCount(kAudio, kInput), 2);
    ASSERT_EQ(c->getBusCount(kEvent, kInput), 1);
    BusInfo info{};
    ASSERT_EQ(c->getBusInfo(kAudio, kInput, 1, info), kResultTrue);
    EXPECT_EQ(info.busType, kAux);
    EXPECT_EQ(info.channelCount, 2);
    ASSERT_EQ(c->getBusInfo(kEvent, kInput, 0, info), kResultTrue);
    EXPECT_EQ(info.channelCount, 16);
    EXPECT_NE(c->getBusInfo(kAudio, kInput, 2, info), kResultTrue);
    EXPECT_NE(c->getBusInfo(kAudio, kInput, -1, info), kResultTrue);
}

TEST_F(ProcessorTest, WithoutAnEffectOnlyTheFixedParametersExistAndProcessingFails)
{
    ProbeEffect::config.createNothing = true;
    start();
    std::vector<ParamID> ids;
    for (const auto& p : instance->parameters())
        ids.push_back(p.id);
    // Without an effect only bypass and the eight MIDI parameters remain. Processing fails, the
    // tail is 0, and no MIDI controller is assigned.
    EXPECT_EQ(ids, (std::vector<ParamID>{0x808, 0x800, 0x802, 0x803, 0x801, 0x804, 0x806, 0x805, 0x807}));
    EXPECT_EQ(run(8), kResultFalse);
    EXPECT_EQ(processor()->getTailSamples(), 0u);
    EXPECT_FALSE(instance->midiControllerAssignment(0, 0, kCtrlVolume).has_value());
}

TEST_F(ProcessorTest, TailFollowsTheEffectAndTheRate)
{
    ProbeEffect::config.tailMs = 500.0f;
    start();
    // 500 ms at 48000 Hz is 0.5*48000 = 24000 samples.
    EXPECT_EQ(processor()->getTailSamples(), 24000u);
    // A set infiniteTail flag makes the tail infinite whatever the length in milliseconds.
    ProbeEffect::instance->infiniteTail = 1;
    EXPECT_EQ(processor()->getTailSamples(), kInfiniteTail);
}

TEST_F(ProcessorTest, MidiControllersMapToFixedParametersOrTheLastMatchingControl)
{
    create();
    // Volume maps to 0x802 on every channel tested. Pitch bend and aftertouch map to their own
    // fixed ids, and only bus 0 has assignments.
    for (int16 channel : {0, 5, 15})
        EXPECT_EQ(instance->midiControllerAssignment(0, channel, kCtrlVolume).value_or(0), 0x802u);
    EXPECT_EQ(instance->midiControllerAssignment(0, 0, kPitchBend).value_or(0), 0x800u);
    EXPECT_EQ(instance->midiControllerAssignment(0, 0, kAfterTouch).value_or(0), 0x806u);
    EXPECT_FALSE(instance->midiControllerAssignment(1, 0, kCtrlVolume).has_value());
    // When two controls answer controller 20, the later one, kFine, wins. Controller 21 matches
    // nothing, and the id out-parameter is cleared to 0.
    EXPECT_EQ(instance->midiControllerAssignment(0, 0, 20).value_or(0), kFine); // two controls answer 20
    ParamID id = 77;
    EXPECT_EQ(instance->midiMapping()->getMidiControllerAssignment(0, 0, 21, id), kResultFalse);
    EXPECT_EQ(id, 0u);
}

TEST_F(ProcessorTest, ControllerChangesAreForwardedToTheEditorHook)
{
    create();
    ProbeEffect::log.clear();
    ASSERT_EQ(instance->setNormalized(kGain, 0.25), kResultOk);
    // The editor hook logs the id and the normalized value, to three decimals.
    EXPECT_EQ(ProbeEffect::log.calls, (std::vector<std::string>{"editor changed 0 0.250"}));
    // The controller path never writes the effect's variable.
    EXPECT_FLOAT_EQ(effect().gain, 0.5f);
}

TEST_F(ProcessorTest, GeneratorsGetSilenceAndTheirOwnBusLayout)
{
    ProbeEffect::config.outputOnly = true;
    start();
    // A generator has no input bus and accepts only a stereo output with no inputs.
    EXPECT_EQ(instance->component()->getBusCount(kAudio, kInput), 0);
    SpeakerArrangement out = SpeakerArr::kStereo, mono = SpeakerArr::kMono;
    EXPECT_EQ(processor()->setBusArrangements(nullptr, 0, &out, 1), kResultOk);
    EXPECT_EQ(processor()->setBusArrangements(nullptr, 0, &mono, 1), kResultFalse);
    ASSERT_EQ(run(2), kResultOk);
    // The input is silence: 0*2+1 = 1.0.
    EXPECT_EQ(buffers->output(0)[0], 1.0f); // 0 * 2 + 1
    // Bypass does not apply to a generator.
    buffers->inputChanges().add(0x808, 0, 1.0);
    ASSERT_EQ(run(2), kResultOk);
    // Both blocks ran their 2 frames, so bypass had no effect.
    EXPECT_EQ(ProbeEffect::log.frames, 4);
}

} // namespace
