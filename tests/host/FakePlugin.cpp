/*
 * A fake VST 3 plug-in module for host tests. One factory lists four classes and builds three
 * kinds of object: a single-object effect written on the bare interfaces, a component and
 * controller pair built on the SDK's base classes, and an orphan component whose controller class
 * the factory cannot create. Every fake writes the calls of interest and the values the host
 * passes into one shared Record, and counts itself there while it is alive. A test therefore
 * resets the record, drives the host, then compares the call log and checks that the live count
 * went back down. The factory is a static object whose reference count and host context tests read
 * directly, and turnKnob plays a user edit through the handler the host gave the single effect.
 */
#include "FakePlugin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/source/fstreamer.h"
#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/base/ustring.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/vstspeaker.h"
#include "public.sdk/source/vst/vstcomponent.h"
#include "public.sdk/source/vst/vsteditcontroller.h"
#include "public.sdk/source/vst/vstparameters.h"

namespace zelvar::host::test::fake {

using namespace Steinberg;
using namespace Steinberg::Vst;

// These are the class IDs createInstance recognises. kMissingControllerCid belongs to no listed
// class and nothing can create it, so the orphan names a controller the host cannot make.
const FUID kSingleCid(0x5A454C56, 0x48535400, 0x00000000, 0x00000001);
const FUID kSplitCid(0x5A454C56, 0x48535400, 0x00000000, 0x00000002);
const FUID kSplitControllerCid(0x5A454C56, 0x48535400, 0x00000000, 0x00000003);
const FUID kOrphanCid(0x5A454C56, 0x48535400, 0x00000000, 0x00000004);
const FUID kMissingControllerCid(0x5A454C56, 0x48535400, 0x00000000, 0x000000FF);

namespace {

// Shared by every fake and by the test code: record() hands it out and resetRecord() clears it.
Record gRecord;

void note(const std::string& call)
{
    // Calls are appended in the order they happen, so tests can check the order of calls as well
    // as their presence.
    gRecord.calls.push_back(call);
}

// Counts live fake objects so tests can see every reference was returned.
struct LiveCount
{
    // Each fake holds one of these as a member, so the count rises when a fake is built and falls
    // when it is deleted. Copying is deleted so no copy can decrement the count a second time.
    LiveCount() { ++gRecord.liveObjects; }
    LiveCount(const LiveCount&) = delete;
    ~LiveCount() { --gRecord.liveObjects; }
};

bool is(const TUID queried, const FUID& iid)
{
    // Compares the queried ID with the interface's ID byte for byte.
    return FUnknownPrivate::iidEqual(queried, iid.toTUID());
}

// ---------------------------------------------------------------------------
// Single-component effect, written against the bare interfaces.
class SingleEffect final : public IComponent, public IAudioProcessor, public IEditController
{
public:
    virtual ~SingleEffect() = default;

    tresult PLUGIN_API queryInterface(const TUID queried, void** obj) override
    {
        // FUnknown and IPluginBase are answered with the IComponent base pointer, so querying
        // either one returns the same address.
        if (is(queried, FUnknown::iid) || is(queried, IPluginBase::iid) || is(queried, IComponent::iid))
            *obj = static_cast<IComponent*>(this);
        else if (is(queried, IAudioProcessor::iid))
            *obj = static_cast<IAudioProcessor*>(this);
        else if (is(queried, IEditController::iid))
            *obj = static_cast<IEditController*>(this);
        else
        {
            *obj = nullptr;
            return kNoInterface;
        }
        // A successful query hands the caller a new reference, which the caller must release.
        addRef();
        return kResultOk;
    }
    uint32 PLUGIN_API addRef() override { return ++refs_; }
    uint32 PLUGIN_API release() override
    {
        // The release that reaches zero logs "single deleted" and destroys the object, and its
        // LiveCount member then lowers the live count.
        const uint32 left = --refs_;
        if (left == 0)
        {
            note("single deleted");
            delete this;
        }
        return left;
    }

