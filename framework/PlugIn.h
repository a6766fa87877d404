// The effect base class. The shell sees an effect only through this class:
// fields the effect sets to describe itself, virtual operations through
// which audio, control changes, MIDI and host information arrive, and the
// non-virtual control and joystick operations.
#pragma once

#include "framework/ControlList.h"
#include "framework/EditorHook.h"
#include "framework/UserImpulse.h"

#include <cstdint>
#include <vector>

class IMidiEventList;

// Host-message types understood by handleHostMessage.
enum HostMessageType : int32_t
{
    kHostMessageHostInfo = 2,  // payload: CHostInfo*
    kHostMessageMidiEvents = 5, // midiEventList: the shell's event list
};

struct CHostInfo
{
    uint64_t samplePosition = 0;
    double timeInSeconds = 0.0;
    double tempo = 0.0;
    float timeSigNumerator = 0.0f;
    uint32_t timeSigDenominator = 0;
    // Room for further host facts; always zero.
    double reserved[4] = {0.0, 0.0, 0.0, 0.0};
};

struct CHostMessage
{
    int32_t messageType = 0;
    int32_t reserved = 0;
    void* payload = nullptr;
    int32_t payloadSize = 0;
    IMidiEventList* midiEventList = nullptr;
};

// What the shell hands to processSidechain.
struct CSidechainInfo
{
    int32_t version = 1;
    const float* frame = nullptr;      // per-frame mode: one auxiliary frame
    const void* reserved = nullptr;
    float** channelBuffers = nullptr;  // whole-block mode: the auxiliary channels
    int32_t channelCount = 0;
    bool hasData = false;
};

struct CJoystickMix
{
    double weightA = 0.0;
    double weightB = 0.0;
    double weightC = 0.0;
    double weightD = 0.0;
    double axisOutput1 = 0.0;
    double axisOutput2 = 0.0;
};

struct CJoystickPosition
{
    float x = 0.0f;
    float y = 0.0f;
};

class CPlugIn
{
public:
    static constexpr int kPresetSlots = CControlDescriptor::kPresetSlots;

    CPlugIn();
    virtual ~CPlugIn();
    CPlugIn(const CPlugIn&) = delete;
    CPlugIn& operator=(const CPlugIn&) = delete;

    // ---- virtual operations, in slot order ----
    virtual bool prepareStream();
    virtual bool processFrame(const float* input, float* output, int32_t numInputs, int32_t numOutputs);
    virtual bool onControlChange(uint32_t controlId);
    virtual bool postCreate();
    virtual bool onJoystickMix(float weightA, float weightB, float weightC, float weightD,
                               float axisOutput1, float axisOutput2);
    virtual bool processInterleavedBlock(const float* input, float* output, int32_t numChannels,
                                         int32_t numFrames);
    virtual bool processBlock(float** inputs, float** outputs, int32_t numChannels, int32_t numFrames);
    virtual bool noteOn(uint8_t channel, uint8_t note, uint8_t velocity);
    virtual bool noteOff(uint8_t channel, uint8_t note, uint8_t velocity, bool allNotesOff);
    virtual bool modWheel(uint8_t channel, uint8_t value);
    virtual bool pitchBend(uint8_t channel, int32_t value, float normalized);
    virtual bool midiClock();
    virtual bool midiMessage(uint8_t channel, uint8_t status, uint8_t data1, uint8_t data2);
    virtual bool buildControlTable();
    virtual bool handleHostMessage(int32_t messageType, const CHostMessage* message);
    virtual bool collectLinkedChanges(uint32_t controlId, float plainValue, CLinkedChange*& list, bool flag);
    virtual void freeLinkedChanges(CLinkedChange*& list);
    // Code 3 answers a VSTGUI::CView* (or null); code 6 answers non-null when
    // the effect built its own panel; every other answer is ignored.
    virtual void* handleEditorMessage(CEditorMessage& message);
    virtual bool processSidechain(const CSidechainInfo& sidechain);
    virtual bool reservedOperation();
    // The rendering quality the host chose, an index into qualityItems. The
    // shell calls it only for an effect that names qualityItems: on the
    // audio thread, or while audio is stopped on the thread that restores.
    virtual bool setQuality(uint32_t quality);
    // `frames` frames of `channels` (1 or 2) channels in one call, each
    // computed exactly as processFrame would compute it in its turn. The
    // shell calls it only for an effect that sets processesFrameRuns: for
    // the frames from one MIDI event to the next. The default runs
    // processFrame frame by frame.
    virtual bool processFrameRun(const float* const* inputs, float* const* outputs, int32_t channels,
                                 int32_t frames);

