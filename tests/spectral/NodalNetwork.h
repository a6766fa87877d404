// A small complex nodal-analysis solver for checking network designs:
// resistors and capacitors between named nodes, an ideal voltage source
// driving node "in", ground "gnd", and an unloaded output node "out".
#pragma once

#include <complex>
#include <string>
#include <vector>

#include "spectral/RationalDesign.h"

class NodalNetwork
{
public:
    // A resistor of 0 ohm joins its two nodes into one.
    void resistor(const std::string& a, const std::string& b, double ohms);
    void capacitor(const std::string& a, const std::string& b, double farads);

    // V(out)/V(in) at the complex frequency s, by Gaussian elimination with
    // partial pivoting (in long double) on the node-admittance equations.
    std::complex<double> transfer(std::complex<double> s) const;

private:
    struct Element
    {
        bool capacitor;
        std::string a, b;
        double value;
    };
    std::vector<Element> elements;
};

// H(s) = sum b_j s^j / sum a_j s^j of a design (without its gain), using
// the quartic terms only when the design asks for them.
std::complex<double> rationalResponse(const CRationalDesign& d, std::complex<double> s);
