// The object a VST 3 host instantiates: component, audio processor and edit
// controller in one. It owns the effect, publishes its controls as host
// parameters and turns each host block into calls of the effect.
#pragma once

#include "editor/PanelSizeStore.h"
#include "framework/PlugIn.h"
#include "plugin/ControlHandOver.h"
#include "plugin/MidiEventList.h"
#include "plugin/ParamUpdateQueue.h"
#include "plugin/UserIrPanelLink.h"
#include "plugin/UserIrSlot.h"
#include "sdk/SingleComponentEffect.h"
#include "vstgui/plugin-bindings/VST3EditorDelegate.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstunits.h"

#include <atomic>
#include <memory>
#include <vector>

namespace Sock2VST3 {

class Processor : public Steinberg::Vst::SingleComponentEffect,
                  public Steinberg::Vst::IMidiMapping,
                  public VSTGUI::VST3EditorDelegate,
                  public IPanelSizeStore
{
public:
    Processor();
    ~Processor() override;

    static Steinberg::FUnknown* createInstance(void* context);
    static const Steinberg::FUID cid;

    // IPluginBase
    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
    Steinberg::tresult PLUGIN_API terminate() override;

    // IComponent
    Steinberg::tresult PLUGIN_API setActive(Steinberg::TBool state) override;
    // One stream: the control values in list order, bypass and joystick,
    // and for an effect with a choice of quality the quality (version 2).
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* state) override;