    // IPluginBase (shared by the component and the controller)
    tresult PLUGIN_API initialize(FUnknown* context) override
    {
        note("single initialize");
        IHostApplication* app = nullptr;
        // The context is recorded only if it offers IHostApplication. The reference that this
        // query added is given back at once so the context's count stays balanced.
        if (context != nullptr && context->queryInterface(IHostApplication::iid, reinterpret_cast<void**>(&app)) == kResultOk)
        {
            gRecord.initializeContext = context;
            app->release();
        }
        // With failComponentInit set, the call reports failure after logging and recording the
        // context as usual.
        return gRecord.failComponentInit ? kResultFalse : kResultOk;
    }
    tresult PLUGIN_API terminate() override
    {
        note("single terminate");
        // Releases the handler the host set, so the handler is not held past terminate.
        setComponentHandler(nullptr);
        return kResultOk;
    }

    // IComponent
    tresult PLUGIN_API getControllerClassId(TUID) override { return kNotImplemented; }
    tresult PLUGIN_API setIoMode(IoMode) override { return kNotImplemented; }
    int32 PLUGIN_API getBusCount(MediaType type, BusDirection dir) override
    {
        if (type != kAudio)
            return 0;
        // Only audio buses exist: two inputs (main and aux) and one output, taken from the vectors
        // below.
        return static_cast<int32>(dir == kInput ? inputs_.size() : outputs_.size());
    }
    tresult PLUGIN_API getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& info) override
    {
        if (type != kAudio || index < 0 || index >= getBusCount(type, dir))
            return kInvalidArgument;
        info = BusInfo{};
        info.mediaType = kAudio;
        info.direction = dir;
        // Index 0 is the main bus and every later index an aux bus. The channel count follows the
        // stored arrangement, so stereo gives 2.
        info.busType = index == 0 ? kMain : kAux;
        info.channelCount = SpeakerArr::getChannelCount(arrangement(dir, index));
        return kResultOk;
    }
    tresult PLUGIN_API getRoutingInfo(RoutingInfo&, RoutingInfo&) override { return kNotImplemented; }
    tresult PLUGIN_API activateBus(MediaType, BusDirection, int32, TBool) override { return kResultOk; }
    tresult PLUGIN_API setActive(TBool state) override
    {
        note(state ? "single setActive 1" : "single setActive 0");
        return kResultOk;
    }
    // The same function answers IComponent and IEditController: the state is the gain.
    tresult PLUGIN_API setState(IBStream* state) override
    {
        IBStreamer s(state, kLittleEndian);
        return s.readDouble(gain_) ? kResultOk : kResultFalse;
    }
    tresult PLUGIN_API getState(IBStream* state) override
    {
        IBStreamer s(state, kLittleEndian);
        return s.writeDouble(gain_) ? kResultOk : kResultFalse;
    }