    // ---- a player's impulse response (UserImpulse.h), for an effect that
    // sets acceptsUserImpulse ----
    // The level the shell matches an impulse to: the band power (UserIr's
    // measure) of the effect's own cabinets at `sampleRate`, as their
    // impulses; the shell averages their powers. Not on the audio thread.
    virtual void referenceImpulses(double sampleRate, std::vector<std::vector<double>>& impulses);
    // Builds what the effect streams `channels` with. Not on the audio
    // thread; may allocate. Null for an effect that takes none.
    virtual CUserImpulse* buildUserImpulse(const CUserImpulseChannels& channels);
    // Audio thread, or while audio is stopped (`audioStopped`): the
    // impulse to stream from now on (an empty one for none). The effect
    // takes it, and then owns it, only when it is not still handing over
    // from an earlier one and holds no retired one; it crossfades to it,
    // or with audio stopped switches at once.
    virtual bool offerUserImpulse(CUserImpulse* next, bool audioStopped);
    // Audio thread, or while audio is stopped: an impulse the effect no
    // longer uses, for the shell to free off the audio thread; null when
    // there is none.
    virtual CUserImpulse* takeRetiredUserImpulse();
    // Audio thread, or while audio is stopped: whether the loaded impulse
    // plays in place of the effect's own cabinet ("User IR").
    virtual void setUserImpulseOn(bool on);

    // ---- control values, addressed by list position through the index ----
    void setControlNormalized(int32_t position, float value, bool applyNow);
    void setControlPlain(int32_t position, float value);
    float getControlValue(int32_t position) const;
    void smoothControls();
    // True when smoothControls() would change no control value and call no
    // onControlChange or onJoystickMix: every smoothed control at rest on
    // its target, and no joystick axis smoothed.
    bool controlsAtRest() const;

    // ---- vector joystick ----
    void setJoystickX(float x, bool flag);
    void setJoystickY(float y, bool flag);
    CJoystickPosition getJoystick() const;
    static CJoystickMix computeJoystickMix(float x, float y, bool flag);

    // ---- control list ----
    CControlList& controls() { return controlList; }
    const CControlList& controls() const { return controlList; }
    // Builds the control index from the list; the effect calls it once at
    // the end of buildControlTable.
    void buildControlIndex();
    CControlDescriptor* controlAt(int32_t position) const;
    const CHostInfo& hostInfo() const { return hostInformation; }

    // ---- fields the effect sets to describe itself ----
    bool outputOnly = false;
    bool wantsAllMidi = false;
    bool processWholeBuffers = false;
    // In per-frame mode the shell hands the frames between MIDI events to
    // processFrameRun in one call, and sends the host information once per
    // run rather than once per frame. Not with a sidechain, nor for an
    // outputOnly effect.
    bool processesFrameRuns = false;
    int32_t sampleRate = 44100;
    const char* presetNames[kPresetSlots] = {};
    const char* effectName = "Name Not Set.";
    bool hasEditor = false;
    int32_t editorKnobMode = 0;
    int32_t enableSidechain = 0;
    int32_t enableSampleAccurate = 0;
    int32_t sampleAccurateGranularity = 0;
    int32_t infiniteTail = 0;
    float latencySamples = 0.0f;
    float tailMs = 0.0f;
    const char* buttonLabels[3] = {"B1", "B2", "B3"};
    // An effect with a choice of rendering quality names it here as an
    // enumeration text (item 0 renders as specified, "Exact"); the shell
    // then offers a "Quality" host parameter of its own, outside the control
    // list and its state, starting at initialQuality in a fresh instance.
    const char* qualityItems = nullptr;
    uint32_t initialQuality = 0;
    // An effect that streams a player's impulse response in its cabinet's
    // place; the shell then offers "User IR" and keeps the impulse in the
    // state.
    bool acceptsUserImpulse = false;
    CControlDescriptor joystickX;
    CControlDescriptor joystickY;

protected:
    CHostInfo hostInformation;
    CControlDescriptor** controlIndex = nullptr;
    int32_t controlCount = 0;
    CControlList controlList;

private:
    void prepareSmoother(CControlDescriptor& descriptor);
    void mixJoystick();
    void collectSmoothedControls();

    // The indexed controls marked for smoothing, in index order, as found
    // when the index was built and at every prepareStream. smoothControls
    // runs once per frame and walks only these.
    std::vector<CControlDescriptor*> smoothedControls;
};
