/*
 * Builds the working impulse for one channel's cabinet convolution from three bank tables, each
 * scaled by its weight and its own exponential decay window, and streams input through it. The
 * constructor zeroes everything, then selects the initial tables. selectImpulse, setMix and
 * setDecays each store their part and then call rebuildImpulse. rebuildImpulse recomputes only the
 * offsets the stream covers.
 */
#include "spectral/CabConvolver.h"

#include "resources/CabinetBank.h"

#include <algorithm>
#include <cmath>

CCabConvolver::CCabConvolver(int32_t initialIndex, int32_t sampleRate, int32_t channel, int32_t N,
                             int32_t impulseLength, int32_t B, int32_t firstOffset)
: m_stream(N, impulseLength, B, firstOffset, channel)
, m_loWindow(static_cast<size_t>(m_stream.size()), 0.0)
, m_widthWindow(static_cast<size_t>(m_stream.size()), 0.0)
, m_hiWindow(static_cast<size_t>(m_stream.size()), 0.0)
{
    // The reset must come first so that the rebuild inside selectImpulse reads zeroed windows
    // rather than uninitialised values.
    reset();
    selectImpulse(initialIndex, sampleRate);
}

void CCabConvolver::reset()
{
    m_stream.reset();
    std::fill(m_loWindow.begin(), m_loWindow.end(), 0.0);
    std::fill(m_widthWindow.begin(), m_widthWindow.end(), 0.0);
    std::fill(m_hiWindow.begin(), m_hiWindow.end(), 0.0);
}

void CCabConvolver::selectImpulse(int32_t index, int32_t sampleRate)
{
    const CCabinetSlots slots = selectCabinetTables(index, sampleRate);
    m_loSlot.refer(cabinetTable(slots.lo), kCabinetTableLength);
    m_widthSlot.refer(cabinetTable(slots.width), kCabinetTableLength);
    m_hiSlot.refer(cabinetTable(slots.hi), kCabinetTableLength);
    rebuildImpulse();
}

void CCabConvolver::setMix(double lo, double width, double hi)
{
    m_loWeight = lo;
    m_widthWeight = width;
    m_hiWeight = hi;
    rebuildImpulse();
}

void CCabConvolver::setDecays(double loRate, double widthRate, double hiRate, int32_t sampleRate)
{
    const double rate = static_cast<double>(sampleRate);
    // Only the offsets the stream covers, [firstOffset, endOffset), are written. For example, a
    // loRate of 441 at 44100 Hz gives m_loWindow[100] = exp(-1) ≈ 0.368.
    for (int32_t i = m_stream.firstOffset(); i < m_stream.endOffset(); ++i)
    {
        const auto k = static_cast<size_t>(i);
        m_loWindow[k] = std::exp(-i * loRate / rate);
        m_widthWindow[k] = std::exp(-i * widthRate / rate);
        m_hiWindow[k] = std::exp(-i * hiRate / rate);
    }
    rebuildImpulse();
}

void CCabConvolver::rebuildImpulse()
{
    // Channel 0 adds the Width contribution and every other channel subtracts it.
    const double sign = m_stream.channel() == 0 ? 1.0 : -1.0;
    double* working = m_stream.workingImpulse();
    // A table holds 1024 samples; an engine built longer than that reads
    // zeros beyond them rather than past the table.
    auto tap = [](const CImpulseTable& slot, int32_t i) {
        // A null table or an offset past the table's length reads as 0.
        return slot.values && i < slot.length ? slot.values[i] : 0.0;
    };
    for (int32_t i = m_stream.firstOffset(); i < m_stream.endOffset(); ++i)
    {
        const auto k = static_cast<size_t>(i);
        working[k] = m_loWindow[k] * m_loWeight * tap(m_loSlot, i) +
                     sign * (m_widthWindow[k] * m_widthWeight * tap(m_widthSlot, i)) +
                     m_hiWindow[k] * m_hiWeight * tap(m_hiSlot, i);
    }
}
