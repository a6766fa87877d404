// A per-sample noise gate. Each sample's magnitude alone decides the target
// gain (1 above the threshold, 0 at or below it); the gain glides toward the
// target with one-pole smoothing, slowly when closing (attack) and faster
// when opening (release). There is deliberately no envelope follower, hold
// or hysteresis: inside a loud note the gain dips only around zero
// crossings and recovers at once.
#pragma once

#include <cmath>

class CNoiseGate
{
public:
    // Starts open (target and current gain 1). Until setCoefficients runs,
    // the coefficients and the threshold are 0: the gain jumps straight to
    // its target and any non-zero sample opens the gate.
    CNoiseGate() = default;

    // closing = 0.01 ^ (1000 / (attackMs * sampleRate)),
    // opening = 0.01 ^ (1000 / (releaseMs * sampleRate)),
    // threshold = 10 ^ (thresholdDb / 20): the gain covers 99 % of the way to
    // a new target in attackMs when closing and releaseMs when opening.
    // The gains are left as they are, so the gate does not click on a
    // re-prepare. A time or sample rate that is zero, negative or not finite
    // would give a NaN or infinite coefficient that poisons the gain for
    // good; the affected coefficient then keeps its previous value. A NaN
    // threshold likewise keeps the previous threshold.
    void setCoefficients(double attackMs, double releaseMs, double sampleRate, double thresholdDb);

    // Gain and target 1, as at construction.
    void open()
    {
        m_targetGain = 1.0;
        m_gain = 1.0;
    }

    // Returns x times the updated gain; the result is also the last output.
    double process(double x)
    {
        // A sample exactly at the threshold counts as quiet.
        m_targetGain = std::fabs(x) > m_threshold ? 1.0 : 0.0;
        // Chosen by index rather than a branch: around every zero crossing
        // of a note the gate turns, which a branch would mispredict.
        const double coefficients[2] = {m_opening, m_closing};
        const double coefficient = coefficients[m_gain > m_targetGain ? 1 : 0];
        m_gain = (m_gain - m_targetGain) * coefficient + m_targetGain;
        m_lastOutput = x * m_gain;
        return m_lastOutput;
    }

    // process() of two gates on interleaved samples, x[0] for `a`, x[1]
    // for `b`, x[2] for `a` again ... (count pairs), in place, both gains
    // kept in registers meanwhile: the two gates' steps overlap.
    static void processRunPair(CNoiseGate& a, CNoiseGate& b, double* x, int count)
    {
        if (count <= 0)
            return;
        CNoiseGate* gates[2] = {&a, &b};
        double gain[2], target[2], y[2];
        for (int g = 0; g < 2; ++g)
        {
            gain[g] = gates[g]->m_gain;
            target[g] = gates[g]->m_targetGain;
            y[g] = gates[g]->m_lastOutput;
        }
        for (int i = 0; i < count; ++i)
            for (int g = 0; g < 2; ++g)
            {
                const CNoiseGate& gate = *gates[g];
                const double v = x[2 * i + g];
                target[g] = std::fabs(v) > gate.m_threshold ? 1.0 : 0.0;
                const double coefficient = gain[g] > target[g] ? gate.m_closing : gate.m_opening;
                gain[g] = (gain[g] - target[g]) * coefficient + target[g];
                y[g] = v * gain[g];
                x[2 * i + g] = y[g];
            }
        for (int g = 0; g < 2; ++g)
        {
            gates[g]->m_gain = gain[g];
            gates[g]->m_targetGain = target[g];
            gates[g]->m_lastOutput = y[g];
        }
    }

    double lastOutput() const { return m_lastOutput; }
    double closingCoefficient() const { return m_closing; }
    double openingCoefficient() const { return m_opening; }
    double threshold() const { return m_threshold; }
    double targetGain() const { return m_targetGain; }
    double gain() const { return m_gain; }

private:
    double m_closing = 0.0;
    double m_opening = 0.0;
    double m_threshold = 0.0;
    double m_targetGain = 1.0;
    double m_gain = 1.0;
    double m_lastOutput = 0.0;
};