    // IAudioProcessor
    tresult PLUGIN_API setBusArrangements(SpeakerArrangement* ins, int32 numIns, SpeakerArrangement* outs,
                                          int32 numOuts) override
    {
        note("single setBusArrangements");
        // The host's request is recorded before it is checked, so tests see even an arrangement
        // that is refused.
        gRecord.inputArrangements.assign(ins, ins + numIns);
        gRecord.outputArrangements.assign(outs, outs + numOuts);
        // Only a request with exactly 2 inputs and 1 output is accepted. It then replaces the
        // stored arrangements, which getBusInfo and getBusArrangement report from then on.
        if (numIns != getBusCount(kAudio, kInput) || numOuts != getBusCount(kAudio, kOutput))
            return kResultFalse;
        std::copy(ins, ins + numIns, inputs_.begin());
        std::copy(outs, outs + numOuts, outputs_.begin());
        return kResultOk;
    }
    tresult PLUGIN_API getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) override
    {
        if (index < 0 || index >= getBusCount(kAudio, dir))
            return kInvalidArgument;
        arr = arrangement(dir, index);
        return kResultOk;
    }
    // Only 32-bit float processing is accepted, matching process, which reads channelBuffers32
    // only.
    tresult PLUGIN_API canProcessSampleSize(int32 size) override { return size == kSample32 ? kResultOk : kResultFalse; }
    uint32 PLUGIN_API getLatencySamples() override { return 0; }
    tresult PLUGIN_API setupProcessing(ProcessSetup& setup) override
    {
        note("single setupProcessing");
        gRecord.setup = setup;
        return kResultOk;
    }
    tresult PLUGIN_API setProcessing(TBool state) override
    {
        note(state ? "single setProcessing 1" : "single setProcessing 0");
        return kResultOk;
    }
    // Must not allocate: the tests count allocations around process calls.
    tresult PLUGIN_API process(ProcessData& data) override
    {
        ++gRecord.processCalls;
        gRecord.lastNumSamples = data.numSamples;
        // A missing process context is recorded as a default-constructed one. Missing events or
        // parameter changes are recorded as -1, which tests can tell apart from an empty list's 0.
        gRecord.lastContext = data.processContext ? *data.processContext : ProcessContext{};
        gRecord.lastEventCount = data.inputEvents ? data.inputEvents->getEventCount() : -1;
        gRecord.lastInputParameterCount = data.inputParameterChanges ? data.inputParameterChanges->getParameterCount() : -1;
        if (data.inputParameterChanges)
        {
            for (int32 i = 0; i < data.inputParameterChanges->getParameterCount(); ++i)
            {
                IParamValueQueue* q = data.inputParameterChanges->getParameterData(i);
                int32 offset = 0;
                ParamValue value = 0.0;
                // Only the last point of a gain queue is applied, for the whole block. For
                // example, points 0.2 at offset 0 and 0.8 at offset 63 set the gain to 0.8.
                if (q && q->getParameterId() == kGainId && q->getPoint(q->getPointCount() - 1, offset, value) == kResultOk)
                    gain_ = value;
            }
        }
        // Blocks without buses still count as calls and still apply parameter changes; they just
        // produce no audio.
        if (data.numInputs < 1 || data.numOutputs < 1)
            return kResultOk;
        const AudioBusBuffers& in = data.inputs[0];
        AudioBusBuffers& out = data.outputs[0];
        float peak = 0.0f;
        for (int32 ch = 0; ch < out.numChannels; ++ch)
        {
            // Output channels beyond the input's channel count reuse the input's last channel, so
            // with mono in and stereo out, channel 0 feeds both outputs.
            const float* src = in.channelBuffers32[std::min(ch, in.numChannels - 1)];
            float* dst = out.channelBuffers32[ch];
            for (int32 i = 0; i < data.numSamples; ++i)
            {
                // The plain gain is twice the normalized value, so the default 0.5 passes input
                // unchanged and 1.0 doubles it. For example, a sample of 0.25 gives 0.25 × 2 × 0.5
                // = 0.25.
                dst[i] = static_cast<float>(static_cast<double>(src[i]) * 2.0 * gain_);
                peak = std::max(peak, std::fabs(dst[i]));
            }
        }
        // The peak is reported as one point at the block's last sample. This happens only when the
        // host supplied an output list and the block has samples, since for an empty block
        // numSamples - 1 would be -1.
        if (data.outputParameterChanges && data.numSamples > 0)
        {
            int32 index = 0;
            if (IParamValueQueue* q = data.outputParameterChanges->addParameterData(kPeakId, index))
                q->addPoint(data.numSamples - 1, peak, index);
        }
        return kResultOk;
    }
    uint32 PLUGIN_API getTailSamples() override { return 0; }

