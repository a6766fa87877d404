// A test effect that records every call the shell makes into it, and whose
// self-description is set per test before the processor creates it.
#pragma once

#include "framework/IMidiEventList.h"
#include "framework/PlugIn.h"

#include <string>
#include <vector>

struct ProbeConfig
{
    bool createNothing = false; // createEffect returns null
    bool outputOnly = false;
    bool processWholeBuffers = false;
    bool processesFrameRuns = false;
    const char* qualityItems = nullptr; // e.g. "Exact,High"
    uint32_t initialQuality = 0;
    int32_t enableSidechain = 0;
    int32_t infiniteTail = 0;
    float tailMs = 0.0f;
    float latencySamples = 0.0f;
    int32_t enableSampleAccurate = 0;
    int32_t sampleAccurateGranularity = 0;
    const char* buttonLabels[3] = {"B1", "B2", "B3"};
    // Preset slot names; slot k stores Gain 0.1 k, Mode k % 3, Steps k,
    // Fine -1 + 0.2 k, Freq 0.005 * 2^k, Level 20 * 2^k, and in slot 3 the
    // joystick corner a = 1, b = 0.
    const char* presetNames[16] = {};
};

// What the probe saw, in order. Each call is one text line, for example
// "frame 5", "noteOn 0 60 127" or "control 3".
struct ProbeLog
{
    std::vector<std::string> calls;
    std::vector<int32_t> preparedRates;
    std::vector<uint64_t> hostPositions; // sample position of each type-2 message with a record
    int32_t nullHostInfos = 0;
    int32_t frames = 0;
    uint64_t floatModeInFrame = 0; // the thread's floating-point mode word in the last frame
    void clear() { *this = ProbeLog(); }
    bool contains(const std::string& call) const;
    int32_t indexOf(const std::string& call) const;
};

class ProbeEffect : public CPlugIn
{
public:
    static ProbeConfig config;
    static ProbeLog log;
    static ProbeEffect* instance; // the last one created

    ProbeEffect();
    ~ProbeEffect() override;

    bool prepareStream() override;
    bool processFrame(const float* input, float* output, int32_t numInputs, int32_t numOutputs) override;
    bool processBlock(float** inputs, float** outputs, int32_t numChannels, int32_t numFrames) override;
    // Logs "run N" and runs the frames one by one (the base class).
    bool processFrameRun(const float* const* inputs, float* const* outputs, int32_t channels, int32_t frames) override;
    bool onControlChange(uint32_t controlId) override;
    bool onJoystickMix(float a, float b, float c, float d, float x, float y) override;
    bool noteOn(uint8_t channel, uint8_t note, uint8_t velocity) override;
    bool noteOff(uint8_t channel, uint8_t note, uint8_t velocity, bool allNotesOff) override;
    bool modWheel(uint8_t channel, uint8_t value) override;
    bool pitchBend(uint8_t channel, int32_t value, float normalized) override;
    bool midiClock() override;
    bool midiMessage(uint8_t channel, uint8_t status, uint8_t data1, uint8_t data2) override;
    bool handleHostMessage(int32_t messageType, const CHostMessage* message) override;
    bool processSidechain(const CSidechainInfo& sidechain) override;
    bool setQuality(uint32_t quality) override;
    void* handleEditorMessage(CEditorMessage& message) override;

    // Control variables; positions: 0 "Gain" float, 1 "Mode" enum (3 items),
    // 2 "Steps" int, 3 "Fine" double, 4 "Freq" float volt-octave, 5 "Level"
    // float log, 6 meter "Out", 7 an undeclared type 101, 8 meter "Aux".
    float gain = 0.5f;
    uint32_t mode = 2;
    int32_t steps = 3;
    double fine = 0.25;
    float freq = 0.1f;
    float level = 2.0f;
    float outMeter = 0.0f;
    float hidden = 0.0f;
    float auxMeter = 0.0f;
    IMidiEventList* midiList = nullptr;
    uint32_t quality = 0; // the last setQuality

private:
    void record(const std::string& call);
};
