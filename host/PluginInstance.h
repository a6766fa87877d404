#pragma once

// One instance of a plug-in class: the component, its audio processor and
// its edit controller, created through a Module's factory and driven through
// the usual host sequence.
//
//   PluginInstance p(module);                 // create + initialize + connect
//   p.setBusArrangements(kStereo, kStereo);
//   p.setupProcessing(48000.0, 512);
//   p.activate();  ... process via ProcessBuffers ...  p.deactivate();
//   p.terminate();                            // or let the destructor do it
//
// The constructor never throws; check ok()/error(). After a failure, or
// after terminate(), every interface pointer is null and the helpers return
// failure values. The Module must outlive the instance (the plug-in's code
// lives in it).
//
// Both the single-component form (the component also answers
// IEditController) and the split form (getControllerClassId names a second
// class) are supported. In the split form the two halves are connected
// through IConnectionPoint when both offer it, and the controller receives
// the component's state after its initialize.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/ComponentHandler.h"
#include "host/Module.h"
#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstunits.h"

namespace zelvar::host {

struct ParameterDescription
{
    Steinberg::Vst::ParamID id = 0;
    std::string title;
    std::string shortTitle;
    std::string units;
    Steinberg::int32 stepCount = 0;
    Steinberg::Vst::ParamValue defaultNormalized = 0.0;
    Steinberg::Vst::UnitID unitId = 0;
    Steinberg::int32 flags = 0;
};

class PluginInstance
{
public:
    // hostContext is what initialize() receives; nullptr means the module's
    // IHostApplication. A context passed in must outlive the instance.
    explicit PluginInstance(const Module& module, Steinberg::FUnknown* hostContext = nullptr);
    // Creates the given class instead of the first "Audio Module Class".
    PluginInstance(const Module& module, const Steinberg::FUID& classId,
                   Steinberg::FUnknown* hostContext = nullptr);
    ~PluginInstance();
    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    bool ok() const { return component_.get() != nullptr; }
    const std::string& error() const { return error_; }

    Steinberg::Vst::IComponent* component() const { return component_; }
    Steinberg::Vst::IAudioProcessor* processor() const { return processor_; }
    // nullptr for a processor without an edit controller.
    Steinberg::Vst::IEditController* controller() const { return controller_; }
    Steinberg::Vst::IMidiMapping* midiMapping() const { return midiMapping_; }
    Steinberg::Vst::IUnitInfo* unitInfo() const { return unitInfo_; }
    bool hasSeparateController() const { return separateController_; }
    const Steinberg::FUID& classId() const { return classId_; }
    // Receives everything the controller reports to the host.
    ComponentHandler& componentHandler() { return handler_; }

    // --- processing lifecycle ---------------------------------------------
    Steinberg::tresult setupProcessing(double sampleRate, Steinberg::int32 maxBlock,
                                       Steinberg::int32 symbolicSampleSize = Steinberg::Vst::kSample32,
                                       Steinberg::int32 processMode = Steinberg::Vst::kOffline);
    // Sets the main input and output bus; other buses keep the arrangement
    // the plug-in reports for them. A side without buses is skipped.
    Steinberg::tresult setBusArrangements(Steinberg::Vst::SpeakerArrangement mainIn,
                                          Steinberg::Vst::SpeakerArrangement mainOut);
    Steinberg::tresult activateBus(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                                   Steinberg::int32 index, bool state);
    // setActive(true) then setProcessing(true); a setProcessing that is not
    // implemented counts as success.
    Steinberg::tresult activate();
    // setProcessing(false) then setActive(false), each only if it was turned on.
    Steinberg::tresult deactivate();
    bool isActive() const { return active_; }
    // Deactivates, disconnects, terminates the controller (when separate) and
    // the component, and releases every interface. Safe to call repeatedly
    // and after a failed construction.
    void terminate();

    // --- parameters (through the edit controller) -------------------------
    std::vector<ParameterDescription> parameters() const;
    std::optional<ParameterDescription> findParameter(const std::string& title) const;
    std::optional<std::string> valueToString(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue normalized) const;
    std::optional<Steinberg::Vst::ParamValue> stringToValue(Steinberg::Vst::ParamID id, const std::string& text) const;
    Steinberg::Vst::ParamValue normalizedToPlain(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue normalized) const;
    Steinberg::Vst::ParamValue plainToNormalized(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue plain) const;
    Steinberg::Vst::ParamValue normalized(Steinberg::Vst::ParamID id) const;
    Steinberg::tresult setNormalized(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value);
    std::optional<Steinberg::Vst::ParamID> midiControllerAssignment(Steinberg::int32 busIndex, Steinberg::int16 channel,
                                                                    Steinberg::Vst::CtrlNumber controller) const;

    // --- state --------------------------------------------------------------
    // Component state. setState also hands the state to a separate
    // controller (setComponentState), as a host does when loading a project.
    Steinberg::tresult getState(std::vector<std::uint8_t>& out) const;
    Steinberg::tresult setState(const std::vector<std::uint8_t>& state);
    // The controller's own state. For a single-component effect this reaches
    // the same object as getState/setState.
    Steinberg::tresult getControllerState(std::vector<std::uint8_t>& out) const;
    Steinberg::tresult setControllerState(const std::vector<std::uint8_t>& state);

    // --- messages (through IConnectionPoint::notify) -----------------------
    // Sends the message `id` with binary attributes `in` to the component
    // (or the controller, when only it is a connection point), then reads
    // the attributes named in `answerKeys` back from the same message, as a
    // plug-in may answer in it. Returns what notify returned, kNoInterface
    // when the plug-in has no connection point.
    Steinberg::tresult notify(const char* id, const std::vector<std::pair<std::string, std::string>>& in,
                              const std::vector<std::string>& answerKeys,
                              std::vector<std::pair<std::string, std::string>>& answers) const;

    // --- programs (through IUnitInfo) ---------------------------------------
    Steinberg::int32 programListCount() const;
    // Names of the programs of the list at listIndex; empty when there is none.
    std::vector<std::string> programNames(Steinberg::int32 listIndex) const;

private:
    void create(const Module& module, const std::optional<Steinberg::FUID>& classId, Steinberg::FUnknown* hostContext);
    bool createController(const Module& module, Steinberg::FUnknown* context);
    void fail(const std::string& message);

    std::string error_;
    Steinberg::FUID classId_;
    // Declared before the plug-in interfaces so it is destroyed after them.
    ComponentHandler handler_;

    Steinberg::IPtr<Steinberg::Vst::IComponent> component_;
    Steinberg::IPtr<Steinberg::Vst::IAudioProcessor> processor_;
    Steinberg::IPtr<Steinberg::Vst::IEditController> controller_;
    Steinberg::IPtr<Steinberg::Vst::IMidiMapping> midiMapping_;
    Steinberg::IPtr<Steinberg::Vst::IUnitInfo> unitInfo_;
    Steinberg::IPtr<Steinberg::Vst::IConnectionPoint> componentConnection_;
    Steinberg::IPtr<Steinberg::Vst::IConnectionPoint> controllerConnection_;

    bool separateController_ = false;
    bool componentInitialized_ = false;
    bool controllerInitialized_ = false;
    bool active_ = false;
    bool processing_ = false;
};

} // namespace zelvar::host
