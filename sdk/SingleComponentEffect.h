// One object that is at once the VST 3 component, the audio processor and
// the edit controller: buses, parameter container, the stored processing
// set-up and the component handler all live in the same instance.
#pragma once

#include "public.sdk/source/vst/vstbus.h"
#include "public.sdk/source/vst/vsteditcontroller.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"

namespace Steinberg {
namespace Vst {

// The single object derives from the controller base and both component interfaces, and reference
// counting is forwarded to EditControllerEx1, so all three views share one count.
class SingleComponentEffect : public EditControllerEx1, public IComponent, public IAudioProcessor
{
public:
    // Leaves all four bus lists empty; a derived class adds its buses itself.
    SingleComponentEffect();
    ~SingleComponentEffect() override;

    // IPluginBase (shared by component and controller)
    tresult PLUGIN_API initialize(FUnknown* context) override;
    // Empties the parameter container and all four bus lists before the base controller
    // terminates.
    tresult PLUGIN_API terminate() override;

    // IComponent
    tresult PLUGIN_API getControllerClassId(TUID classId) override;
    tresult PLUGIN_API setIoMode(IoMode mode) override;
    int32 PLUGIN_API getBusCount(MediaType type, BusDirection dir) override;
    tresult PLUGIN_API getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) override;
    tresult PLUGIN_API getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) override;
    tresult PLUGIN_API activateBus(MediaType type, BusDirection dir, int32 index, TBool state) override;
    tresult PLUGIN_API setActive(TBool state) override;
    // One stream serves the component and the controller.
    tresult PLUGIN_API setState(IBStream* state) override;
    tresult PLUGIN_API getState(IBStream* state) override;

    // IAudioProcessor
    tresult PLUGIN_API setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                          SpeakerArrangement* outputs, int32 numOuts) override;
    tresult PLUGIN_API getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) override;
    tresult PLUGIN_API canProcessSampleSize(int32 symbolicSampleSize) override;
    uint32 PLUGIN_API getLatencySamples() override;
    tresult PLUGIN_API setupProcessing(ProcessSetup& setup) override;
    tresult PLUGIN_API setProcessing(TBool state) override;
    tresult PLUGIN_API process(ProcessData& data) override;
    uint32 PLUGIN_API getTailSamples() override;

    // Bus declaration for derived classes.
    AudioBus* addAudioInput(const TChar* name, SpeakerArrangement arr, BusType busType = kMain,
                            int32 flags = BusInfo::kDefaultActive);
    AudioBus* addAudioOutput(const TChar* name, SpeakerArrangement arr, BusType busType = kMain,
                             int32 flags = BusInfo::kDefaultActive);
    EventBus* addEventInput(const TChar* name, int32 channels = 16, BusType busType = kMain,
                            int32 flags = BusInfo::kDefaultActive);
    EventBus* addEventOutput(const TChar* name, int32 channels = 16, BusType busType = kMain,
                             int32 flags = BusInfo::kDefaultActive);
    tresult removeAudioBusses();
    tresult removeEventBusses();
    tresult removeAllBusses();

    // Registers the class with the FObject type system, with EditControllerEx1 as its parent, so
    // FCast and type checks recognise it.
    OBJ_METHODS(SingleComponentEffect, EditControllerEx1)
    tresult PLUGIN_API queryInterface(const TUID interfaceId, void** obj) override;
    // addRef and release from every base forward to EditControllerEx1, so the object has one
    // reference count whichever interface a caller holds.
    REFCOUNT_METHODS(EditControllerEx1)

protected:
    // Gives null for any media type or direction other than audio or event with input or output.
    BusList* getBusList(MediaType type, BusDirection dir);
    AudioBus* audioBus(BusDirection dir, int32 index);

    // The last accepted processing setup, or the constructor defaults.
    ProcessSetup processSetup;
    // Each list owns its buses, and a bus's position in its list is the bus index reported to the
    // host.
    BusList audioInputs;
    BusList audioOutputs;
    BusList eventInputs;
    BusList eventOutputs;
};

} // namespace Vst
} // namespace Steinberg