    // IAudioProcessor
    Steinberg::tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs,
                                                     Steinberg::int32 numIns,
                                                     Steinberg::Vst::SpeakerArrangement* outputs,
                                                     Steinberg::int32 numOuts) override;
    Steinberg::tresult PLUGIN_API canProcessSampleSize(Steinberg::int32 symbolicSampleSize) override;
    Steinberg::uint32 PLUGIN_API getLatencySamples() override;
    Steinberg::tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
    Steinberg::tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) override;
    Steinberg::uint32 PLUGIN_API getTailSamples() override;

    // IEditController
    Steinberg::tresult PLUGIN_API setComponentState(Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API setParamNormalized(Steinberg::Vst::ParamID tag,
                                                     Steinberg::Vst::ParamValue value) override;
    Steinberg::tresult PLUGIN_API getParamStringByValue(Steinberg::Vst::ParamID tag,
                                                        Steinberg::Vst::ParamValue valueNormalized,
                                                        Steinberg::Vst::String128 string) override;
    Steinberg::tresult PLUGIN_API getParamValueByString(Steinberg::Vst::ParamID tag, Steinberg::Vst::TChar* string,
                                                        Steinberg::Vst::ParamValue& valueNormalized) override;

    // The editor: "editor" gives the amplifier's panel (or the effect's own,
    // when it asks for that), built from the library's "vexa.uidesc".
    Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString name) override;
    // "VSTGUITimerPing" and "RecreateView" from the panel reach the effect
    // as kEditorTimer and kEditorOpened.
    Steinberg::tresult receiveText(const char* text) override;

    // VST3EditorDelegate: the framework's custom views and sub-controllers.
    VSTGUI::CView* createCustomView(const std::string& name, const VSTGUI::UIAttributeMap& attributes,
                                    const VSTGUI::UIDescription* description, VSTGUI::VST3Editor* editor) override;
    VSTGUI::IController* createSubController(const std::string& name, const VSTGUI::UIDescription* description,
                                             VSTGUI::VST3Editor* editor) override;
    void didOpen(VSTGUI::VST3Editor* editor) override;
    void willClose(VSTGUI::VST3Editor* editor) override;

    // IUnitInfo: the program list is answered from the program-change
    // parameter; there are no program-list objects.
    Steinberg::tresult PLUGIN_API getUnitInfo(Steinberg::int32 unitIndex, Steinberg::Vst::UnitInfo& info) override;
    Steinberg::int32 PLUGIN_API getProgramListCount() override;
    Steinberg::tresult PLUGIN_API getProgramListInfo(Steinberg::int32 listIndex,
                                                     Steinberg::Vst::ProgramListInfo& info) override;
    Steinberg::tresult PLUGIN_API getProgramName(Steinberg::Vst::ProgramListID listId, Steinberg::int32 programIndex,
                                                 Steinberg::Vst::String128 name) override;
    Steinberg::tresult PLUGIN_API getProgramInfo(Steinberg::Vst::ProgramListID listId, Steinberg::int32 programIndex,
                                                 Steinberg::Vst::CString attributeId,
                                                 Steinberg::Vst::String128 attributeValue) override;
    Steinberg::tresult PLUGIN_API hasProgramPitchNames(Steinberg::Vst::ProgramListID listId,
                                                       Steinberg::int32 programIndex) override;
    Steinberg::tresult PLUGIN_API getProgramPitchName(Steinberg::Vst::ProgramListID listId,
                                                      Steinberg::int32 programIndex, Steinberg::int16 midiPitch,
                                                      Steinberg::Vst::String128 name) override;
    Steinberg::tresult PLUGIN_API getUnitByBus(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                                               Steinberg::int32 busIndex, Steinberg::int32 channel,
                                               Steinberg::Vst::UnitID& unitId) override;
    Steinberg::tresult PLUGIN_API setUnitProgramData(Steinberg::int32 listOrUnitId, Steinberg::int32 programIndex,
                                                     Steinberg::IBStream* data) override;

    // IMidiMapping
    Steinberg::tresult PLUGIN_API getMidiControllerAssignment(Steinberg::int32 busIndex, Steinberg::int16 channel,
                                                              Steinberg::Vst::CtrlNumber midiControllerNumber,
                                                              Steinberg::Vst::ParamID& id) override;

    // IConnectionPoint (the component base's): also the messages of a
    // host that knows this plug-in (UserIrMessage.h).
    Steinberg::tresult PLUGIN_API notify(Steinberg::Vst::IMessage* message) override;

    // The player's own cabinet impulse ("User IR"), for an effect that
    // takes one: load from a file or from memory, clear, and what is
    // loaded. Any thread but the audio thread; loading reads, resamples
    // and builds on the calling thread, and the audio thread crossfades to
    // it at its next block. A failed load changes nothing; its error, one
    // line, is also lastError().
    bool loadUserIr(const std::string& path, std::string& error);
    bool loadUserIrFromMemory(const void* data, size_t size, const std::string& name, std::string& error);
    void clearUserIr();
    CUserIrSlot& userIr() { return userIrSlot; }
    // The panel's side of it (loads on a thread of its own); null for an
    // effect without "User IR". Made with the first panel, kept until
    // terminate().
    CUserIrPanelLink* userIrPanel();

    // The panel's size as the user chose it by dragging, relative to the
    // screen's scale (1: the screen's own scale). Kept with the project for
    // an effect that takes impulses; any thread.
    double panelSizeFactor() const override { return panelSize.load(std::memory_order_relaxed); }
    void setPanelSizeFactor(double factor) override;
    // The range a stored factor is pinned to: the panel spans 0.75 to 3
    // times its base size, on screens of scale 1 to 3.
    static constexpr double kMinPanelSizeFactor = 0.25;
    static constexpr double kMaxPanelSizeFactor = 3.0;

    OBJ_METHODS(Processor, SingleComponentEffect)
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID interfaceId, void** obj) override;
    REFCOUNT_METHODS(SingleComponentEffect)

    CPlugIn* getEffect() const { return effect; }
    bool isBypassed() const { return bypass.load(std::memory_order_relaxed); }

