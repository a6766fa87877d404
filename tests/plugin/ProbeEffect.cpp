/*
 * Implements the probe effect that the shell tests drive. createEffect builds it from the static
 * ProbeConfig, or returns nothing when createNothing is set. Each override appends one text line
 * to the static ProbeLog and, in some cases, then passes the call on to CPlugIn. The constructor
 * registers nine controls bound to member variables and fills the preset slots from a formula, so
 * tests can predict every value a program loads. config must be set before construction, and log
 * keeps growing across effects until a test clears it.
 */
#include "ProbeEffect.h"

#include "framework/DenormalGuard.h"
#include "plugin/EffectFactory.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// This state is shared by every probe. Tests set config before the processor creates the effect
// and read log afterwards.
ProbeConfig ProbeEffect::config;
ProbeLog ProbeEffect::log;
ProbeEffect* ProbeEffect::instance = nullptr;

bool ProbeLog::contains(const std::string& call) const
{
    return indexOf(call) >= 0;
}

int32_t ProbeLog::indexOf(const std::string& call) const
{
    auto it = std::find(calls.begin(), calls.end(), call);
    // The match is on the whole line. The result is -1 when the line is absent, otherwise the
    // position of the first match, which lets tests compare the order of two calls.
    return it == calls.end() ? -1 : static_cast<int32_t>(it - calls.begin());
}

CPlugIn* createEffect()
{
    if (ProbeEffect::config.createNothing)
        return nullptr;
    return new ProbeEffect();
}

ProbeEffect::ProbeEffect()
{
    // instance always points at the newest probe, even while an older one still exists.
    instance = this;
    outputOnly = config.outputOnly;
    processWholeBuffers = config.processWholeBuffers;
    processesFrameRuns = config.processesFrameRuns;
    qualityItems = config.qualityItems;
    initialQuality = config.initialQuality;
    quality = config.initialQuality;
    enableSidechain = config.enableSidechain;
    infiniteTail = config.infiniteTail;
    tailMs = config.tailMs;
    latencySamples = config.latencySamples;
    enableSampleAccurate = config.enableSampleAccurate;
    sampleAccurateGranularity = config.sampleAccurateGranularity;
    for (int i = 0; i < 3; ++i)
        buttonLabels[i] = config.buttonLabels[i];

    CControlDescriptor d;
    // Resets d to a fresh descriptor for each control, so fields set for one control (precision,
    // MIDI, scale flags) do not carry over to the next. Callers then bind the variable and append.
    auto add = [&](uint32_t id, const char* name, int32_t type, float lo, float hi) {
        d = CControlDescriptor();
        d.controlType = kControlParameter;
        d.controlId = id;
        d.setName(name);
        d.minValue = lo;
        d.maxValue = hi;
        d.dataType = type;
    };
    add(10, "Gain", kDataFloat, 0.0f, 1.0f);
    d.floatVar = &gain;
    d.displayPrecision = 2;
    d.setUnits("x");
    controls().append(d);
    add(11, "Mode", kDataEnum, 0.0f, 2.0f);
    d.enumVar = &mode;
    d.setEnumStrings("Clean,Crunch,Lead");
    controls().append(d);
    add(12, "Steps", kDataInt, 0.0f, 10.0f);
    d.intVar = &steps;
    d.displayPrecision = 2; // integers ignore it
    d.midiControlEnabled = true;
    d.midiControllerNumber = 20;
    controls().append(d);
    add(13, "Fine", kDataDouble, -1.0f, 1.0f);
    d.doubleVar = &fine;
    d.displayPrecision = 3;
    // Fine takes controller 20 just as Steps does, so two controls share one MIDI controller
    // number.
    d.midiControlEnabled = true;
    d.midiControllerNumber = 20;
    controls().append(d);
    add(14, "Freq", kDataFloat, 0.005f, 1.0f);
    d.floatVar = &freq;
    d.voltOctave = true;
    d.displayPrecision = 6;
    controls().append(d);
    add(15, "Level", kDataFloat, 20.0f, 20000.0f);
    d.floatVar = &level;
    d.logScale = true;
    d.displayPrecision = 1;
    controls().append(d);
    add(16, "Out", kDataNone, 0.0f, 1.0f);
    d.controlType = kControlMeter;
    d.meterVar = &outMeter;
    controls().append(d);
    add(17, "Hidden", kDataFloat, 0.0f, 1.0f);
    d.controlType = 101;
    d.floatVar = &hidden;
    controls().append(d);
    add(18, "Aux", kDataNone, 0.0f, 1.0f);
    d.controlType = kControlMeter;
    d.meterVar = &auxMeter;
    controls().append(d);
    // The index is built after the last append and before controlAt is used below.
    buildControlIndex();
    for (int slot = 0; slot < kPresetSlots; ++slot)
    {
        presetNames[slot] = config.presetNames[slot];
        const double k = slot;
        // Slot 5, for example, stores Gain 0.5, Mode 2, Steps 5, Fine 0.0, Freq 0.005 * 32 = 0.16
        // and Level 20 * 32 = 640. The min stops Freq growing after slot 7 (0.64) and Level after
        // slot 9 (10240), keeping both inside their ranges.
        const double values[] = {0.1 * k, static_cast<double>(slot % 3), k, -1.0 + 0.2 * k,
                                  0.005 * std::pow(2.0, std::min(k, 7.0)), 20.0 * std::pow(2.0, std::min(k, 9.0))};
        // Positions 0 to 5 are the six parameter controls. The meters and the type-101 control get
        // no preset values.
        for (int32_t position = 0; position < 6; ++position)
            controlAt(position)->presetValues[slot] = values[position];
    }
    // Only slot 3 stores a joystick corner.
    joystickX.presetValues[3] = 1.0;
    joystickY.presetValues[3] = 0.0;
}

