#include "amp/LowpassDesign.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace {
constexpr double kPi = 3.14159265358979323846;
}

void designChebyshev2Lowpass(int32_t order, double stopEdge, double attenuationDb, SBiquad* sections)
{
    order = std::clamp(order | 1, 3, 9);
    stopEdge = std::clamp(stopEdge, 1e-4, 0.5 - 1e-4);
    // The analog prototype's stopband edge, prewarped for the bilinear
    // transform s = (1 - z^-1) / (1 + z^-1).
    const double edge = std::tan(kPi * stopEdge);
    const double epsilon = 1.0 / std::sqrt(std::pow(10.0, attenuationDb / 10.0) - 1.0);
    const double mu = std::asinh(1.0 / epsilon) / order;
    int32_t section = 0;
    for (int32_t k = 1; 2 * k - 1 <= order; ++k)
    {
        const double theta = kPi * (2 * k - 1) / (2.0 * order);
        // The Chebyshev type I pole of the normalised prototype, inverted
        // into a type II pole at the stopband edge.
        const std::complex<double> typeOne(-std::sinh(mu) * std::sin(theta), std::cosh(mu) * std::cos(theta));
        const std::complex<double> pole = edge / typeOne;
        SBiquad& s = sections[section++];
        if (2 * k - 1 == order)
        {
            // The real pole, its zero at infinity: -p / (s - p).
            const double p = pole.real();
            const double d0 = 1.0 - p;
            s.b0 = s.b1 = -p / d0;
            s.b2 = 0.0;
            s.a1 = (-1.0 - p) / d0;
            s.a2 = 0.0;
            continue;
        }
        // A zero pair on the imaginary axis and a pole pair:
        // |p|^2 / wz^2 (s^2 + wz^2) / (s^2 - 2 Re p s + |p|^2).
        const double wz = edge / std::cos(theta);
        const double real = pole.real(), norm = std::norm(pole);
        const double gain = norm / (wz * wz);
        const double d0 = 1.0 - 2.0 * real + norm;
        s.b0 = gain * (1.0 + wz * wz) / d0;
        s.b1 = gain * 2.0 * (wz * wz - 1.0) / d0;
        s.b2 = s.b0;
        s.a1 = 2.0 * (norm - 1.0) / d0;
        s.a2 = (1.0 + 2.0 * real + norm) / d0;
    }
}

int32_t toParallelForm(const SBiquad* cascade, int32_t count, double& direct, SBiquad* parallel)
{
    using Complex = std::complex<double>;
    // The cascade's response at w = 1/z, and its poles (roots in z of each
    // denominator 1 + a1 w + a2 w^2).
    auto numerator = [](const SBiquad& s, Complex w) { return s.b0 + s.b1 * w + s.b2 * w * w; };
    auto denominator = [](const SBiquad& s, Complex w) { return 1.0 + s.a1 * w + s.a2 * w * w; };
    struct SPole
    {
        Complex p;
        int32_t section;
    };
    SPole poles[32];
    int32_t poleCount = 0;
    for (int32_t k = 0; k < count && poleCount < 31; ++k)
    {
        const SBiquad& s = cascade[k];
        if (s.a2 == 0.0)
        {
            poles[poleCount++] = {Complex(-s.a1, 0.0), k};
            continue;
        }
        const Complex root = std::sqrt(Complex(s.a1 * s.a1 - 4.0 * s.a2, 0.0));
        poles[poleCount++] = {(-s.a1 + root) * 0.5, k};
        poles[poleCount++] = {(-s.a1 - root) * 0.5, k};
    }
    // Residue of each pole as r / (1 - p w): (1 - p w) H(w) at w = 1/p.
    Complex residues[32];
    Complex sum = 0.0;
    for (int32_t i = 0; i < poleCount; ++i)
    {
        const Complex w = 1.0 / poles[i].p;
        Complex r = 1.0;
        for (int32_t k = 0; k < count; ++k)
        {
            r *= numerator(cascade[k], w);
            if (k != poles[i].section)
                r /= denominator(cascade[k], w);
        }
        // The own section's other factor (1 - q w), when it has two poles.
        for (int32_t j = 0; j < poleCount; ++j)
            if (j != i && poles[j].section == poles[i].section)
                r /= 1.0 - poles[j].p * w;
        residues[i] = r;
        sum += r;
    }
    double atZero = 1.0;
    for (int32_t k = 0; k < count; ++k)
        atZero *= cascade[k].b0;
    direct = atZero - sum.real();

    int32_t written = 0;
    bool used[32] = {};
    for (int32_t i = 0; i < poleCount; ++i)
    {
        if (used[i])
            continue;
        used[i] = true;
        const Complex p = poles[i].p, r = residues[i];
        if (std::fabs(p.imag()) < 1e-12)
        {
            parallel[written++] = SBiquad{r.real(), 0.0, 0.0, -p.real(), 0.0};
            continue;
        }
        // Its conjugate: r / (1 - p w) + conj(r) / (1 - conj(p) w).
        for (int32_t j = i + 1; j < poleCount; ++j)
            if (!used[j] && std::abs(poles[j].p - std::conj(p)) < 1e-9)
            {
                used[j] = true;
                break;
            }
        parallel[written++] =
            SBiquad{2.0 * r.real(), -2.0 * (r * std::conj(p)).real(), 0.0, -2.0 * p.real(), std::norm(p)};
    }
    return written;
}
