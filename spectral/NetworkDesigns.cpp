// Stage, gain-control and coupling networks as rational transfer functions.
// Resistances in ohms, capacitances in farads; a bass guitar (guitarType 1)
// doubles every capacitor, which moves every corner one octave down.
#include "spectral/RationalDesign.h"

namespace {

constexpr double kNetworkGain = 1.75;

double capacitorScale(uint32_t guitarType)
{
    return guitarType == 1 ? 2.0 : 1.0;
}

void clearDesign(CRationalDesign& out, double gain)
{
    out.quartic = false;
    for (int j = 0; j < 5; ++j) {
        out.b[j] = 0.0;
        out.a[j] = 0.0;
    }
    out.gain = gain;
}

} // namespace

bool stageDesign(int32_t type, uint32_t guitarType, CRationalDesign& out)
{
    // A resistor R bypassed by Ck, in series with 625 ohm, feeding Ra.
    double R = 0.0;
    double Ck = 0.0;
    double Ra = 1000.0;
    switch (type) {
    case 0:
    case 1:
    case 2: R = 1500.0; Ck = 1e-6; break;
    case 3: R = 1800.0; Ck = 1e-6; Ra = 2200.0; break;
    case 4: R = 1500.0; Ck = 10e-6; break;
    case 6: R = 2200.0; Ck = 10e-6; break;
    case 8: R = 3300.0; Ck = 1e-6; break;
    case 10: R = 820.0; Ck = 10e-6; break;
    case 11: R = 2700.0; Ck = 10e-6; break;
    case 12: R = 1800.0; Ck = 10e-6; break;
    default: return false;
    }
    Ck *= capacitorScale(guitarType);

    clearDesign(out, kNetworkGain);
    out.b[1] = Ra * R * Ck;
    out.b[0] = Ra;
    out.a[1] = (Ra + 625.0) * R * Ck;
    out.a[0] = Ra + 625.0 + R;
    return true;
}

bool gainNetworkDesign(uint32_t type, uint32_t guitarType, double knob, CRationalDesign& out)
{
    if (type > 5)
        return false;
    static const double kC1[3] = {4.7e-9, 2.2e-9, 1e-9};
    const double scale = capacitorScale(guitarType);
    const double C1 = kC1[type / 2] * scale;
    const double x = knob;

    clearDesign(out, kNetworkGain);
    if (type % 2 == 0) {
        // C1 and 100 k into the top of a 1 M pot, output at the wiper,
        // C2 from the top of the pot to the wiper.
        const double C2 = 220e-12 * scale;
        out.b[1] = 1e6 * C1 * x;
        out.b[2] = 1e12 * C1 * C2 * x * (1.0 - x);
        out.a[0] = 1.0;
        out.a[1] = 1.1e6 * C1 + 1e6 * (1.0 - x) * C2;
        out.a[2] = C1 * C2 * (1.0 - x) * (1e11 + 1e12 * x);
    } else {
        // C1 into the top of a 1 M pot whose bottom sits on 1.8 k.
        out.b[1] = (1e6 * x + 1800.0) * C1;
        out.a[0] = 1.0;
        out.a[1] = 1001800.0 * C1;
    }
    return true;
}

bool couplingDesign(uint32_t type, uint32_t guitarType, CRationalDesign& out)
{
    const double scale = capacitorScale(guitarType);
    if (type == 0) {
        const double Cc = 4.7e-9 * scale;
        clearDesign(out, kNetworkGain);
        out.b[1] = 200000.0 * Cc;
        out.a[0] = 1.0;
        out.a[1] = 1020000.0 * Cc;
        return true;
    }
    if (type > 2)
        return false;

    struct Values
    {
        double C1, C2, C3, Ra, Rb, Rc;
    };
    static const Values kValues[2] = {
        {2.2e-9, 10e-6, 220e-12, 330e3, 680e3, 2.7e3},
        {1e-9, 10e-6, 220e-12, 270e3, 820e3, 1.8e3},
    };
    const Values& v = kValues[type - 1];
    const double C1 = v.C1 * scale;
    const double C2 = v.C2 * scale;
    const double C3 = v.C3 * scale;
    const double Ra = v.Ra;
    const double Rb = v.Rb;
    const double Rc = v.Rc;

    clearDesign(out, kNetworkGain);
    out.b[2] = (C2 + C3) * C1 * Ra * Rc;
    out.b[1] = C1 * Ra;
    out.a[3] = C1 * C2 * C3 * Ra * Rb * Rc;
    out.a[2] = ((C1 + C3) * C2 + C1 * C3) * Ra * Rc + (C1 * C2 + C1 * C3) * Rb * Rc + C1 * C3 * Ra * Rb;
    out.a[1] = (C1 + C3) * Ra + (C2 + C3) * Rc + C1 * Rb;
    out.a[0] = 1.0;
    return true;
}
