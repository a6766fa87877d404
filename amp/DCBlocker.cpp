#include "amp/DCBlocker.h"

#include <cmath>

void CDCBlocker::setCorner(double cornerHz, double sampleRate)
{
    if (std::isfinite(cornerHz) && std::isfinite(sampleRate) && sampleRate > 0.0)
    {
        // 2 pi to ten decimals; the corner shifts by well under a ppm.
        m_w = cornerHz * 6.2831853072 / sampleRate;
        m_R = 1.0 - m_w;
    }
    m_x1 = 0.0;
    m_y1 = 0.0;
}