    // IEditController
    tresult PLUGIN_API setComponentState(IBStream*) override
    {
        note("single setComponentState");
        // The stream is logged but not read, because the gain the controller reports is the same
        // member the component's setState fills.
        return kResultOk;
    }
    int32 PLUGIN_API getParameterCount() override { return 1; }
    tresult PLUGIN_API getParameterInfo(int32 index, ParameterInfo& info) override
    {
        if (index != 0)
            return kInvalidArgument;
        info = ParameterInfo{};
        info.id = kGainId;
        // The title is written as UTF-16 into the 128-character field.
        UString(info.title, 128).assign(u"Gain");
        info.defaultNormalizedValue = 0.5;
        info.flags = ParameterInfo::kCanAutomate;
        return kResultOk;
    }
    tresult PLUGIN_API getParamStringByValue(ParamID id, ParamValue value, String128 text) override
    {
        if (id != kGainId)
            return kInvalidArgument;
        char ascii[32];
        // Shows the plain value with two decimals, so normalized 0.5 prints "1.00".
        std::snprintf(ascii, sizeof(ascii), "%.2f", 2.0 * value);
        UString(text, 128).fromAscii(ascii);
        return kResultOk;
    }
    tresult PLUGIN_API getParamValueByString(ParamID id, TChar* text, ParamValue& value) override
    {
        double plain = 0.0;
        // Fails for other IDs and for text that does not parse as a number. Parsed text maps back
        // by halving, so "1.5" gives 0.75.
        if (id != kGainId || !UString(text, 128).scanFloat(plain))
            return kResultFalse;
        value = plain / 2.0;
        return kResultOk;
    }
    // Plain is twice normalized for every ID, the same scale that the text conversions and process
    // use.
    ParamValue PLUGIN_API normalizedParamToPlain(ParamID, ParamValue v) override { return 2.0 * v; }
    ParamValue PLUGIN_API plainParamToNormalized(ParamID, ParamValue v) override { return v / 2.0; }
    ParamValue PLUGIN_API getParamNormalized(ParamID id) override { return id == kGainId ? gain_ : 0.0; }
    tresult PLUGIN_API setParamNormalized(ParamID id, ParamValue value) override
    {
        if (id != kGainId)
            return kResultFalse;
        gain_ = value;
        return kResultOk;
    }
    tresult PLUGIN_API setComponentHandler(IComponentHandler* handler) override
    {
        // Only a non-null handler is logged, so the clearing call from terminate leaves no entry.
        if (handler != nullptr)
            note("single setComponentHandler");
        // The new handler gets its reference before the old one is released. Setting the same
        // handler again therefore never drops its count to zero in between.
        if (handler)
            handler->addRef();
        if (handler_)
            handler_->release();
        handler_ = handler;
        return kResultOk;
    }
    IPlugView* PLUGIN_API createView(FIDString) override { return nullptr; }

    // Plays a user edit the way an editor sends one: begin, perform and end around one value, then
    // a request to reread parameter values. The fake's own gain is left unchanged, and nothing
    // happens until the host has set a handler.
    void turnKnob(ParamID id, ParamValue value)
    {
        if (IComponentHandler* h = handler_)
        {
            h->beginEdit(id);
            h->performEdit(id, value);
            h->endEdit(id);
            h->restartComponent(kParamValuesChanged);
        }
    }

private:
    SpeakerArrangement arrangement(BusDirection dir, int32 index) const
    {
        // Callers check index against the bus count first, because the vectors are indexed without
        // a check.
        return dir == kInput ? inputs_[static_cast<std::size_t>(index)] : outputs_[static_cast<std::size_t>(index)];
    }

    LiveCount live_;
    // Starts at 1 for the reference held by whoever called new; createInstance gives that
    // reference back after its query.
    uint32 refs_ = 1;
    // Normalized 0.5 is a plain gain of 1.0.
    ParamValue gain_ = 0.5;
    IComponentHandler* handler_ = nullptr;
    std::vector<SpeakerArrangement> inputs_{SpeakerArr::kStereo, SpeakerArr::kStereo}; // main + aux
    std::vector<SpeakerArrangement> outputs_{SpeakerArr::kStereo};
};

