#pragma once

// The share of wall-clock time a process callback spends working: the
// audio thread adds each callback's duration, another thread reads the
// share of the time since its last reading. Real-time safe on the audio
// side (a monotonic clock read through the vDSO and relaxed atomics).

#include <atomic>
#include <chrono>
#include <cstdint>

namespace zelvar::live {

class DspLoad
{
public:
    using Clock = std::chrono::steady_clock;

    // Audio thread: one callback, from its start to now.
    void addCallback(Clock::time_point started)
    {
        const auto spent = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - started).count();
        busyNanoseconds_.fetch_add(static_cast<std::uint64_t>(spent), std::memory_order_relaxed);
    }

    // Reading thread: the busy share of the time since the last call (or
    // since construction), 0..1 and more when callbacks overlap the clock.
    double takeShare()
    {
        const auto now = Clock::now();
        const std::uint64_t busy = busyNanoseconds_.load(std::memory_order_relaxed);
        const double elapsed = std::chrono::duration<double, std::nano>(now - lastRead_).count();
        const double share = elapsed > 0.0 ? static_cast<double>(busy - lastBusy_) / elapsed : 0.0;
        lastRead_ = now;
        lastBusy_ = busy;
        return share;
    }

private:
    std::atomic<std::uint64_t> busyNanoseconds_{0};
    Clock::time_point lastRead_ = Clock::now();
    std::uint64_t lastBusy_ = 0;
};

} // namespace zelvar::live
