// Presents one VST 3 processor to a VST 2 host: one effect record whose
// dispatcher, parameter calls and processReplacing drive the processor
// through its VST 3 interfaces exactly as a VST 3 host would.
//
// - Parameters are the controller's, in its order; setParameter values
//   reach the processor as parameter changes at the start of the next
//   block and the controller on the user-interface thread (idle, program
//   and chunk calls), never from the audio thread.
// - Programs are the "Presets" program list; selecting one is a change of
//   the program-change parameter.
// - Chunks are the component state.
// - MIDI events become note events, and controllers that the processor
//   maps (IMidiMapping) become parameter changes, at their offsets.
// - The editor is the controller's "editor" view in the host's X11 window;
//   its descriptors and timers run from the host's idle calls.
// Processing allocates nothing; every buffer is sized when the effect
// opens or when the block size is set.
#pragma once

#include "host/EventList.h"
#include "host/ParameterChanges.h"
#include "vst2/Vst2Abi.h"
#include "vst2/Vst2RunLoop.h"

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "pluginterfaces/vst/ivstunits.h"

#include <atomic>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Steinberg::Vst {

class Vst2Wrapper final : public IComponentHandler, public IPlugFrame
{
public:
    // Creates the class from the factory and opens it as a VST 2 effect;
    // null when the class cannot be created or initialized.
    static vst2::AEffect* create(IPluginFactory* factory, const TUID classId, int32_t uniqueId,
                                 vst2::HostCallback hostCallback);

    Vst2Wrapper(const Vst2Wrapper&) = delete;
    Vst2Wrapper& operator=(const Vst2Wrapper&) = delete;

    vst2::AEffect* effect() { return &m_effect; }

    // The record's entry points.
    intptr_t dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
    void setParameter(int32_t index, float value);
    float getParameter(int32_t index) const;
    void processReplacing(float** inputs, float** outputs, int32_t frames);

    // IComponentHandler: edits from the editor go to the host as automation.
    tresult PLUGIN_API beginEdit(ParamID id) override;
    tresult PLUGIN_API performEdit(ParamID id, ParamValue valueNormalized) override;
    tresult PLUGIN_API endEdit(ParamID id) override;
    tresult PLUGIN_API restartComponent(int32 flags) override;

    // IPlugFrame: the editor asking for another size.
    tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* newSize) override;

    tresult PLUGIN_API queryInterface(const TUID queried, void** obj) override;
    // The wrapper lives as long as the effect record (until effClose).
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

private:
    Vst2Wrapper(vst2::HostCallback hostCallback, int32_t uniqueId);
    ~Vst2Wrapper();

    bool open(IPluginFactory* factory, const TUID classId);
    void close();
    intptr_t callHost(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f);

    int32_t indexOf(ParamID id) const;
    void readValuesFromController();
    void pushValuesToController();
    void setProcessing(bool on);
    void allocateBlockBuffers();

    void setProgram(int32_t program);
    bool programName(int32_t program, char* text) const;
    intptr_t getChunk(void** data);
    intptr_t setChunk(const void* data, intptr_t size);
    intptr_t processEvents(const vst2::VstEvents* events);
    void takeMidi(const uint8_t* bytes, int32_t offset);

    intptr_t editGetRect(void* ptr);
    intptr_t editOpen(void* parent);
    void editClose();

    vst2::AEffect m_effect{};
    vst2::HostCallback m_hostCallback;

    IPtr<IComponent> m_component;
    IPtr<IAudioProcessor> m_processor;
    IPtr<IEditController> m_controller;
    IPtr<IMidiMapping> m_midiMapping;
    IPtr<IUnitInfo> m_unitInfo;
    bool m_initialized = false;

    // Parameters by index (the controller's order).
    std::vector<ParameterInfo> m_parameters;
    std::unordered_map<ParamID, int32_t> m_indexOfId;
    std::unique_ptr<std::atomic<float>[]> m_values;           // as the host last saw or set them
    std::unique_ptr<std::atomic<bool>[]> m_toProcessor;       // set by the host, not yet sent
    std::unique_ptr<std::atomic<bool>[]> m_toController;      // changed, controller not yet told
    int32_t m_programParameter = -1;
    int32_t m_bypassParameter = -1;
    ProgramListID m_programList = kNoProgramListId;
    int32_t m_programCount = 0;
    std::atomic<int32_t> m_currentProgram{0};

    // Processing.
    double m_sampleRate = 44100.0;
    int32_t m_blockSize = 1024;
    bool m_active = false;
    std::atomic<bool> m_processing{false};
    ProcessSetup m_setup{};
    ProcessContext m_context{};
    std::unique_ptr<zelvar::host::ParameterChanges> m_inputChanges;
    std::unique_ptr<zelvar::host::ParameterChanges> m_outputChanges;
    std::unique_ptr<zelvar::host::EventList> m_events;
    std::vector<float> m_silence;    // a block of zeros for a missing input channel
    // The host declared a mono input: its one channel feeds both sides.
    std::atomic<bool> m_monoInput{false};
    std::vector<float> m_scratch;    // where output channels the host left out go

    // MIDI received for the next block: notes, and mapped controllers as
    // parameter changes (ID, offset, value).
    struct PendingChange
    {
        ParamID id;
        int32_t offset;
        ParamValue value;
    };
    std::vector<Event> m_pendingNotes;
    std::vector<PendingChange> m_pendingChanges;
    int32_t m_pendingNoteCount = 0;
    int32_t m_pendingChangeCount = 0;

    // User interface.
    std::vector<uint8_t> m_chunk;
    IPtr<IPlugView> m_view;
    vst2::ERect m_rect{};
    vst2::IdleRunLoop m_runLoop;
    std::string m_vendor;
    std::string m_name;
};

} // namespace Steinberg::Vst
