// The fifteen tone stacks as rational transfer functions.
//
// Networks known as element lists (B, J, K and T) use coefficients derived by
// tools/plot-tonestacks/derive_networks.py: the node equations solved
// symbolically, numerator and denominator multiplied by the product of all
// resistances. Every coefficient is then a sum of positive products of
// element values (a potentiometer leg at 0 ohm is simply a zero), so they are
// evaluated without cancellation. Resistances are in megohms and capacitances
// in microfarads: R*C stays in seconds and the coefficients stay near unity.
// A bass guitar (guitarType 1) doubles every capacitor, i.e. H(2s).
#include "spectral/RationalDesign.h"

namespace {

// With these units 220 * kOhm is 0.22 and 22 * nF is 0.022, so their product, 0.00484, is the time
// constant in seconds (4.84 ms) with no further scaling.
constexpr double kOhm = 1e-3; // in megohms
constexpr double MOhm = 1.0;
constexpr double nF = 1e-3; // in microfarads
constexpr double pF = 1e-6;

// Zeroes all five coefficients of both polynomials before a network or table fills them, so any
// index a design does not write stays zero: networkT and the W and F tables leave indices 3 and 4
// at zero, and every design except networkJ leaves index 4 at zero.
void clearDesign(CRationalDesign& out, double gain, bool quartic)
{
    out.quartic = quartic;
    for (int j = 0; j < 5; ++j) {
        out.b[j] = 0.0;
        out.a[j] = 0.0;
    }
    out.gain = gain;
}

// Only guitarType 1 doubles the capacitors; every other value, unknown ones included, keeps the
// guitar values.
double capacitorScale(uint32_t guitarType)
{
    return guitarType == 1 ? 2.0 : 1.0;
}

// Coefficient j times 2^j: the response of the doubled capacitors.
void scaleOctaveDown(CRationalDesign& out)
{
    // Numerator and denominator are scaled by the same powers, 1, 2, 4, 8 and 16, so the ratio at
    // s equals the unscaled design at 2s; the gain field is left as it is.
    double f = 1.0;
    for (int j = 0; j < 5; ++j) {
        out.b[j] *= f;
        out.a[j] *= f;
        f *= 2.0;
    }
}

// Three-knob network A: C1 in-T; treble pot T-out (1-t)R1, out-U t R1;
// R4 in-S; C2 S-U; C3 S-W; bass pot U-V l R2; mid pot V-W (1-m)R3, W-gnd m R3.
struct NetworkAValues
{
    // Element values in megohms and microfarads, in the order of the network description above;
    // networkA scales R4 by slopeShift and the three capacitors by the capacitor scale.
    double R1, R2, R3, R4, C1, C2, C3;
};

// Fills the cubic numerator and denominator for treble t, mids m and bass l; toneStackDesign
// passes the bass knob through toneStackTaper and the other two unchanged.
void networkA(const NetworkAValues& v, double t, double m, double l, double slopeShift, double cScale,
              CRationalDesign& out)
{
    const double R1 = v.R1;
    const double R2 = v.R2;
    const double R3 = v.R3;
    // slopeShift scales only R4 in this network; at slopeShift 1 the table values pass unchanged.
    const double R4 = v.R4 * slopeShift;
    const double C1 = v.C1 * cScale;
    const double C2 = v.C2 * cScale;
    const double C3 = v.C3 * cScale;
    const double m2 = m * m;
    const double R3s = R3 * R3;
    const double C123 = C1 * C2 * C3;
    double* b = out.b;
    double* a = out.a;

    // With b[0] zero and a[0] one the response is zero at s = 0 for every knob setting, so this
    // network passes no DC.
    b[0] = 0.0;
    // At t = m = l = 0 the first-order terms reduce to b[1] = (C1 + C2) R3 and a[1] = C1 R1 + C1
    // R3 + C2 R3 + C2 R4 + C3 R4.
    b[1] = t * C1 * R1 + m * C3 * R3 + l * (C1 * R2 + C2 * R2) + (C1 * R3 + C2 * R3);
    b[2] = t * (C1 * C2 * R1 * R4 + C1 * C3 * R1 * R4) - m2 * (C1 * C3 * R3s + C2 * C3 * R3s)
           + m * (C1 * C3 * R1 * R3 + C1 * C3 * R3s + C2 * C3 * R3s)
           + l * (C1 * C2 * R1 * R2 + C1 * C2 * R2 * R4 + C1 * C3 * R2 * R4)
           + l * m * (C1 * C3 * R2 * R3 + C2 * C3 * R2 * R3)
           + (C1 * C2 * R1 * R3 + C1 * C2 * R3 * R4 + C1 * C3 * R3 * R4);
    b[3] = l * m * (C123 * R1 * R2 * R3 + C123 * R2 * R3 * R4) - m2 * (C123 * R1 * R3s + C123 * R3s * R4)
           + m * (C123 * R1 * R3s + C123 * R3s * R4) + t * C123 * R1 * R3 * R4 - t * m * C123 * R1 * R3 * R4
           + t * l * C123 * R1 * R2 * R4;
    a[0] = 1.0;
    a[1] = (C1 * R1 + C1 * R3 + C2 * R3 + C2 * R4 + C3 * R4) + m * C3 * R3 + l * (C1 * R2 + C2 * R2);
    a[2] = m * (C1 * C3 * R1 * R3 - C2 * C3 * R3 * R4 + C1 * C3 * R3s + C2 * C3 * R3s)
           + l * m * (C1 * C3 * R2 * R3 + C2 * C3 * R2 * R3) - m2 * (C1 * C3 * R3s + C2 * C3 * R3s)
           + l * (C1 * C2 * R2 * R4 + C1 * C2 * R1 * R2 + C1 * C3 * R2 * R4 + C2 * C3 * R2 * R4)
           + (C1 * C2 * R1 * R4 + C1 * C3 * R1 * R4 + C1 * C2 * R3 * R4 + C1 * C2 * R1 * R3 + C1 * C3 * R3 * R4
              + C2 * C3 * R3 * R4);
    a[3] = l * m * (C123 * R1 * R2 * R3 + C123 * R2 * R3 * R4) - m2 * (C123 * R1 * R3s + C123 * R3s * R4)
           + m * (C123 * R3s * R4 + C123 * R1 * R3s - C123 * R1 * R3 * R4) + l * C123 * R1 * R2 * R4
           + C123 * R1 * R3 * R4;
}

// Three-knob network B ("Classic_F"): 38 k in-in'; C1 in'-T; treble pot
// T-out Rt1 = (1-t)R1, out-U Rt2 = t R1; R4 in'-S; C2 S-U; C3 S-V; bass pot
// U-V Rl = l R2; mid pot V-gnd Rm = m R3.
void networkB(double t, double m, double l, double slopeShift, double cScale, CRationalDesign& out)
{
    // Rin appears only in the a coefficients below, and all element values here are fixed except
    // the knob legs, R4 and the capacitor scale.
    const double Rin = 38 * kOhm;
    const double R1 = 250 * kOhm;
    // The treble pot splits R1 so that Rt1 + Rt2 = R1 for every t: t 0 gives Rt1 = 0.25, Rt2 = 0;
    // t 1 gives Rt1 = 0, Rt2 = 0.25.
    const double Rt1 = (1.0 - t) * R1;
    const double Rt2 = t * R1;
    // The bass and mid legs go to zero at knob 0 and take their terms with them: at l 0, b[3],
    // a[3] and the C2 C3 terms of b[2] and a[2] vanish, leaving a second-order design.
    const double Rl = l * 250 * kOhm;
    const double Rm = m * 10 * kOhm;
    const double R4 = 100 * kOhm * slopeShift;
    const double C1 = 250 * pF * cScale;
    const double C2 = 100 * nF * cScale;
    const double C3 = 47 * nF * cScale;
    double* b = out.b;
    double* a = out.a;

    // As in network A, b[0] is zero, so there is no gain at DC.
    b[0] = 0.0;
    b[1] = C1*(Rl + Rm + Rt2) +
           C2*(Rl + Rm) +
           C3*Rm;
    b[2] = C1*C2*(R4*Rl + R4*Rm + R4*Rt2 + Rl*Rt1 + Rl*Rt2 + Rm*Rt1 + Rm*Rt2) +
           C1*C3*(R4*Rl + R4*Rm + R4*Rt2 + Rl*Rm + Rm*Rt1 + Rm*Rt2) +
           C2*C3*Rl*Rm;
    b[3] = C1*C2*C3*Rl*(R4*Rm + R4*Rt2 + Rm*Rt1 + Rm*Rt2);
    a[0] = 1.0;
    a[1] = C1*(Rin + Rl + Rm + Rt1 + Rt2) +
           C2*(R4 + Rin + Rl + Rm) +
           C3*(R4 + Rin + Rm);
    a[2] = C1*C2*(R4*Rin + R4*Rl + R4*Rm + R4*Rt1 + R4*Rt2 + Rin*Rt1 + Rin*Rt2 + Rl*Rt1 + Rl*Rt2 + Rm*Rt1 + Rm*Rt2) +
           C1*C3*(R4*Rin + R4*Rl + R4*Rm + R4*Rt1 + R4*Rt2 + Rin*Rl + Rin*Rt1 + Rin*Rt2 + Rl*Rm + Rm*Rt1 + Rm*Rt2) +
           C2*C3*Rl*(R4 + Rin + Rm);
    a[3] = C1*C2*C3*Rl*(R4*Rin + R4*Rm + R4*Rt1 + R4*Rt2 + Rin*Rt1 + Rin*Rt2 + Rm*Rt1 + Rm*Rt2);
}

// Two-knob network J ("Classic_J"): 100 k in-P; bass pot P-Q Rb1 = (1-l) 1M,
// Q-R Rb2 = l 1M; 680 pF P-Q; 4.7 nF Q-R; 68 k R-gnd; 470 pF in-T; treble
// pot T-out Rt1 = (1-t) 1M, out-U Rt2 = t 1M; 4.7 nF U-gnd; isolation
// resistor Q-out Rh = h 1M.
void networkJ(double t, double l, double h, double cScale, CRationalDesign& out)
{
    const double Rsrc = 100 * kOhm;
    // Rb1 + Rb2 is 1 megohm for every l, so the DC gain b[0]/a[0] = (l + 0.068)/1.168 runs from
    // about 0.058 at l 0 to about 0.914 at l 1.
    const double Rb1 = (1.0 - l) * MOhm;
    const double Rb2 = l * MOhm;
    const double Rg = 68 * kOhm;
    const double Rt1 = (1.0 - t) * MOhm;
    const double Rt2 = t * MOhm;
    // Rh is h megohms; toneStackDesign gives h as the mids knob for guitarType 1 and as a value
    // derived from slopeShift otherwise.
    const double Rh = h * MOhm;
    const double Cp = 680 * pF * cScale;
    const double Cq = 4.7 * nF * cScale;
    const double Ct = 470 * pF * cScale;
    const double Cu = 4.7 * nF * cScale;
    double* b = out.b;
    double* a = out.a;

    // Neither b[0] nor a[0] is 1, so the scale lives in their ratio rather than in either
    // polynomial alone.
    b[0] = (Rb2 + Rg);
    b[1] = Cp*Rb1*(Rb2 + Rg) +
           Cq*Rb2*Rg +
           Ct*(Rb1*Rb2 + Rb1*Rg + Rb1*Rh + Rb2*Rh + Rb2*Rsrc + Rb2*Rt1 + Rg*Rh + Rg*Rsrc + Rg*Rt1 + Rh*Rsrc) +
           Cu*Rt2*(Rb2 + Rg);
    b[2] = Cp*Cq*Rb1*Rb2*Rg +
           Cp*Ct*Rb1*(Rb2*Rh + Rb2*Rsrc + Rb2*Rt1 + Rg*Rh + Rg*Rsrc + Rg*Rt1 + Rh*Rsrc) +
           Cp*Cu*Rb1*Rt2*(Rb2 + Rg) +
           Cq*Ct*Rb2*(Rb1*Rg + Rb1*Rh + Rg*Rh + Rg*Rsrc + Rg*Rt1 + Rh*Rsrc) +
           Cq*Cu*Rb2*Rg*Rt2 +
           Ct*Cu*Rt2*(Rb1*Rb2 + Rb1*Rg + Rb1*Rh + Rb2*Rh + Rb2*Rsrc + Rb2*Rt1 + Rg*Rh + Rg*Rsrc + Rg*Rt1 + Rh*Rsrc);
    b[3] = Cp*Cq*Ct*Rb1*Rb2*(Rg*Rh + Rg*Rsrc + Rg*Rt1 + Rh*Rsrc) +
           Cp*Cq*Cu*Rb1*Rb2*Rg*Rt2 +
           Cp*Ct*Cu*Rb1*Rt2*(Rb2*Rh + Rb2*Rsrc + Rb2*Rt1 + Rg*Rh + Rg*Rsrc + Rg*Rt1 + Rh*Rsrc) +
           Cq*Ct*Cu*Rb2*Rt2*(Rb1*Rg + Rb1*Rh + Rg*Rh + Rg*Rsrc + Rg*Rt1 + Rh*Rsrc);
    // Both b[4] and a[4] carry the factor Rb1 Rb2, so at either end of the bass pot (l 0 or 1) the
    // fourth-order terms vanish; b[4] also carries Rt2 and vanishes at t 0.
    b[4] = Cp*Cq*Ct*Cu*Rb1*Rb2*Rt2*(Rg*Rh + Rg*Rsrc + Rg*Rt1 + Rh*Rsrc);
    a[0] = (Rb1 + Rb2 + Rg + Rsrc);
    a[1] = Cp*Rb1*(Rb2 + Rg + Rsrc) +
           Cq*Rb2*(Rb1 + Rg + Rsrc) +
           Ct*(Rb1*Rb2 + Rb1*Rg + Rb1*Rh + Rb1*Rt1 + Rb2*Rh + Rb2*Rsrc + Rb2*Rt1 + Rg*Rh + Rg*Rsrc + Rg*Rt1 + Rh*Rsrc + Rsrc*Rt1) +
           Cu*(Rb1*Rb2 + Rb1*Rg + Rb1*Rh + Rb1*Rt2 + Rb2*Rh + Rb2*Rsrc + Rb2*Rt2 + Rg*Rh + Rg*Rsrc + Rg*Rt2 + Rh*Rsrc + Rsrc*Rt2);
    a[2] = Cp*Cq*Rb1*Rb2*(Rg + Rsrc) +
           Cp*Ct*Rb1*(Rb2*Rh + Rb2*Rsrc + Rb2*Rt1 + Rg*Rh + Rg*Rsrc + Rg*Rt1 + Rh*Rsrc + Rsrc*Rt1) +
           Cp*Cu*Rb1*(Rb2*Rh + Rb2*Rsrc + Rb2*Rt2 + Rg*Rh + Rg*Rsrc + Rg*Rt2 + Rh*Rsrc + Rsrc*Rt2) +
           Cq*Ct*Rb2*(Rb1*Rg + Rb1*Rh + Rb1*Rt1 + Rg*Rh + Rg*Rsrc + Rg*Rt1 + Rh*Rsrc + Rsrc*Rt1) +
           Cq*Cu*Rb2*(Rb1*Rg + Rb1*Rh + Rb1*Rt2 + Rg*Rh + Rg*Rsrc + Rg*Rt2 + Rh*Rsrc + Rsrc*Rt2) +
           Ct*Cu*(Rb1*Rb2*Rt1 + Rb1*Rb2*Rt2 + Rb1*Rg*Rt1 + Rb1*Rg*Rt2 + Rb1*Rh*Rt1 + Rb1*Rh*Rt2 + Rb1*Rt1*Rt2 + Rb2*Rh*Rt1 + Rb2*Rh*Rt2 + Rb2*Rsrc*Rt1 + Rb2*Rsrc*Rt2 + Rb2*Rt1*Rt2 + Rg*Rh*Rt1 + Rg*Rh*Rt2 + Rg*Rsrc*Rt1 + Rg*Rsrc*Rt2 + Rg*Rt1*Rt2 + Rh*Rsrc*Rt1 + Rh*Rsrc*Rt2 + Rsrc*Rt1*Rt2);
    a[3] = Cp*Cq*Ct*Rb1*Rb2*(Rg*Rh + Rg*Rsrc + Rg*Rt1 + Rh*Rsrc + Rsrc*Rt1) +
           Cp*Cq*Cu*Rb1*Rb2*(Rg*Rh + Rg*Rsrc + Rg*Rt2 + Rh*Rsrc + Rsrc*Rt2) +
           Cp*Ct*Cu*Rb1*(Rb2*Rh*Rt1 + Rb2*Rh*Rt2 + Rb2*Rsrc*Rt1 + Rb2*Rsrc*Rt2 + Rb2*Rt1*Rt2 + Rg*Rh*Rt1 + Rg*Rh*Rt2 + Rg*Rsrc*Rt1 + Rg*Rsrc*Rt2 + Rg*Rt1*Rt2 + Rh*Rsrc*Rt1 + Rh*Rsrc*Rt2 + Rsrc*Rt1*Rt2) +
           Cq*Ct*Cu*Rb2*(Rb1*Rg*Rt1 + Rb1*Rg*Rt2 + Rb1*Rh*Rt1 + Rb1*Rh*Rt2 + Rb1*Rt1*Rt2 + Rg*Rh*Rt1 + Rg*Rh*Rt2 + Rg*Rsrc*Rt1 + Rg*Rsrc*Rt2 + Rg*Rt1*Rt2 + Rh*Rsrc*Rt1 + Rh*Rsrc*Rt2 + Rsrc*Rt1*Rt2);
    a[4] = Cp*Cq*Ct*Cu*Rb1*Rb2*(Rg*Rh*Rt1 + Rg*Rh*Rt2 + Rg*Rsrc*Rt1 + Rg*Rsrc*Rt2 + Rg*Rt1*Rt2 + Rh*Rsrc*Rt1 + Rh*Rsrc*Rt2 + Rsrc*Rt1*Rt2);
}

// Two-knob network K ("Classic_B"): bass side as network J; treble pot
// across the input, in-V Rt1 = (1-t) 1M, V-gnd Rt2 = t 1M; 1 nF V-out;
// Ro = 100 k Q-out.
void networkK(double t, double l, double cScale, CRationalDesign& out)
{
    const double Rsrc = 100 * kOhm;
    const double Rb1 = (1.0 - l) * MOhm;
    const double Rb2 = l * MOhm;
    const double Rg = 68 * kOhm;
    // Rt1 + Rt2 is 1 megohm for every t, so it cancels between b[0] and a[0] and the DC gain is
    // network J's (l + 0.068)/1.168.
    const double Rt1 = (1.0 - t) * MOhm;
    const double Rt2 = t * MOhm;
    const double Ro = 100 * kOhm;
    const double Cp = 680 * pF * cScale;
    const double Cq = 4.7 * nF * cScale;
    // Cv is the only capacitor on the treble side: every term that depends on t other than through
    // the constant Rt1 + Rt2 has a Cv factor.
    const double Cv = 1 * nF * cScale;
    double* b = out.b;
    double* a = out.a;

    b[0] = (Rb2 + Rg)*(Rt1 + Rt2);
    b[1] = Cp*Rb1*(Rb2 + Rg)*(Rt1 + Rt2) +
           Cq*Rb2*Rg*(Rt1 + Rt2) +
           Cv*Rt2*(Rb1*Rb2 + Rb1*Rg + Rb1*Ro + Rb2*Ro + Rb2*Rsrc + Rb2*Rt1 + Rg*Ro + Rg*Rsrc + Rg*Rt1 + Ro*Rsrc);
    b[2] = Cp*Cq*Rb1*Rb2*Rg*(Rt1 + Rt2) +
           Cp*Cv*Rb1*Rt2*(Rb2*Ro + Rb2*Rsrc + Rb2*Rt1 + Rg*Ro + Rg*Rsrc + Rg*Rt1 + Ro*Rsrc) +
           Cq*Cv*Rb2*Rt2*(Rb1*Rg + Rb1*Ro + Rg*Ro + Rg*Rsrc + Rg*Rt1 + Ro*Rsrc);
    // b[3] has a factor Rt2, so at t 0 the numerator drops to second order while a[3] keeps its
    // Rt1 terms; both vanish at l 0 or 1 through Rb1 Rb2.
    b[3] = Cp*Cq*Cv*Rb1*Rb2*Rt2*(Rg*Ro + Rg*Rsrc + Rg*Rt1 + Ro*Rsrc);
    a[0] = (Rt1 + Rt2)*(Rb1 + Rb2 + Rg + Rsrc);
    a[1] = Cp*Rb1*(Rt1 + Rt2)*(Rb2 + Rg + Rsrc) +
           Cq*Rb2*(Rt1 + Rt2)*(Rb1 + Rg + Rsrc) +
           Cv*(Rb1*Rb2*Rt1 + Rb1*Rb2*Rt2 + Rb1*Rg*Rt1 + Rb1*Rg*Rt2 + Rb1*Ro*Rt1 + Rb1*Ro*Rt2 + Rb1*Rt1*Rt2 + Rb2*Ro*Rt1 + Rb2*Ro*Rt2 + Rb2*Rsrc*Rt1 + Rb2*Rsrc*Rt2 + Rb2*Rt1*Rt2 + Rg*Ro*Rt1 + Rg*Ro*Rt2 + Rg*Rsrc*Rt1 + Rg*Rsrc*Rt2 + Rg*Rt1*Rt2 + Ro*Rsrc*Rt1 + Ro*Rsrc*Rt2 + Rsrc*Rt1*Rt2);
    a[2] = Cp*Cq*Rb1*Rb2*(Rg + Rsrc)*(Rt1 + Rt2) +
           Cp*Cv*Rb1*(Rb2*Ro*Rt1 + Rb2*Ro*Rt2 + Rb2*Rsrc*Rt1 + Rb2*Rsrc*Rt2 + Rb2*Rt1*Rt2 + Rg*Ro*Rt1 + Rg*Ro*Rt2 + Rg*Rsrc*Rt1 + Rg*Rsrc*Rt2 + Rg*Rt1*Rt2 + Ro*Rsrc*Rt1 + Ro*Rsrc*Rt2 + Rsrc*Rt1*Rt2) +
           Cq*Cv*Rb2*(Rb1*Rg*Rt1 + Rb1*Rg*Rt2 + Rb1*Ro*Rt1 + Rb1*Ro*Rt2 + Rb1*Rt1*Rt2 + Rg*Ro*Rt1 + Rg*Ro*Rt2 + Rg*Rsrc*Rt1 + Rg*Rsrc*Rt2 + Rg*Rt1*Rt2 + Ro*Rsrc*Rt1 + Ro*Rsrc*Rt2 + Rsrc*Rt1*Rt2);
    a[3] = Cp*Cq*Cv*Rb1*Rb2*(Rg*Ro*Rt1 + Rg*Ro*Rt2 + Rg*Rsrc*Rt1 + Rg*Rsrc*Rt2 + Rg*Rt1*Rt2 + Ro*Rsrc*Rt1 + Ro*Rsrc*Rt2 + Rsrc*Rt1*Rt2);
}

// One-knob network T: 1 k in-S; Rlow S-A, Cl A-gnd (through Rsl); Ch S-B
// (through Rsh), Rhigh B-gnd; tone pot A-out Rp1 = m Rp, out-B
// Rp2 = (1-m) Rp. Plain network T has Rsl = Rsh = 0.
struct NetworkTValues
{
    // Rseries is applied to both capacitor branches, as Rsl and Rsh; in kNetworkT only the last
    // entry sets it.
    double Rlow, Cl, Ch, Rhigh, Rp, Rseries;
};

// Second-order design for the single tone knob m, which toneStackDesign takes from its mids
// argument; Rlow is scaled by slopeShift and both capacitors by the capacitor scale.
void networkT(const NetworkTValues& v, double m, double slopeShift, double cScale, CRationalDesign& out)
{
    const double Rsrc = 1 * kOhm;
    const double Rlow = v.Rlow * slopeShift;
    const double Rhigh = v.Rhigh;
    // m moves the pot's wiper: m 0 gives Rp1 = 0 and puts the whole pot on the Ch side as Rp2.
    const double Rp1 = m * v.Rp;
    const double Rp2 = (1.0 - m) * v.Rp;
    const double Rsl = v.Rseries;
    const double Rsh = v.Rseries;
    const double Cl = v.Cl * cScale;
    const double Ch = v.Ch * cScale;
    double* b = out.b;
    double* a = out.a;

    // Since Rp1 + Rp2 = Rp, the DC gain is (Rhigh + Rp2)/(Rhigh + Rlow + Rp + Rsrc): for the
    // HiFi_Flat entry at slopeShift 1 that is 1.47/1.941, about 0.757, at m 0 and 0.47/1.941,
    // about 0.242, at m 1.
    b[0] = (Rhigh + Rp2);
    b[1] = Ch*(Rhigh*Rlow + Rhigh*Rp1 + Rhigh*Rp2 + Rhigh*Rsh + Rp2*Rsh) +
           Cl*Rsl*(Rhigh + Rp2);
    b[2] = Ch*Cl*(Rhigh*Rlow*Rp1 + Rhigh*Rlow*Rsl + Rhigh*Rp1*Rsl + Rhigh*Rp2*Rsl + Rhigh*Rsh*Rsl + Rp2*Rsh*Rsl);
    a[0] = (Rhigh + Rlow + Rp1 + Rp2 + Rsrc);
    a[1] = Ch*(Rhigh*Rlow + Rhigh*Rp1 + Rhigh*Rp2 + Rhigh*Rsh + Rlow*Rsh + Rlow*Rsrc + Rp1*Rsh + Rp1*Rsrc + Rp2*Rsh + Rp2*Rsrc + Rsh*Rsrc) +
           Cl*(Rhigh*Rlow + Rhigh*Rsl + Rhigh*Rsrc + Rlow*Rp1 + Rlow*Rp2 + Rlow*Rsl + Rp1*Rsl + Rp1*Rsrc + Rp2*Rsl + Rp2*Rsrc + Rsl*Rsrc);
    a[2] = Ch*Cl*(Rhigh*Rlow*Rp1 + Rhigh*Rlow*Rp2 + Rhigh*Rlow*Rsh + Rhigh*Rlow*Rsl + Rhigh*Rlow*Rsrc + Rhigh*Rp1*Rsl + Rhigh*Rp1*Rsrc + Rhigh*Rp2*Rsl + Rhigh*Rp2*Rsrc + Rhigh*Rsh*Rsl + Rhigh*Rsh*Rsrc + Rlow*Rp1*Rsh + Rlow*Rp1*Rsrc + Rlow*Rp2*Rsh + Rlow*Rp2*Rsrc + Rlow*Rsh*Rsl + Rlow*Rsl*Rsrc + Rp1*Rsh*Rsl + Rp1*Rsh*Rsrc + Rp1*Rsl*Rsrc + Rp2*Rsh*Rsl + Rp2*Rsh*Rsrc + Rp2*Rsl*Rsrc + Rsh*Rsl*Rsrc);
}

// Coefficient tables: polynomials in the (tapered) knobs and slopeShift d,
// for the guitar values; the caller applies the octave shift.
void tableV(double o, double t, double d, CRationalDesign& out)
{
    // o is the tapered bass and t the tapered treble as toneStackDesign passes them; the capacitor
    // scale never enters this table, and b[0] is zero, so this design also passes no DC.
    const double o2 = o * o;
    double* b = out.b;
    double* a = out.a;
    b[3] = 0.0022748 * d * o2 * t + 2.2748e-05 * d * o2 - 0.002297548 * d * o * t - 2.2748e-05 * d * o
           + 0.00022748 * o2 - 0.00022748 * o;
    b[2] = 0.2068 * d * o2 + 0.2068 * d * o * t - 0.208868 * d * o - 0.208868 * d * t + 5.88434 * o2
           - 5.88434 * o - 0.01034;
    b[1] = 22047 * o2 + 47 * o * t - 22047.47 * o - 47.47 * t - 220;
    b[0] = 0.0;
    a[3] = 0.0024249368 * d * o2 - 0.002448958688 * d * o + 0.001501368 * o2 - 0.00151410688 * o;
    a[2] = 48.6068 * d * o2 - 48.8744872 * d * o - 0.220564608 * d + 33.046244 * o2 - 33.20205504 * o
           - 0.12730608;
    a[1] = 4400 * d * o - 4444 * d + 22047 * o2 - 19533.838 * o - 2758.76832;
    a[0] = 1000000 * o - 1010000;
}

void tableW12(double o, double t, double d, CRationalDesign& out)
{
    // Second order only; b[0] = 5.6e11 o vanishes at o 0, the tapered bass at knob 0, and every
    // b[2] term carries t, so at treble 0 the numerator is first order.
    const double o2 = o * o;
    double* b = out.b;
    double* a = out.a;
    b[2] = 592895.6 * d * o * t + 106915.6 * d * t - 1261480 * o2 * t + 1261480 * o * t + 227480 * t;
    b[1] = 676800000 * d * o + 103400000 * d * t + 103400000 * d - 1440000000 * o2 - 447480000 * o * t
           + 1660000000 * o + 220000000 * t + 220000000;
    b[0] = 5.6e11 * o;
    a[2] = 648120.6 * d * o + 116392.21 * d - 1378980 * o2 + 1410517 * o + 253330;
    a[1] = 2885800000 * d * o + 592444400 * d - 6140000000 * o2 + 6243500000 * o + 1291683000;
    a[0] = 2.632e11 * d + 5.74e11;
}

void tableW40(double o, double t, double d, CRationalDesign& out)
{
    // t2 enters here, so unlike the other tables this one is quadratic in the treble as well as
    // the bass; b[0] factors as o times a quadratic in t and vanishes at o 0.
    const double o2 = o * o;
    const double t2 = t * t;
    double* b = out.b;
    double* a = out.a;
    b[2] = 7.411195e15 * d * o * t + 6.682225e14 * d * t - 3.1537e16 * o2 * t + 3.1537e16 * o * t + 2.8435e15 * t;
    b[1] = -5.687e18 * d * o * t2 + 3.7224e19 * d * o * t + 8.46e18 * d * o + 3.48975e18 * d * t + 6.4625e17 * d
           + 2.42e19 * o2 * t2 - 1.584e20 * o2 * t - 3.6e19 * o2 - 3.63e19 * o * t2 + 1.649065e20 * o * t
           + 3.875e19 * o + 1.485e19 * t + 2.75e18;
    b[0] = 1.21e22 * o * t2 + 3.08e22 * o * t + 7e21 * o;
    a[2] = -3.84628871e16 * d * o * t2 + 4.21684846e16 * d * o * t + 9.5837465e15 * d * o
           - 3.454710325e15 * d * t2 + 3.788821575e15 * d * t + 8.610958125e14 * d + 1.6367186e17 * o2 * t2
           - 1.7944036e17 * o2 * t - 4.07819e16 * o2 - 1.65406395e17 * o * t2 + 1.81174895e17 * o * t
           + 4.11761125e16 * o - 1.48572875e16 * t2 + 1.62790375e16 * t + 3.69978125e15;
    a[1] = 2.525028e19 * d * o * t2 + 1.904628e20 * d * o * t + 4.3287e19 * d * o + 1.871023e17 * d * t2
           + 1.95144752e19 * d * t + 4.435108e18 * d - 1.07448e20 * o2 * t2 - 8.1048e20 * o2 * t - 1.842e20 * o2
           + 1.0856725e20 * o * t2 + 8.161725e20 * o * t + 1.8549375e20 * o + 8.013225e17 * t2
           + 8.38973025e19 * t + 1.906756875e19;
    a[0] = 3.4122e21 * d * t2 + 8.6856e21 * d * t + 1.974e21 * d + 1.467125e22 * t2 + 3.7345e22 * t + 8.4875e21;
}

void tableF(double x, double o, double d, CRationalDesign& out)
{
    // x is the untapered treble knob and o the tapered bass; unlike tableV, tableW12 and tableW40,
    // which take the bass first, this table takes the treble first.
    const double o2 = o * o;
    double* b = out.b;
    double* a = out.a;
    b[2] = 107352.982 * x * d * o2 - 102327.9488 * x * d * o + 5025.0332 * d * o2 - 5025.0332 * d * o
           + 10735.2982 * o2 - 10735.2982 * o;
    b[1] = 22841060 * x * d * o - 21771904 * x * d + 22841060 * d * o2 - 20702748 * d * o - 1069156 * d
           + 97394810 * o2 - 92826598 * o - 2284106;
    b[0] = 2.209e11 * o2 - 2.0022e11 * o - 1.034e10;
    a[2] = 121057.618 * d * o2 - 115626.3055 * d * o + 29278.086 * o2 - 28410.12572 * o;
    a[1] = 508821060 * d * o2 - 459246964 * d * o - 24601341.6 * d + 181336810 * o2 - 168894124 * o - 6044707.6;
    a[0] = 1.034e11 * d * o - 9.856e10 * d + 2.209e11 * o2 - 1.8236e11 * o - 2.7364e10;
}

// Rows 0, 1 and 2 belong to models 0, 5 and 6 through the model - 4 mapping in toneStackDesign.
const NetworkAValues kNetworkA[3] = {
    // "Classic_M", "M_JTM45", "M_1962"
    {220 * kOhm, 1 * MOhm, 22 * kOhm, 33 * kOhm, 470 * pF, 22 * nF, 22 * nF},
    {250 * kOhm, 1 * MOhm, 25 * kOhm, 56 * kOhm, 270 * pF, 20 * nF, 20 * nF},
    {250 * kOhm, 1 * MOhm, 22 * kOhm, 56 * kOhm, 220 * pF, 22 * nF, 22 * nF},
};

// Rows are indexed by model - 10 for models 10 to 14.
const NetworkTValues kNetworkT[5] = {
    // "Big_M", "HiFi_Flat", "HiFi_Scoop", "HiFi_Hump", "HiFi_Symmetric"
    {39 * kOhm, 10 * nF, 4 * nF, 22 * kOhm, 100 * kOhm, 0.0},
    {470 * kOhm, 1 * nF, 1 * nF, 470 * kOhm, 1 * MOhm, 0.0},
    {470 * kOhm, 3.3 * nF, 1 * nF, 470 * kOhm, 1 * MOhm, 0.0},
    {470 * kOhm, 1 * nF, 2.2 * nF, 470 * kOhm, 1 * MOhm, 0.0},
    {470 * kOhm, 1 * nF, 1 * nF, 470 * kOhm, 1 * MOhm, 100 * kOhm},
};

} // namespace