ProbeEffect::~ProbeEffect()
{
    // The pointer is cleared only when no newer probe has replaced it.
    if (instance == this)
        instance = nullptr;
}

void ProbeEffect::record(const std::string& call)
{
    log.calls.push_back(call);
}

bool ProbeEffect::prepareStream()
{
    // Records the sample rate of each preparation, then lets the base class do its own work.
    log.preparedRates.push_back(sampleRate);
    return CPlugIn::prepareStream();
}

bool ProbeEffect::processFrame(const float* input, float* output, int32_t numInputs, int32_t numOutputs)
{
    record("frame " + std::to_string(log.frames++) + " " + std::to_string(numInputs) + "/" +
           std::to_string(numOutputs));
    // Captures the thread's floating-point mode inside the frame, so tests can see the mode the
    // shell set around processing.
    log.floatModeInFrame = CDenormalGuard::mode();
    // Output = input * 2 + 1, so tests see that the effect ran.
    for (int32_t c = 0; c < numOutputs && c < 2; ++c)
        output[c] = input[c] * 2.0f + 1.0f;
    // The two meters get fixed, different values, so tests can tell Out and Aux apart in what the
    // shell reports.
    outMeter = 0.75f;
    auxMeter = 0.25f;
    return true;
}

bool ProbeEffect::setQuality(uint32_t q)
{
    record("quality " + std::to_string(q));
    quality = q;
    return true;
}

bool ProbeEffect::processFrameRun(const float* const* inputs, float* const* outputs, int32_t channels, int32_t frames)
{
    record("run " + std::to_string(frames));
    return CPlugIn::processFrameRun(inputs, outputs, channels, frames);
}

bool ProbeEffect::processBlock(float** inputs, float** outputs, int32_t numChannels, int32_t numFrames)
{
    // An event count of -1 marks a block with no event list attached.
    record("block " + std::to_string(numChannels) + " " + std::to_string(numFrames) + " events " +
           std::to_string(midiList ? midiList->eventCount() : -1));
    // The shell leaves the block's events to the effect in this mode.
    if (midiList)
    {
        // Fires offset 0 twice. The logged pair lets tests check what the second call at the same
        // offset returns.
        const bool first = midiList->fireEventsAt(0);
        const bool again = midiList->fireEventsAt(0);
        record(std::string("fired ") + (first ? "yes" : "no") + " " + (again ? "yes" : "no"));
    }
    for (int32_t c = 0; c < numChannels; ++c)
        for (int32_t i = 0; i < numFrames; ++i)
            outputs[c][i] = inputs[c][i] + 0.5f;
    return true;
}

