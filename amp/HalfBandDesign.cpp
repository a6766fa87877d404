#include "amp/HalfBandDesign.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// q^power for a whole power.
double powerOf(double q, int32_t power)
{
    double result = 1.0;
    for (int32_t i = 0; i < power; ++i)
        result *= q;
    return result;
}

} // namespace

void designHalfBand(int32_t count, double transition, double* coefficients)
{
    count = std::clamp(count, 1, 32);
    transition = std::clamp(transition, 1e-6, 0.25 - 1e-6);
    const int32_t order = 2 * count + 1;

    // Selectivity of the half-band: k = tan^2 of half the passband edge
    // (in radians of the full rate), and the nome q of the elliptic modulus
    // from its complement through the usual rapidly converging series.
    const double k = std::pow(std::tan((1.0 - 4.0 * transition) * kPi / 4.0), 2.0);
    const double rootComplement = std::sqrt(std::sqrt(1.0 - k * k));
    const double e = 0.5 * (1.0 - rootComplement) / (1.0 + rootComplement);
    const double e4 = e * e * e * e;
    const double q = e * (1.0 + e4 * (2.0 + e4 * (15.0 + 150.0 * e4)));

    for (int32_t c = 1; c <= count; ++c)
    {
        // Jacobi's sn at the c-th pole position, from theta series in q.
        double numerator = 0.0;
        double denominator = 0.0;
        for (int32_t m = 0; m < 64; ++m)
        {
            const double sign = (m % 2 == 0) ? 1.0 : -1.0;
            const double termN = sign * powerOf(q, m * (m + 1)) * std::sin((2 * m + 1) * c * kPi / order);
            numerator += termN;
            if (m >= 1)
                denominator += sign * powerOf(q, m * m) * std::cos(2 * m * c * kPi / order);
            if (std::fabs(termN) < 1e-30 && m >= 1)
                break;
        }
        const double w = 2.0 * std::pow(q, 0.25) * numerator / (1.0 + 2.0 * denominator);
        const double w2 = w * w;
        const double x = std::sqrt((1.0 - w2 * k) * (1.0 - w2 / k)) / (1.0 + w2);
        coefficients[c - 1] = (1.0 - x) / (1.0 + x);
    }
    std::sort(coefficients, coefficients + count);
}