// ---------------------------------------------------------------------------
// Split effect on the SDK's classes. The component's state is one double
// (Drive, normalized), which the controller reads in setComponentState.
class SplitComponent final : public Component, public IAudioProcessor
{
public:
    // The component reports this class ID as its controller, and the orphan passes an ID the
    // factory cannot create.
    explicit SplitComponent(const FUID& controllerCid) { setControllerClass(controllerCid); }

    tresult PLUGIN_API initialize(FUnknown* context) override
    {
        note("component initialize");
        const tresult r = Component::initialize(context);
        // Base initialization runs even when failComponentInit is set, so the host sees a failure
        // from an object that did initialize.
        return gRecord.failComponentInit ? kResultFalse : r;
    }
    tresult PLUGIN_API terminate() override
    {
        note("component terminate");
        return Component::terminate();
    }
    tresult PLUGIN_API connect(IConnectionPoint* other) override
    {
        note("component connect");
        return Component::connect(other);
    }
    tresult PLUGIN_API disconnect(IConnectionPoint* other) override
    {
        // The SDK only accepts the peer it was connected to.
        note(Component::disconnect(other) == kResultOk ? "component disconnect" : "component disconnect REJECTED");
        // Success is returned either way, so a host that passes the wrong peer carries on and only
        // the log shows the rejection.
        return kResultOk;
    }
    tresult PLUGIN_API setActive(TBool state) override
    {
        note(state ? "component setActive 1" : "component setActive 0");
        return kResultOk;
    }
    tresult PLUGIN_API getState(IBStream* state) override
    {
        note("component getState");
        IBStreamer s(state, kLittleEndian);
        // The state is just drive_, written as one little-endian double. setState and the
        // controller's setComponentState read this same layout.
        return s.writeDouble(drive_) ? kResultOk : kResultFalse;
    }
    tresult PLUGIN_API setState(IBStream* state) override
    {
        note("component setState");
        IBStreamer s(state, kLittleEndian);
        return s.readDouble(drive_) ? kResultOk : kResultFalse;
    }

    tresult PLUGIN_API setBusArrangements(SpeakerArrangement*, int32, SpeakerArrangement*, int32) override
    {
        return kResultOk;
    }
    tresult PLUGIN_API getBusArrangement(BusDirection, int32, SpeakerArrangement&) override { return kInvalidArgument; }
    tresult PLUGIN_API canProcessSampleSize(int32 size) override { return size == kSample32 ? kResultOk : kResultFalse; }
    uint32 PLUGIN_API getLatencySamples() override { return 0; }
    tresult PLUGIN_API setupProcessing(ProcessSetup&) override { return kResultOk; }
    // Allowed by the interface; a host must not treat it as failure.
    tresult PLUGIN_API setProcessing(TBool) override { return kNotImplemented; }
    tresult PLUGIN_API process(ProcessData&) override { return kResultOk; }
    uint32 PLUGIN_API getTailSamples() override { return 0; }

    // These macros add IAudioProcessor to the interfaces the Component base answers, and send
    // reference counting to that base.
    OBJ_METHODS(SplitComponent, Component)
    DEFINE_INTERFACES
        DEF_INTERFACE(IAudioProcessor)
    END_DEFINE_INTERFACES(Component)
    REFCOUNT_METHODS(Component)

private:
    LiveCount live_;
    // 0.625 of the 0 to 24 dB range is 15 dB, while the parameter's default of 6 dB is 0.25. A
    // controller synced from component state therefore shows a value its default cannot explain.
    double drive_ = 0.625; // differs from the parameter's default
};

