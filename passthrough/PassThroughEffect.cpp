/*
 * A test effect that delays, scales and meters up to two channels. The constructor names it and
 * builds a control table whose descriptors point at member variables the shell writes.
 * `prepareStream` and `onControlChange` turn those variables into per-channel gains and meter
 * coefficients. `processFrame` uses them once per sample frame.
 */
#include "passthrough/PassThroughEffect.h"

#include <algorithm>
#include <cmath>

PassThroughEffect::PassThroughEffect()
{
    effectName = "Zelvar Pass-Through";
    buttonLabels[0] = "Reset Meters";
    buttonLabels[1] = "";
    buttonLabels[2] = "Tap";
    buildControlTable();
}

// Each descriptor binds one control id to the member the shell writes. `buildControlIndex` runs
// last, after every control has been appended.
bool PassThroughEffect::buildControlTable()
{
    CControlDescriptor d;

    // Resetting the descriptor keeps fields such as units or smoothing from carrying over from the
    // control before.
    d = CControlDescriptor();
    d.controlType = kControlParameter;
    d.controlId = kLevelId;
    d.setName("Level");
    d.setUnits("dB");
    d.minValue = -24.0f;
    d.maxValue = 24.0f;
    d.dataType = kDataFloat;
    d.floatVar = &m_fLevel;
    d.displayPrecision = 1;
    d.smooth = true;
    d.smoothTimeMs = 20.0f;
    controls().append(d);

    d = CControlDescriptor();
    d.controlType = kControlParameter;
    d.controlId = kMuteId;
    d.setName("Mute");
    d.minValue = 0.0f;
    d.maxValue = 1.0f;
    d.dataType = kDataEnum;
    d.enumVar = &m_eMute;
    d.setEnumStrings("OFF,ON");
    controls().append(d);

    d = CControlDescriptor();
    d.controlType = kControlParameter;
    d.controlId = kInvertId;
    d.setName("Invert");
    d.minValue = 0.0f;
    d.maxValue = 1.0f;
    d.dataType = kDataEnum;
    d.enumVar = &m_eInvert;
    d.setEnumStrings("SWITCH_OFF,SWITCH_ON");
    controls().append(d);

    d = CControlDescriptor();
    d.controlType = kControlParameter;
    d.controlId = kDelayId;
    d.setName("Delay");
    d.setUnits("smp");
    d.minValue = 0.0f;
    // Delays run from 0 to 64 samples; the delay line holds kMaxDelay + 1 slots, so the longest
    // delay still reads a slot not yet overwritten.
    d.maxValue = static_cast<float>(kMaxDelay);
    d.dataType = kDataInt;
    d.intVar = &m_nDelay;
    d.displayPrecision = 3; // ignored for integers
    controls().append(d);

    d = CControlDescriptor();
    d.controlType = kControlParameter;
    d.controlId = kBalanceId;
    d.setName("Balance");
    d.minValue = -1.0f;
    d.maxValue = 1.0f;
    d.dataType = kDataDouble;
    d.doubleVar = &m_dBalance;
    d.displayPrecision = 2;
    controls().append(d);

    d = CControlDescriptor();
    d.controlType = kControlParameter;
    d.controlId = kMeterHoldId;
    d.setName("Meter Hold");
    d.setUnits("ms");
    d.minValue = 20.0f;
    d.maxValue = 20000.0f;
    d.dataType = kDataFloat;
    d.floatVar = &m_fMeterHold;
    d.logScale = true;
    d.displayPrecision = 1;
    controls().append(d);

    d = CControlDescriptor();
    d.controlType = kControlParameter;
    d.controlId = kMeterSmoothingId;
    d.setName("Meter Smoothing");
    d.setUnits("s");
    d.minValue = 0.005f;
    d.maxValue = 1.0f;
    d.dataType = kDataFloat;
    d.floatVar = &m_fMeterSmoothing;
    d.voltOctave = true;
    d.displayPrecision = 3;
    controls().append(d);

    d = CControlDescriptor();
    d.controlType = kControlMeter;
    d.controlId = kPeakMeterId;
    d.setName("Peak Out");
    d.dataType = kDataNone;
    d.meterVar = &m_fPeakOut;
    d.meterDetectMode = 0;
    d.meterLogScale = true;
    controls().append(d);

    d = CControlDescriptor();
    d.controlType = kControlMeter;
    d.controlId = kRmsMeterId;
    d.setName("RMS Out");
    d.dataType = kDataNone;
    d.meterVar = &m_fRmsOut;
    d.meterDetectMode = 2;
    controls().append(d);

    buildControlIndex();
    return true;
}

