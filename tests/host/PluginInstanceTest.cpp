/*
 * Tests for the host's Module and PluginInstance, run against a fake plug-in that logs its calls,
 * arrangements, process setup and live-object count in a record outside the fixture. Each test
 * builds a PluginInstance from the fixture's Module and drives it through initialization, bus
 * layout, process setup, activation, state and parameter helpers. It then compares the logged call
 * order with the order the host must keep. A parameterized suite makes initialization fail at each
 * step and checks that only the parts that were initialized get terminated, and that everything is
 * released at the failure. ProcessTest pushes blocks through ProcessBuffers to check audio,
 * parameter queues, events, transport context, block limits and that no allocations happen during
 * processing.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "FakePlugin.h"
#include "host/Module.h"
#include "host/PluginInstance.h"
#include "host/ProcessBuffers.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "pluginterfaces/vst/vstspeaker.h"

namespace zelvar::host {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using Calls = std::vector<std::string>;
namespace fake = test::fake;

// Base fixture. Derived fixtures declare their PluginInstance members after the base's module, so
// the module is built first and outlives every instance.
class PluginInstanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The record is shared by every test, so calls and failure flags left by an earlier test
        // are cleared here.
        fake::resetRecord();
        factoryRefsBefore = fake::factoryRefCount();
        // An ASSERT in SetUp skips the test body when the factory could not be obtained; error()
        // carries the reason.
        ASSERT_TRUE(module.ok()) << module.error();
    }
    // Checked after derived fixtures have destroyed their instances.
    ~PluginInstanceTest() override { EXPECT_EQ(fake::record().liveObjects, 0) << "a plug-in object was leaked"; }

    Calls& calls() { return fake::record().calls; }

    Steinberg::uint32 factoryRefsBefore = 0;
    // The module is built from the fake's factory function rather than from a loaded library.
    Module module{&fake::getFactory};
};

// A second module over the same factory must add exactly one factory reference and hand over a
// host context that answers IHostApplication. Leaving the scope must drop both.
TEST_F(PluginInstanceTest, InProcessModuleGivesTheFactoryAContextAndReleasesIt)
{
    const Steinberg::uint32 held = fake::factoryRefCount();
    {
        Module second(&fake::getFactory);
        ASSERT_TRUE(second.ok());
        EXPECT_EQ(second.classes().size(), 4u);
        // With no library behind the module, even the standard factory entry name resolves to
        // null.
        EXPECT_EQ(second.symbol("GetPluginFactory"), nullptr);
        EXPECT_EQ(fake::factoryRefCount(), held + 1);
        EXPECT_EQ(fake::factoryHostContext(), second.hostContext());
        FUnknownPtr<IHostApplication> app(second.hostContext());
        EXPECT_TRUE(app);
    }
    // Back to the count held by the fixture's own module.
    EXPECT_EQ(fake::factoryRefCount(), held);
    // The factory outlives the module here; it must not keep a dead context.
    EXPECT_EQ(fake::factoryHostContext(), nullptr);
}

// The default constructor picks the single-component effect. Its controller is the component
// itself, so one object receives every call in the list checked at the end.
TEST_F(PluginInstanceTest, SingleComponentEffectRunsTheWholeLifecycle)
{
    {
        PluginInstance plugin(module);
        ASSERT_TRUE(plugin.ok()) << plugin.error();
        // The controller class listed first is not an audio module class.
        EXPECT_EQ(plugin.classId(), fake::kSingleCid);
        EXPECT_FALSE(plugin.hasSeparateController());
        EXPECT_NE(plugin.controller(), nullptr);
        EXPECT_EQ(fake::record().initializeContext, module.hostContext());

        // The aux input keeps the arrangement the plug-in reported for it.
        EXPECT_EQ(plugin.setBusArrangements(SpeakerArr::kMono, SpeakerArr::kStereo), kResultOk);
        // The input side gets two arrangements: the requested mono main bus, then the stereo aux
        // bus unchanged.
        EXPECT_EQ(fake::record().inputArrangements, (std::vector<SpeakerArrangement>{SpeakerArr::kMono, SpeakerArr::kStereo}));
        EXPECT_EQ(fake::record().outputArrangements, std::vector<SpeakerArrangement>{SpeakerArr::kStereo});

        // The fake refuses 64-bit samples, and the host passes kResultFalse on instead of
        // succeeding.
        EXPECT_EQ(plugin.setupProcessing(44100.0, 256, kSample64), kResultFalse) << "unsupported sample size";
        ASSERT_EQ(plugin.setupProcessing(44100.0, 256, kSample32, kRealtime), kResultOk);
        EXPECT_EQ(fake::record().setup.sampleRate, 44100.0);
        EXPECT_EQ(fake::record().setup.maxSamplesPerBlock, 256);
        EXPECT_EQ(fake::record().setup.processMode, kRealtime);
        EXPECT_EQ(fake::record().setup.symbolicSampleSize, kSample32);

        ASSERT_EQ(plugin.activate(), kResultOk);
        EXPECT_TRUE(plugin.isActive());
        // A second activate returns kResultOk without calling the plug-in again; the call list
        // below shows a single "setActive 1" before the deactivate.
        EXPECT_EQ(plugin.activate(), kResultOk); // already on: no second setActive
        // Deactivation switches processing off before setActive 0, the reverse of activation's
        // setActive 1 followed by setProcessing 1.
        ASSERT_EQ(plugin.deactivate(), kResultOk);
        EXPECT_FALSE(plugin.isActive());
        ASSERT_EQ(plugin.activate(), kResultOk);
        // Left active on purpose: terminate() has to switch it off.
        plugin.terminate();
        // After terminate the interfaces are null and later calls return kNotInitialized instead
        // of touching released objects.
        EXPECT_FALSE(plugin.ok());
        EXPECT_EQ(plugin.processor(), nullptr);
        EXPECT_EQ(plugin.controller(), nullptr);
        EXPECT_EQ(plugin.setupProcessing(48000.0, 64), kNotInitialized);
        EXPECT_TRUE(plugin.parameters().empty());
        // A count of 1 means only the instance's own reference is left, so the plug-in gave the
        // handler back during terminate.
        EXPECT_EQ(plugin.componentHandler().refCount(), 1u) << "the plug-in kept a handler reference";
    }
    // Activation pairs nest setProcessing inside setActive. terminate switches the still-active
    // plug-in off first, and deletion comes last.
    EXPECT_EQ(calls(), (Calls{"single initialize", "single setComponentHandler", "single setBusArrangements",
                              "single setupProcessing", "single setActive 1", "single setProcessing 1",
                              "single setProcessing 0", "single setActive 0", "single setActive 1",
                              "single setProcessing 1", "single setProcessing 0", "single setActive 0",
                              "single terminate", "single deleted"}));
}

// Component and controller are separate classes. They are connected both ways, and the controller
// receives the component's state through getState then setComponentState. Teardown runs in
// reverse: deactivate, disconnect both, then terminate the controller before the component.
TEST_F(PluginInstanceTest, SplitEffectIsConnectedFedItsStateAndTornDownInOrder)
{
    {
        PluginInstance plugin(module, fake::kSplitCid);
        ASSERT_TRUE(plugin.ok()) << plugin.error();
        EXPECT_TRUE(plugin.hasSeparateController());
        EXPECT_NE(plugin.controller(), nullptr);
        EXPECT_NE(plugin.unitInfo(), nullptr);
        EXPECT_NE(plugin.midiMapping(), nullptr);
        // The controller learnt the component's initial drive from its state.
        EXPECT_DOUBLE_EQ(plugin.normalized(fake::kDriveId), 0.625);
        // A processor may leave setProcessing unimplemented.
        EXPECT_EQ(plugin.activate(), kResultOk);
    }
    // No setProcessing appears, since this processor leaves it unimplemented, yet activate still
    // reports success.
    EXPECT_EQ(calls(), (Calls{"component initialize", "controller initialize", "component connect",
                              "controller connect", "component getState", "controller setComponentState",
                              "component setActive 1", "component setActive 0", "component disconnect",
                              "controller disconnect", "controller terminate", "component terminate"}));
}

// setState hands the bytes to the component and then to the controller through setComponentState,
// so the controller's drive follows the restored state.
TEST_F(PluginInstanceTest, StateRoundTripReachesTheSeparateController)
{
    PluginInstance plugin(module, fake::kSplitCid);
    ASSERT_TRUE(plugin.ok()) << plugin.error();
    std::vector<std::uint8_t> state;
    ASSERT_EQ(plugin.getState(state), kResultOk);
    // The fake's state is a single double holding the drive value.
    ASSERT_EQ(state.size(), sizeof(double));

    const double drive = 0.75;
    std::vector<std::uint8_t> changed(sizeof(double));
    std::memcpy(changed.data(), &drive, sizeof(double));
    // Cleared so that only the calls made by setState are compared.
    calls().clear();
    ASSERT_EQ(plugin.setState(changed), kResultOk);
    EXPECT_EQ(calls(), (Calls{"component setState", "controller setComponentState"}));
    EXPECT_DOUBLE_EQ(plugin.normalized(fake::kDriveId), 0.75);
    ASSERT_EQ(plugin.getState(state), kResultOk);
    EXPECT_EQ(state, changed);

    // An empty state is refused by the plug-in, and the host reports that refusal rather than
    // success.
    EXPECT_NE(plugin.setState({}), kResultOk) << "a truncated state must be refused by the plug-in";
}

// When the component is its own controller, forwarding the state to setComponentState would apply
// it twice. Here the gain saved at 0.3 comes back after being moved to 0.9, without that call.
TEST_F(PluginInstanceTest, SingleComponentStateIsNotSentTwice)
{
    PluginInstance plugin(module);
    ASSERT_TRUE(plugin.ok()) << plugin.error();
    std::vector<std::uint8_t> state;
    ASSERT_EQ(plugin.setNormalized(fake::kGainId, 0.3), kResultOk);
    ASSERT_EQ(plugin.getState(state), kResultOk);
    ASSERT_EQ(plugin.setNormalized(fake::kGainId, 0.9), kResultOk);
    ASSERT_EQ(plugin.setState(state), kResultOk);
    EXPECT_DOUBLE_EQ(plugin.normalized(fake::kGainId), 0.3);
    for (const std::string& call : calls())
        EXPECT_NE(call, "single setComponentState");
}

// These helpers query the split controller: descriptions, lookup by title, value and string
// conversion, plain and normalized mapping, program names and MIDI mapping.
TEST_F(PluginInstanceTest, ParameterProgramAndMidiHelpers)
{
    PluginInstance plugin(module, fake::kSplitCid);
    ASSERT_TRUE(plugin.ok()) << plugin.error();

    const std::vector<ParameterDescription> params = plugin.parameters();
    ASSERT_EQ(params.size(), 2u);
    EXPECT_EQ(params[0].title, "Drive");
    EXPECT_EQ(params[0].units, "dB");
    EXPECT_DOUBLE_EQ(params[0].defaultNormalized, 0.25);

    const std::optional<ParameterDescription> mode = plugin.findParameter("Amp Mode");
    ASSERT_TRUE(mode);
    EXPECT_EQ(mode->id, fake::kModeId);
    EXPECT_EQ(mode->stepCount, 2);
    EXPECT_TRUE(mode->flags & ParameterInfo::kIsList);
    // Lookup needs the whole title; "Amp" is only a prefix of "Amp Mode".
    EXPECT_FALSE(plugin.findParameter("Amp"));

    // A list parameter with stepCount 2 has three entries, at 0, 0.5 and 1; 0.5 prints as "Crunch"
    // and "Lead" parses back to 1.0.
    EXPECT_EQ(plugin.valueToString(fake::kModeId, 0.5), std::optional<std::string>("Crunch"));
    EXPECT_EQ(plugin.stringToValue(fake::kModeId, "Lead"), std::optional<ParamValue>(1.0));
    EXPECT_FALSE(plugin.stringToValue(fake::kModeId, "Jazz"));
    // An unknown id gives an empty optional rather than an error code.
    EXPECT_FALSE(plugin.valueToString(999, 0.5));
    // The plain values come from the fake controller's own mapping: 0.5 maps to 12, and 6 maps
    // back to 0.25.
    EXPECT_DOUBLE_EQ(plugin.normalizedToPlain(fake::kDriveId, 0.5), 12.0);
    EXPECT_DOUBLE_EQ(plugin.plainToNormalized(fake::kDriveId, 6.0), 0.25);

    EXPECT_EQ(plugin.setNormalized(fake::kDriveId, 0.5), kResultOk);
    EXPECT_DOUBLE_EQ(plugin.normalized(fake::kDriveId), 0.5);

    EXPECT_EQ(plugin.programListCount(), 1);
    // Non-ASCII names, one outside the BMP, survive the UTF-16 to UTF-8 trip.
    EXPECT_EQ(plugin.programNames(0), (std::vector<std::string>{"Crunch", "Lead \xC3\x9C" "ber \xF0\x9F\x8E\xB8"}));
    // An index past the single program list gives an empty vector.
    EXPECT_TRUE(plugin.programNames(1).empty());

    // The arguments are bus 0, channel 0 and the controller number; the next controller number has
    // no mapping.
    EXPECT_EQ(plugin.midiControllerAssignment(0, 0, fake::kDriveMidiCc), std::optional<ParamID>(fake::kDriveId));
    EXPECT_FALSE(plugin.midiControllerAssignment(0, 0, fake::kDriveMidiCc + 1));
}

// turnKnob makes the fake controller report a full edit gesture and a restart. The handler logs
// each callback in order, and the typed accessors filter that log by kind.
TEST_F(PluginInstanceTest, ComponentHandlerRecordsWhatTheControllerReports)
{
    PluginInstance plugin(module);
    ASSERT_TRUE(plugin.ok()) << plugin.error();
    fake::turnKnob(plugin.controller(), fake::kGainId, 0.8);

    using Kind = ComponentHandler::Call::Kind;
    const std::vector<ComponentHandler::Call> recorded = plugin.componentHandler().calls();
    ASSERT_EQ(recorded.size(), 4u);
    EXPECT_EQ(recorded[0].kind, Kind::BeginEdit);
    EXPECT_EQ(recorded[1].kind, Kind::PerformEdit);
    EXPECT_EQ(recorded[2].kind, Kind::EndEdit);
    EXPECT_EQ(recorded[3].kind, Kind::RestartComponent);
    EXPECT_EQ(plugin.componentHandler().beginEdits(), std::vector<ParamID>{fake::kGainId});
    ASSERT_EQ(plugin.componentHandler().performEdits().size(), 1u);
    EXPECT_EQ(plugin.componentHandler().performEdits()[0].id, fake::kGainId);
    EXPECT_EQ(plugin.componentHandler().performEdits()[0].value, 0.8);
    EXPECT_EQ(plugin.componentHandler().endEdits(), std::vector<ParamID>{fake::kGainId});
    EXPECT_EQ(plugin.componentHandler().restarts(), std::vector<int32>{kParamValuesChanged});

    // clear empties the log so a later gesture can be checked on its own.
    plugin.componentHandler().clear();
    EXPECT_TRUE(plugin.componentHandler().calls().empty());
}

// One failure case: the class to create (none means the default choice), which initialize call
// fails, text the error must contain, and the calls expected.
struct CreationFailure
{
    const char* name;
    std::optional<FUID> classId;
    bool failComponentInit;
    bool failControllerInit;
    const char* expectedError;
    Calls expectedCalls; // only what was initialized is terminated
};

// Lets gtest print the case name in failure messages instead of the struct's raw bytes.
void PrintTo(const CreationFailure& f, std::ostream* os)
{
    *os << f.name;
}

// Inherits the base fixture so each case also gets its SetUp and its leak check.
class PluginCreationFailure : public PluginInstanceTest, public ::testing::WithParamInterface<CreationFailure>
{
};

TEST_P(PluginCreationFailure, ReportsTheStepAndReleasesEverything)
{
    const CreationFailure& c = GetParam();
    // The failure flags must be set before construction, since creation runs inside the
    // constructor.
    fake::record().failComponentInit = c.failComponentInit;
    fake::record().failControllerInit = c.failControllerInit;
    {
        // The optional holds whichever constructor runs. The instance is destroyed at the closing
        // brace, so calls made during destruction are included in the comparison.
        std::optional<PluginInstance> plugin;
        if (c.classId)
            plugin.emplace(module, *c.classId);
        else
            plugin.emplace(module);
        EXPECT_FALSE(plugin->ok());
        EXPECT_NE(plugin->error().find(c.expectedError), std::string::npos) << plugin->error();
        EXPECT_EQ(plugin->component(), nullptr);
        EXPECT_EQ(plugin->controller(), nullptr);
        EXPECT_EQ(plugin->activate(), kNotInitialized);
        std::vector<std::uint8_t> state;
        EXPECT_EQ(plugin->getState(state), kNotInitialized);
        // Checked while the instance is still alive.
        EXPECT_EQ(fake::record().liveObjects, 0) << "released at the failure, not only in the destructor";
    }
    EXPECT_EQ(calls(), c.expectedCalls);
}

// UnknownClass and NotAComponent fail before anything is initialized, so no calls are logged. A
// component whose initialize fails is deleted without terminate. When the controller fails to
// initialize or cannot be created, only the component is terminated.
const CreationFailure kCreationFailures[] = {
    {"UnknownClass", FUID(1, 2, 3, 4), false, false, "cannot create class", {}},
    {"NotAComponent", fake::kSplitControllerCid, false, false, "as IComponent", {}},
    {"ComponentInitializeFails", std::nullopt, true, false, "IComponent::initialize failed",
     {"single initialize", "single deleted"}},
    {"ControllerInitializeFails", fake::kSplitCid, false, true, "IEditController::initialize failed",
     {"component initialize", "controller initialize", "component terminate"}},
    {"ControllerClassMissing", fake::kOrphanCid, false, false, "cannot create edit controller class",
     {"component initialize", "component terminate"}},
};

// The case name becomes the test name, so each name has to be a unique identifier.
INSTANTIATE_TEST_SUITE_P(Cases, PluginCreationFailure, ::testing::ValuesIn(kCreationFailures),
                         [](const ::testing::TestParamInfo<CreationFailure>& p) { return p.param.name; });

// A plain TEST without the fixture: a factory function that returns null leaves the module
// unloaded, and the instance reports that.
TEST(PluginInstanceModule, UnloadedModuleIsReported)
{
    Module broken([]() -> IPluginFactory* { return nullptr; });
    PluginInstance plugin(broken);
    EXPECT_FALSE(plugin.ok());
    EXPECT_NE(plugin.error().find("module not loaded"), std::string::npos) << plugin.error();
}

// --- processing -------------------------------------------------------------

class ProcessTest : public PluginInstanceTest
{
protected:
    // Lays out the buses, sets up processing and activates, the order a host must follow before
    // any process call.
    void start(ProcessBuffers& io, double sampleRate)
    {
        ASSERT_TRUE(plugin.ok()) << plugin.error();
        ASSERT_EQ(plugin.setBusArrangements(io.inputArrangement(), io.outputArrangement()), kResultOk);
        ASSERT_EQ(plugin.setupProcessing(sampleRate, io.maxBlock()), kResultOk);
        ASSERT_EQ(plugin.activate(), kResultOk);
    }

    // Built from the base's module and destroyed before the base destructor's leak check.
    PluginInstance plugin{module};
};

// Runs once in mono and once in stereo. Each pass builds fresh buffers and deactivates at the end
// so the next pass can set the layout again.
TEST_F(ProcessTest, OneBlockCarriesAudioParametersAndTransport)
{
    for (int32 channels : {1, 2})
    {
        SCOPED_TRACE(channels);
        ProcessConfig config;
        config.inputChannels = channels;
        config.outputChannels = channels;
        config.maxBlock = 64;
        config.sampleRate = 44100.0;
        ProcessBuffers io(config);
        start(io, config.sampleRate);
        io.setTempo(90.0);
        io.setTimeSignature(3, 4);

        for (int32 ch = 0; ch < channels; ++ch)
            for (int32 i = 0; i < 64; ++i)
                io.input(ch)[i] = static_cast<float>((ch + 1) * (i - 32)) / 64.0f;
        // Placed at offset 0, so the gain holds for the whole block.
        ASSERT_TRUE(io.inputChanges().add(fake::kGainId, 0, 0.25)); // gain 0.5
        ASSERT_TRUE(io.inputEvents().addNoteOn(0, 0, 60, 1.0f));
        ASSERT_EQ(io.process(plugin.processor(), 64), kResultOk);

        EXPECT_EQ(fake::record().lastNumSamples, 64);
        EXPECT_EQ(fake::record().lastInputParameterCount, 1);
        EXPECT_EQ(fake::record().lastEventCount, 1);
        for (int32 ch = 0; ch < channels; ++ch)
            for (int32 i = 0; i < 64; ++i)
                ASSERT_FLOAT_EQ(io.output(ch)[i], 0.5f * io.input(ch)[i]) << "channel " << ch << " sample " << i;
        ParamValue peak = 0.0;
        ASSERT_NE(io.outputChanges().find(fake::kPeakId), nullptr);
        ASSERT_TRUE(io.outputChanges().find(fake::kPeakId)->lastValue(peak));
        // The largest input magnitude is at sample 0 of the last channel: channels·32/64, times
        // gain 0.5. In stereo that gives 0.5·2·0.5 = 0.5.
        EXPECT_DOUBLE_EQ(peak, 0.5 * channels * 32.0 / 64.0);

        const ProcessContext& ctx = fake::record().lastContext;
        EXPECT_EQ(ctx.sampleRate, 44100.0);
        EXPECT_EQ(ctx.projectTimeSamples, 0);
        EXPECT_EQ(ctx.tempo, 90.0);
        EXPECT_EQ(ctx.timeSigNumerator, 3);
        EXPECT_EQ(ctx.timeSigDenominator, 4);
        // Only these bits have to be set; others may be set as well.
        const uint32 needed = ProcessContext::kTempoValid | ProcessContext::kTimeSigValid | ProcessContext::kPlaying;
        EXPECT_EQ(ctx.state & needed, needed);

        // The next block starts with empty inputs and a later project time.
        ASSERT_EQ(io.process(plugin.processor(), 32), kResultOk);
        // process clears the input queues and events after each block, and moves project time on
        // by the 64 samples already played.
        EXPECT_EQ(fake::record().lastInputParameterCount, 0);
        EXPECT_EQ(fake::record().lastEventCount, 0);
        EXPECT_EQ(fake::record().lastContext.projectTimeSamples, 64);
        ASSERT_EQ(plugin.deactivate(), kResultOk);
    }
}

// 96000 samples at 48000 Hz is 2 s, which at 1.5 quarter notes per second is 3 quarters; with 3
// quarters per bar, that is where bar 2 starts.
TEST_F(ProcessTest, MusicalPositionFollowsTempoAndBars)
{
    ProcessConfig config;
    config.maxBlock = 24000;
    config.sampleRate = 48000.0;
    ProcessBuffers io(config);
    start(io, config.sampleRate);
    io.setTempo(90.0);           // 1.5 quarter notes per second
    io.setTimeSignature(3, 4);   // 3 quarter notes per bar
    io.setProjectTimeSamples(96000); // 2 s: 3 quarters, the start of bar 2
    ASSERT_EQ(io.process(plugin.processor(), 24000), kResultOk);
    EXPECT_DOUBLE_EQ(fake::record().lastContext.projectTimeMusic, 3.0);
    EXPECT_DOUBLE_EQ(fake::record().lastContext.barPositionMusic, 3.0);
    ASSERT_EQ(io.process(plugin.processor(), 24000), kResultOk); // 2.5 s: 3.75 quarters, still bar 2
    EXPECT_DOUBLE_EQ(fake::record().lastContext.projectTimeMusic, 3.75);
    // 3.75 lies in the bar that runs from 3 to 6, so the bar start stays at 3.
    EXPECT_DOUBLE_EQ(fake::record().lastContext.barPositionMusic, 3.0);

    io.setPlaying(false);
    // A zero-sample block is accepted and still delivers the context, now with the playing bit
    // cleared.
    ASSERT_EQ(io.process(plugin.processor(), 0), kResultOk);
    EXPECT_EQ(fake::record().lastContext.state & ProcessContext::kPlaying, 0u);
}

// A block of -1 or 17 frames does not fit the 16-frame buffers, so it is rejected before the
// plug-in is called, as is a null processor.
TEST_F(ProcessTest, RejectsBlocksTheBuffersCannotHold)
{
    ProcessConfig config;
    config.maxBlock = 16;
    ProcessBuffers io(config);
    start(io, config.sampleRate);
    for (int32 bad : {-1, 17})
        EXPECT_EQ(io.process(plugin.processor(), bad), kInvalidArgument) << bad;
    EXPECT_EQ(io.process(nullptr, 8), kInvalidArgument);
    EXPECT_EQ(fake::record().processCalls, 0);
    // Channel indexes outside the buffers give null instead of a pointer.
    EXPECT_EQ(io.input(2), nullptr);
    EXPECT_EQ(io.output(-1), nullptr);
}

// The scope counts allocations from its construction onward. Each block queues 32 parameter points
// (8 ids at 4 offsets), a note and a new tempo.
TEST_F(ProcessTest, ProcessingAllocatesNothingOnTheHostSide)
{
    ProcessConfig config;
    config.maxBlock = 128;
    ProcessBuffers io(config);
    start(io, config.sampleRate);

    alloccount::Scope scope;
    for (int block = 0; block < 50; ++block)
    {
        for (ParamID id = 0; id < 8; ++id)
            for (int32 offset = 0; offset < 128; offset += 32)
                io.inputChanges().add(id, offset, 0.5);
        io.inputEvents().addNoteOn(block % 128, 0, 64, 0.7f);
        io.setTempo(100.0 + block);
        // Block sizes run from 128 down to 79, never past maxBlock.
        ASSERT_EQ(io.process(plugin.processor(), 128 - block), kResultOk);
        ParamValue peak = 0.0;
        // find returns null when the plug-in wrote no peak point.
        if (ParamValueQueue* q = io.outputChanges().find(fake::kPeakId))
            q->lastValue(peak);
    }
    EXPECT_EQ(scope.counts().allocations, 0);
    EXPECT_EQ(fake::record().processCalls, 50);
}

} // namespace
} // namespace zelvar::host