class SplitController final : public EditControllerEx1, public IMidiMapping
{
public:
    tresult PLUGIN_API initialize(FUnknown* context) override
    {
        note("controller initialize");
        const tresult r = EditControllerEx1::initialize(context);
        // A controller init failure is reported after the base class has already initialized, and
        // no parameters are added in that case.
        if (r != kResultOk || gRecord.failControllerInit)
            return kResultFalse;
        parameters.addParameter(new RangeParameter(u"Drive", kDriveId, u"dB", 0.0, 24.0, 6.0));
        // Three entries give the normalized steps 0, 0.5 and 1 for Clean, Crunch and Lead.
        auto* mode = new StringListParameter(u"Amp Mode", kModeId);
        mode->appendString(u"Clean");
        mode->appendString(u"Crunch");
        mode->appendString(u"Lead");
        parameters.addParameter(mode);
        auto* programs = new ProgramList(u"Factory", 1, kRootUnitId);
        programs->addProgram(u"Crunch");
        // The second name holds a non-ASCII Latin letter and a character outside the Basic
        // Multilingual Plane, which UTF-16 stores as a surrogate pair, so the host's string
        // conversions get exercised.
        programs->addProgram(u"Lead \u00DCber \U0001F3B8");
        addProgramList(programs);
        return kResultOk;
    }
    tresult PLUGIN_API terminate() override
    {
        note("controller terminate");
        return EditControllerEx1::terminate();
    }
    tresult PLUGIN_API connect(IConnectionPoint* other) override
    {
        note("controller connect");
        return EditControllerEx1::connect(other);
    }
    tresult PLUGIN_API disconnect(IConnectionPoint* other) override
    {
        note(EditControllerEx1::disconnect(other) == kResultOk ? "controller disconnect"
                                                               : "controller disconnect REJECTED");
        return kResultOk;
    }
    tresult PLUGIN_API setComponentState(IBStream* state) override
    {
        note("controller setComponentState");
        IBStreamer s(state, kLittleEndian);
        double drive = 0.0;
        // Fails without touching Drive when the stream cannot supply a double.
        if (!s.readDouble(drive))
            return kResultFalse;
        // The component's normalized drive goes straight into the parameter, so 0.625 sets Drive
        // to 15 dB.
        return setParamNormalized(kDriveId, drive);
    }
    tresult PLUGIN_API getMidiControllerAssignment(int32 bus, int16 channel, CtrlNumber cc, ParamID& id) override
    {
        // Only one mapping exists: bus 0, channel 0, controller kDriveMidiCc to Drive. Every other
        // query fails.
        if (bus != 0 || channel != 0 || cc != kDriveMidiCc)
            return kResultFalse;
        id = kDriveId;
        return kResultOk;
    }

    OBJ_METHODS(SplitController, EditControllerEx1)
    DEFINE_INTERFACES
        DEF_INTERFACE(IMidiMapping)
    END_DEFINE_INTERFACES(EditControllerEx1)
    REFCOUNT_METHODS(EditControllerEx1)

private:
    LiveCount live_;
};

// ---------------------------------------------------------------------------
class Factory final : public IPluginFactory3
{
public:
    virtual ~Factory() = default;