private:
    void obtainEffect(bool readQueueSettings);
    void createControlParameter(CControlDescriptor& descriptor, int32_t position);
    void createFixedParameters();
    void applyParameterChanges(Steinberg::Vst::IParameterChanges* changes, int32_t numSamples);
    void applyParameterChange(Steinberg::Vst::ParamID id, double value, Steinberg::Vst::IParamValueQueue* queue,
                              int32_t numSamples);
    // A call without usable buffers: takes the changes it carries, and
    // touches neither audio nor meters.
    Steinberg::tresult applyChangesOnly(Steinberg::Vst::ProcessData& data);
    // Whether a tapered control's new linear position is only the host
    // setting back the value it read (within one of the taper's steps).
    static bool isEchoOfCurrentValue(const CControlDescriptor& descriptor, float linear);
    void sendHostInfo(CHostInfo* info);
    void reportMeters(Steinberg::Vst::ProcessData& data, bool asZero);
    void prepareEffect(double sampleRate);
    // Hands the "Quality" chosen last to the effect when it differs from
    // what the effect has (audio thread, or while audio is stopped).
    void applyQuality();
    // The number of "Quality" items, 0 when the effect offers no choice.
    uint32_t qualityCount() const;
    // `inputs` are the input channels the effect reads (the same channel
    // twice for a mono input on a stereo output), `channels` of them.
    void processFrames(Steinberg::Vst::ProcessData& data, float* const* inputs, int32_t channels,
                       int32_t numSamples, CHostInfo* info);
    void processWholeBlock(Steinberg::Vst::ProcessData& data, float* const* inputs, int32_t channels,
                           int32_t numSamples);
    bool auxInputActive(const Steinberg::Vst::ProcessData& data);
    // Lets the effect move controls that follow the ones just restored.
    void applyLinkedChanges();
    // Units, and the program list with its program-change parameter when the
    // effect names at least one preset.
    void createUnitsAndPresets();
    // Loads the preset behind program `program` into the effect and the
    // host parameters.
    void loadProgram(int32_t program);
    void notifyEditor(Steinberg::Vst::ParamID id, double value);
    // The record the editor's open, close, timer and custom-view messages
    // reuse (user-interface thread only).
    CEditorMessage editorMessage;
    // Control writes from the user-interface thread: at once while audio is
    // stopped, handed to the audio thread while it runs.
    void writeControlPlain(int32_t position, float value);
    void writeControlNormalized(int32_t position, float value);
    void writeJoystickX(float x);
    void writeJoystickY(float y);
    // Sets a parameter from a plain value without any of the side effects of
    // a host edit (no program change, no editor message).
    void setParameterFromPlain(Steinberg::Vst::ParamID id, double plain);

    int32_t latency = 0;
    CPlugIn* effect = nullptr;
    // Written by the user-interface thread (state restore) and the audio
    // thread (the "Bypass" parameter).
    std::atomic<bool> bypass{false};
    // "Quality": written like bypass, handed to the effect by applyQuality.
    std::atomic<uint32_t> quality{0};
    uint32_t appliedQuality = ~0u;
    // "User IR": whether the loaded impulse plays in the cabinet's place.
    std::atomic<bool> userIrOn{false};
    CUserIrSlot userIrSlot;
    std::unique_ptr<CUserIrPanelLink> userIrPanelLink;
    std::atomic<double> panelSize{1.0};
    void applyUserIrOn();
    void createUserIrParameter();
    std::atomic<bool> active{false};
    CControlHandOver handOver;
    std::vector<int32_t> meterPositions;
    bool auxInputEnabled = false;
    int32_t granularity = 1;
    bool sampleAccurate = false;
    std::unique_ptr<CVSTMidiEventList> midiEvents;
    // One per control position, only with sample-accurate updates.
    std::vector<std::unique_ptr<CVSTParamUpdateQueue>> updateQueues;
    // Program k of the list is the k-th named preset slot.
    std::vector<int32_t> programSlots;

    // Silence handed to a generator effect in whole-block mode; sized at
    // set-up so that processing never allocates.
    std::vector<float> silence[2];
};

} // namespace Sock2VST3
