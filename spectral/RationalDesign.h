// The analog networks of the amplifier as rational transfer functions
// H(s) = (b4 s^4 + ... + b0) / (a4 s^4 + ... + a0), computed from component
// values and knob positions, plus the gain that finishes each design. The
// spectral filter samples H on its FFT bins; nothing here touches a buffer.
#pragma once

#include <cstdint>

struct CRationalDesign
{
    bool quartic = false; // evaluate with the quartic form (b[4], a[4] in use)
    double b[5] = {0.0, 0.0, 0.0, 0.0, 0.0}; // b[j] multiplies s^j
    double a[5] = {0.0, 0.0, 0.0, 0.0, 0.0}; // a[j] multiplies s^j
    double gain = 1.0;    // the design gain D applied when finishing
};

// Stage filter: types 0-4, 6, 8, 10, 11, 12 design; others return false.
bool stageDesign(int32_t type, uint32_t guitarType, CRationalDesign& out);

// Gain-control network driven by the gain knob (0..1): types 0-5 design;
// type 6 ("LG", a plain gain tap) and others return false - the filter
// handles the plain gain itself.
bool gainNetworkDesign(uint32_t type, uint32_t guitarType, double knob, CRationalDesign& out);

// Coupling network: types 0-2 design; others return false.
bool couplingDesign(uint32_t type, uint32_t guitarType, CRationalDesign& out);

// Tone stacks, models 0-14; others return false.
bool toneStackDesign(uint32_t model, uint32_t guitarType, double treble, double mids, double bass,
                     double slopeShift, CRationalDesign& out);

// The knob taper some tone stacks apply: 0.2 v up to 0.5, 1.6 v - 0.7 above.
double toneStackTaper(double v);