    tresult PLUGIN_API queryInterface(const TUID queried, void** obj) override
    {
        // All four factory interface versions get the same IPluginFactory3 pointer.
        if (is(queried, FUnknown::iid) || is(queried, IPluginFactory::iid) || is(queried, IPluginFactory2::iid)
            || is(queried, IPluginFactory3::iid))
        {
            addRef();
            *obj = static_cast<IPluginFactory3*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return ++refs_; }
    // The count goes down, but the factory is a static object and is never deleted.
    // factoryRefCount lets tests check that the host released each reference it took.
    uint32 PLUGIN_API release() override { return --refs_; }
    uint32 refs() const { return refs_; }

    tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) override
    {
        *info = PFactoryInfo("Zelvar Tests", "", "", PFactoryInfo::kNoFlags);
        return kResultOk;
    }
    // Must match the four cases in getClassInfo2, where any other index fails with
    // kInvalidArgument.
    int32 PLUGIN_API countClasses() override { return 4; }
    tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) override
    {
        // The old-style info is cut down from the version-2 info, so both report the same ID,
        // category and name.
        PClassInfo2 info2;
        const tresult r = getClassInfo2(index, &info2);
        if (r == kResultOk)
            *info = PClassInfo(info2.cid, info2.cardinality, info2.category, info2.name);
        return r;
    }
    tresult PLUGIN_API getClassInfo2(int32 index, PClassInfo2* info) override
    {
        // The controller class comes first so that picking "the first audio
        // module class" has to skip it.
        switch (index)
        {
            case 0:
                *info = classInfo(kSplitControllerCid, kVstComponentControllerClass, "Split Controller");
                return kResultOk;
            case 1:
                *info = classInfo(kSingleCid, kVstAudioEffectClass, "Single");
                return kResultOk;
            case 2:
                *info = classInfo(kSplitCid, kVstAudioEffectClass, "Split");
                return kResultOk;
            case 3:
                *info = classInfo(kOrphanCid, kVstAudioEffectClass, "Orphan");
                return kResultOk;
            default:
                return kInvalidArgument;
        }
    }
    tresult PLUGIN_API getClassInfoUnicode(int32, PClassInfoW*) override { return kNotImplemented; }
    tresult PLUGIN_API setHostContext(FUnknown* context) override
    {
        // The context is stored without taking a reference, and tests read it back through
        // factoryHostContext.
        context_ = context;
        return kResultOk;
    }
    FUnknown* hostContext() const { return context_; }

    tresult PLUGIN_API createInstance(FIDString cid, FIDString interfaceId, void** obj) override
    {
        *obj = nullptr;
        // The class ID arrives as 16 raw bytes and is rebuilt into an FUID for comparison.
        const FUID wanted = FUID::fromTUID(reinterpret_cast<const char8*>(cid));
        FUnknown* object = nullptr;
        if (wanted == kSingleCid)
            object = static_cast<IComponent*>(new SingleEffect);
        else if (wanted == kSplitCid)
            object = static_cast<IComponent*>(new SplitComponent(kSplitControllerCid));
        else if (wanted == kOrphanCid)
            object = static_cast<IComponent*>(new SplitComponent(kMissingControllerCid));
        else if (wanted == kSplitControllerCid)
            object = static_cast<IEditController*>(new SplitController);
        else
            return kInvalidArgument;
        // The query adds the caller's reference and the release drops the creation reference, so
        // refs go 1 → 2 → 1. If the interface is not offered, the release takes the count to 0 and
        // deletes the object, and *obj stays null.
        const tresult r = object->queryInterface(interfaceId, obj);
        object->release();
        return r;
    }

private:
    static PClassInfo2 classInfo(const FUID& cid, const char8* category, const char8* name)
    {
        // Every class is many-instance with the same subcategories, vendor and version; only the
        // ID, category and name differ.
        return PClassInfo2(cid.toTUID(), PClassInfo::kManyInstances, category, name, 0, "Fx|Distortion",
                           "Zelvar Tests", "1.0.0", kVstVersionString);
    }

    uint32 refs_ = 0;
    FUnknown* context_ = nullptr;
};

Factory gFactory;

} // namespace

Record& record()
{
    return gRecord;
}

void resetRecord()
{
    // The live count survives the reset because fakes may still exist at that point. Zeroing it
    // would throw off a later check for leaked objects.
    const int live = gRecord.liveObjects;
    gRecord = Record{};
    gRecord.liveObjects = live;
}

IPluginFactory* PLUGIN_API getFactory()
{
    // Each call adds a reference that the host is expected to release.
    gFactory.addRef();
    return &gFactory;
}

uint32 factoryRefCount()
{
    return gFactory.refs();
}

FUnknown* factoryHostContext()
{
    return gFactory.hostContext();
}

void turnKnob(IEditController* singleEffect, ParamID id, ParamValue value)
{
    // The controller must be a SingleEffect, because the static_cast does not check the type. A
    // null pointer is ignored.
    if (auto* effect = static_cast<SingleEffect*>(singleEffect))
        effect->turnKnob(id, value);
}

} // namespace zelvar::host::test::fake