bool ProbeEffect::onControlChange(uint32_t controlId)
{
    record("control " + std::to_string(controlId));
    return true;
}

bool ProbeEffect::onJoystickMix(float a, float b, float c, float d, float x, float y)
{
    char text[160];
    // Each value is printed to four decimals, so tests can match the mix line as exact text.
    std::snprintf(text, sizeof text, "mix %.4f %.4f %.4f %.4f %.4f %.4f", static_cast<double>(a),
                  static_cast<double>(b), static_cast<double>(c), static_cast<double>(d), static_cast<double>(x),
                  static_cast<double>(y));
    record(text);
    return true;
}

bool ProbeEffect::noteOn(uint8_t channel, uint8_t note, uint8_t velocity)
{
    record("noteOn " + std::to_string(channel) + " " + std::to_string(note) + " " + std::to_string(velocity));
    return true;
}

bool ProbeEffect::noteOff(uint8_t channel, uint8_t note, uint8_t velocity, bool allNotesOff)
{
    record("noteOff " + std::to_string(channel) + " " + std::to_string(note) + " " + std::to_string(velocity) +
           (allNotesOff ? " all" : ""));
    return true;
}

bool ProbeEffect::modWheel(uint8_t channel, uint8_t value)
{
    record("modWheel " + std::to_string(channel) + " " + std::to_string(value));
    return true;
}

bool ProbeEffect::pitchBend(uint8_t channel, int32_t value, float normalized)
{
    char text[80];
    // channel is promoted to int for the %d conversion.
    std::snprintf(text, sizeof text, "pitchBend %d %d %.4f", channel, value, static_cast<double>(normalized));
    record(text);
    return true;
}

bool ProbeEffect::midiClock()
{
    record("midiClock");
    return true;
}

bool ProbeEffect::midiMessage(uint8_t channel, uint8_t status, uint8_t data1, uint8_t data2)
{
    record("midi " + std::to_string(channel) + " " + std::to_string(status) + " " + std::to_string(data1) + " " +
           std::to_string(data2));
    return true;
}

bool ProbeEffect::handleHostMessage(int32_t messageType, const CHostMessage* message)
{
    // Keeps the event list from a MIDI-events message for processBlock to read. A message of
    // another type, or a null one, leaves the earlier list in place.
    if (messageType == kHostMessageMidiEvents && message)
        midiList = message->midiEventList;
    if (messageType == kHostMessageHostInfo)
    {
        // A host-info message without a record is only counted. One with a record has its sample
        // position logged.
        if (message && message->payload)
            log.hostPositions.push_back(static_cast<const CHostInfo*>(message->payload)->samplePosition);
        else
            ++log.nullHostInfos;
    }
    // Every message still reaches the base class after it is logged.
    return CPlugIn::handleHostMessage(messageType, message);
}

bool ProbeEffect::processSidechain(const CSidechainInfo& sidechain)
{
    char text[80];
    // A non-null frame marks a per-frame call, and its first two samples are logged. Otherwise
    // only the channel count is logged.
    if (sidechain.frame)
        std::snprintf(text, sizeof text, "sidechain frame %.2f %.2f %d", static_cast<double>(sidechain.frame[0]),
                      static_cast<double>(sidechain.frame[1]), sidechain.channelCount);
    else
        std::snprintf(text, sizeof text, "sidechain block %d", sidechain.channelCount);
    record(text);
    return true;
}

void* ProbeEffect::handleEditorMessage(CEditorMessage& message)
{
    // Only parameter-changed messages are logged, with the value to three decimals, as in "editor
    // changed 0 0.400". Every message gets null back.
    if (message.messageCode == kParameterChanged)
    {
        char text[80];
        std::snprintf(text, sizeof text, "editor changed %d %.3f", message.parameterId, message.parameterValue);
        record(text);
    }
    return nullptr;
}
