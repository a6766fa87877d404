// A small effect that passes audio through unchanged at its defaults. It
// declares controls of every data type and taper and two meters, so the
// whole shell is exercised by something simple enough to check exactly.
#pragma once

#include "framework/PlugIn.h"

class PassThroughEffect : public CPlugIn
{
public:
    enum ControlId : uint32_t
    {
        kLevelId = 1,
        kMuteId,
        kInvertId,
        kDelayId,
        kBalanceId,
        kMeterHoldId,
        kMeterSmoothingId,
        kPeakMeterId,
        kRmsMeterId,
    };
    static constexpr int kMaxDelay = 64;

    PassThroughEffect();

    bool prepareStream() override;
    bool processFrame(const float* input, float* output, int32_t numInputs, int32_t numOutputs) override;
    bool onControlChange(uint32_t controlId) override;
    bool buildControlTable() override;

private:
    void updateGains();
    void updateMeterCoefficients();

    // Control variables (the shell writes them through the descriptors).
    float m_fLevel = 0.0f;        // dB
    uint32_t m_eMute = 0;
    uint32_t m_eInvert = 0;
    int32_t m_nDelay = 0;         // samples
    double m_dBalance = 0.0;      // -1 left .. 1 right
    float m_fMeterHold = 1000.0f; // ms
    float m_fMeterSmoothing = 0.1f; // s
    float m_fPeakOut = 0.0f;
    float m_fRmsOut = 0.0f;

    float gain[2] = {1.0f, 1.0f};
    float delayLine[2][kMaxDelay + 1] = {};
    int32_t writeIndex = 0;
    float peakDecay = 0.0f;
    float rmsCoefficient = 0.0f;
    float meanSquare = 0.0f;
    int32_t holdSamples = 0;
    int32_t holdCounter = 0;
};
