#include "amp/TableShaper.h"

#include "amp/TubeCurves.h"

#include <cmath>

CTableShaper::CTableShaper(int32_t N)
    : m_size(N == kPowerAmpCurveLength ? kPowerAmpCurveLength : kTubeCurveLength),
      m_table{m_size, m_size == kPowerAmpCurveLength ? powerAmpCurve() : tubeCurve(kTubeCurveCount - 1)}
{
}

void CTableShaper::selectCurve(int32_t i)
{
    if (m_size == kPowerAmpCurveLength)
    {
        m_table.values = powerAmpCurve();
        return;
    }
    const double* curve = tubeCurve(i);
    m_table.values = curve ? curve : tubeCurve(0);
}

double CTableShaper::shape(double x)
{
    const double* T = m_table.values;
    const int32_t M = m_table.length - 1;    // index of the last entry: 100 or 50
    const double s = static_cast<double>(M) / 2.0; // entries per unit input: 50 or 25
    const double h = 2.0 / static_cast<double>(M); // input step between entries
    const double t = s * x + s;                      // fractional entry index of x

    // The segment is chosen by comparing t before converting it: a NaN or a
    // huge input would make the conversion to int undefined. trunc(t) < 0
    // exactly when t <= -1, and trunc(t) > M - 1 exactly when t >= M.
    double y;
    if (std::isnan(x))
    {
        // A NaN has no place on the curve; pass it on rather than index with
        // it, so the fault stays visible downstream instead of turning into
        // an arbitrary curve value.
        y = x;
    }
    else if (t <= -1.0)
    {
        // More than one step below -1: the first segment extended.
        y = T[0] + (T[1] - T[0]) * s * (x + 1.0);
    }
    else if (t >= static_cast<double>(M))
    {
        // At or beyond +1: the last segment extended.
        y = T[M] + (T[M] - T[M - 1]) * s * (x - 1.0);
    }
    else
    {
        // Between -1 - h and -1, t truncates to 0 and the first segment is
        // used, which is the same line as the left extension.
        const int32_t i = static_cast<int32_t>(t);
        y = T[i] + (T[i + 1] - T[i]) * s * (x + 1.0 - static_cast<double>(i) * h);
    }
    m_lastOutput = y;
    return y;
}