double toneStackTaper(double v)
{
    return v <= 0.5 ? 0.2 * v : 1.6 * v - 0.7;
}

// Returns false for any model above 14; otherwise clears out, fills it from the chosen network or
// table and returns true. The knobs passed through toneStackTaper depend on the model: the bass
// for models 0, 5, 6 and 9, the bass and the treble for 3, 7 and 8, and none for 1, 2, 4 and 10 to
// 14.
bool toneStackDesign(uint32_t model, uint32_t guitarType, double treble, double mids, double bass,
                     double slopeShift, CRationalDesign& out)
{
    // Element-list networks take cScale directly; the tables ignore it and are shifted after the
    // switch instead.
    const double cScale = capacitorScale(guitarType);
    switch (model) {
    case 0: // "Classic_M"
    case 5: // "M_JTM45"
    case 6: // "M_1962"
        clearDesign(out, 1.0, false);
        // model == 0 ? 0 : model - 4 maps models 0, 5 and 6 to rows 0, 1 and 2 of kNetworkA.
        networkA(kNetworkA[model == 0 ? 0 : model - 4], treble, mids, toneStackTaper(bass), slopeShift, cScale,
                 out);
        return true;
    case 1: // "Classic_F"
        clearDesign(out, 2.65, false);
        networkB(treble, mids, bass, slopeShift, cScale, out);
        return true;
    case 2: { // "Classic_J"
        // For a bass guitar h follows the mids knob; otherwise it comes from slopeShift, e.g.
        // slopeShift 1 gives h 0.2, a 200 kOhm isolation resistor.
        const double h = guitarType == 1 ? mids : slopeShift / 3.75 - 0.066666666;
        clearDesign(out, 1.5, true);
        networkJ(treble, bass, h, cScale, out);
        return true;
    }
    case 3: // "Classic_V"
        clearDesign(out, 2.5, false);
        tableV(toneStackTaper(bass), toneStackTaper(treble), slopeShift, out);
        // break rather than return: the table result still needs the octave shift after the switch
        // for a bass guitar.
        break;
    case 4: // "Classic_B"
        clearDesign(out, 0.9, true);
        networkK(treble, bass, cScale, out);
        return true;
    case 7: // "Voigt_2012"
        clearDesign(out, 2.0, false);
        tableW12(toneStackTaper(bass), toneStackTaper(treble), slopeShift, out);
        break;
    case 8: // "Voigt_1940"
        clearDesign(out, 3.0, false);
        tableW40(toneStackTaper(bass), toneStackTaper(treble), slopeShift, out);
        break;
    case 9: // "F_BandMaster"
        clearDesign(out, 1.75, false);
        tableF(treble, toneStackTaper(bass), slopeShift, out);
        break;
    case 10: // "Big_M"
    case 11: // "HiFi_Flat"
    case 12: // "HiFi_Scoop"
    case 13: // "HiFi_Hump"
    case 14: // "HiFi_Symmetric"
    {
        // Per-model gain for models 10 to 14, indexed by model - 10 like kNetworkT.
        static const double kGain[5] = {1.4, 1.0, 1.2, 0.8, 1.0};
        clearDesign(out, kGain[model - 10], false);
        // The single tone knob is taken from mids; treble and bass are not used by these models.
        networkT(kNetworkT[model - 10], mids, slopeShift, cScale, out);
        return true;
    }
    default:
        // Unknown models leave out as it was, previous gain and coefficients included, since
        // clearDesign is never called.
        return false;
    }
    // The tables describe the guitar values only.
    if (guitarType == 1)
        scaleOctaveDown(out);
    // Reached only from cases 3, 7, 8 and 9; every other case has already returned.
    return true;
}