bool PassThroughEffect::prepareStream()
{
    CPlugIn::prepareStream();
    updateMeterCoefficients();
    updateGains();
    return true;
}

void PassThroughEffect::updateMeterCoefficients()
{
    // Falls back to 44100 while no rate is known, so the coefficients never divide by zero.
    const float rate = static_cast<float>(sampleRate > 0 ? sampleRate : 44100);
    // The peak falls with a 0.3 s time constant: at 48000 Hz each sample multiplies it by
    // exp(-1/14400).
    peakDecay = std::exp(-1.0f / (0.3f * rate));
    // Smoothing below 1 ms is raised to 1 ms so the exponent stays finite.
    rmsCoefficient = std::exp(-1.0f / (std::max(m_fMeterSmoothing, 0.001f) * rate));
    // The default 1000 ms hold at 48000 Hz gives 1000 × 0.001 × 48000 = 48000 samples.
    holdSamples = static_cast<int32_t>(std::min(m_fMeterHold, 20000.0f) * 0.001f * rate);
}

void PassThroughEffect::updateGains()
{
    // At 0 dB, centre balance and no inversion the gain is exactly 1, so the
    // effect is a bit-exact pass-through at its defaults.
    float level = m_eMute ? 0.0f : (m_fLevel == 0.0f ? 1.0f : std::pow(10.0f, m_fLevel / 20.0f));
    if (m_eInvert)
        level = -level;
    const float balance = static_cast<float>(std::clamp(m_dBalance, -1.0, 1.0));
    // Balance pans by cutting one side only: at 0.5 the left gain is half the level and the right
    // keeps the full level.
    gain[0] = level * (balance > 0.0f ? 1.0f - balance : 1.0f);
    gain[1] = level * (balance < 0.0f ? 1.0f + balance : 1.0f);
}

bool PassThroughEffect::onControlChange(uint32_t controlId)
{
    switch (controlId)
    {
        case kLevelId:
        case kMuteId:
        case kInvertId:
        case kBalanceId: updateGains(); break;
        case kMeterHoldId:
        case kMeterSmoothingId: updateMeterCoefficients(); break; // not prepareStream: that restarts the smoothers
        case 50: // "Reset Meters" button
            m_fPeakOut = 0.0f;
            m_fRmsOut = 0.0f;
            meanSquare = 0.0f;
            break;
        default: break;
    }
    return true;
}

bool PassThroughEffect::processFrame(const float* input, float* output, int32_t numInputs, int32_t numOutputs)
{
    smoothControls();
    // At most two channels are processed; further outputs are not written.
    const int32_t channels = std::min(std::min(numInputs, numOutputs), 2);
    const int32_t delay = std::clamp(m_nDelay, 0, kMaxDelay);
    // The write comes before the read in the loop below, so a delay of 0 returns this frame's
    // input. With writeIndex 3 and delay 10, the read index is -7 + 65 = 58.
    int32_t readIndex = writeIndex - delay;
    if (readIndex < 0)
        readIndex += kMaxDelay + 1;
    float peak = 0.0f;
    for (int32_t c = 0; c < channels; ++c)
    {
        delayLine[c][writeIndex] = input[c];
        const float y = delayLine[c][readIndex] * gain[c];
        output[c] = y;
        peak = std::max(peak, std::fabs(y));
    }
    writeIndex = writeIndex == kMaxDelay ? 0 : writeIndex + 1;

    // A NaN or infinite peak leaves both meters as they were, so one bad sample cannot stick in
    // them.
    if (std::isfinite(peak))
    {
        // A new or equal peak restarts the hold. The meter decays only after holdSamples frames
        // without one.
        if (peak >= m_fPeakOut)
        {
            m_fPeakOut = peak;
            holdCounter = holdSamples;
        }
        else if (holdCounter > 0)
            --holdCounter;
        else
            m_fPeakOut *= peakDecay;
        // A one-pole average of the squared peak across channels: each sample moves meanSquare
        // toward peak² by a fraction of 1 - rmsCoefficient.
        meanSquare = peak * peak + (meanSquare - peak * peak) * rmsCoefficient;
        m_fRmsOut = std::sqrt(meanSquare);
    }
    return true;
}
