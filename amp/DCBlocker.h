// A first-order DC blocker, y[n] = R y[n-1] + x[n] - x[n-1], that removes the
// offset the asymmetric tube curves add before the power amp. Its corner is
// low (5 Hz in the amplifier) so the guitar's lowest notes pass untouched.
#pragma once

#include <cstdint>

class CDCBlocker
{
public:
    // Ready for a 5 Hz corner at 44100 Hz with a cleared history.
    CDCBlocker() = default;

    // w = cornerHz * 2 pi / sampleRate, R = 1 - w, and clears the history.
    // A corner or sample rate that would make w NaN or infinite (sample
    // rate zero, negative or not finite, corner not finite) keeps the
    // previous coefficients, since such a feedback would blow the output up;
    // the history is cleared in every case.
    void setCorner(double cornerHz, double sampleRate);

    // Returns the filtered sample; it is also the last output.
    double process(double x)
    {
        const double y = m_R * m_y1 + x - m_x1;
        m_x1 = x;
        m_y1 = y;
        return y;
    }

    // v[i] = process(v[i]) for i < count, in order.
    void processRun(double* v, int32_t count)
    {
        double x1 = m_x1;
        double y1 = m_y1;
        const double R = m_R;
        for (int32_t i = 0; i < count; ++i)
        {
            const double x = v[i];
            y1 = R * y1 + x - x1;
            x1 = x;
            v[i] = y1;
        }
        m_x1 = x1;
        m_y1 = y1;
    }

    double lastOutput() const { return m_y1; }
    double coefficient() const { return m_w; }
    double feedback() const { return m_R; }

private:
    double m_w = 7.123792865306122e-4; // 5 * 6.2831853072 / 44100
    double m_R = 0.9992876207134694;   // 1 - m_w
    double m_x1 = 0.0;
    double m_y1 = 0.0;
};
