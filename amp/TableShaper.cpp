#include "amp/TableShaper.h"

#include "amp/TubeCurves.h"


CTableShaper::CTableShaper(int32_t N)
    : m_size(N == kPowerAmpCurveLength ? kPowerAmpCurveLength : kTubeCurveLength),
      m_table{m_size, m_size == kPowerAmpCurveLength ? powerAmpCurve() : tubeCurve(kTubeCurveCount - 1)},
      m_last(m_size - 1),
      m_entriesPerUnit(static_cast<double>(m_last) / 2.0),
      m_step(2.0 / static_cast<double>(m_last))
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
