/*
 * Turns one or two impulse channels into two convolution engines, or into none (length 0) when the
 * input is rejected. reset and drainFrames act only on what the constructor built.
 */
#include "amp/UserCabinet.h"

#include "spectral/LongConvolver.h"

#include <algorithm>
#include <limits>

CUserCabinet::CUserCabinet(const CUserImpulseChannels& channels)
{
    // No channels, more than two, or any empty or oversized channel returns before any engine is
    // built, so both engines stay null.
    if (channels.empty() || channels.size() > 2)
        return;
    for (const auto& channel : channels)
        if (channel.empty() || channel.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max() / 4))
            return;
    for (int c = 0; c < 2; ++c)
    {
        // With mono input, c = 1 takes index min(1, 0) = 0, so both engines convolve the same
        // taps.
        const auto& taps = channels[std::min<size_t>(static_cast<size_t>(c), channels.size() - 1)];
        m_engines[c] = std::make_unique<CLongConvolver>(taps.data(), static_cast<int32_t>(taps.size()));
        m_length = std::max(m_length, static_cast<int32_t>(taps.size()));
    }
}

CUserCabinet::~CUserCabinet() = default;

void CUserCabinet::reset()
{
    for (auto& engine : m_engines)
        if (engine)
            engine->reset();
}

int32_t CUserCabinet::drainFrames() const
{
    // The engine's longest partitions lag its input by a few blocks of
    // their size, at most its length again.
    return m_length > 0 ? 2 * m_length + 4096 : 0;
}
