// Flush-to-zero and denormals-are-zero for the span of one processing call,
// on the thread that makes it. Decaying filter tails would otherwise fall
// into denormal arithmetic, which costs x86 cores orders of magnitude more.
// The caller's mode is restored on return: the host's own arithmetic on that
// thread never sees ours.
#pragma once

#include <cstdint>

#if defined(__SSE__) || defined(_M_X64) || defined(__x86_64__)
#include <xmmintrin.h>
#define ZELVAR_DENORMAL_GUARD_SSE 1
#endif

class CDenormalGuard
{
public:
#if defined(ZELVAR_DENORMAL_GUARD_SSE)
    // MXCSR: flush-to-zero (bit 15) and denormals-are-zero (bit 6).
    using Mode = uint32_t;
    static constexpr Mode kFlushBits = 0x8040;
    static constexpr Mode kStatusBits = 0x3F; // sticky exception flags, raised by any arithmetic
    static Mode mode() { return _mm_getcsr(); }
    static void setMode(Mode m) { _mm_setcsr(m); }
#elif defined(__aarch64__)
    // FPCR: flush-to-zero (bit 24), which covers inputs as well.
    using Mode = uint64_t;
    static constexpr Mode kFlushBits = Mode{1} << 24;
    static constexpr Mode kStatusBits = 0; // (kept apart, in FPSR)
    static Mode mode()
    {
        Mode fpcr;
        asm volatile("mrs %0, fpcr" : "=r"(fpcr));
        return fpcr;
    }
    static void setMode(Mode m) { asm volatile("msr fpcr, %0" : : "r"(m)); }
#else
    using Mode = uint32_t;
    static constexpr Mode kFlushBits = 0;
    static constexpr Mode kStatusBits = 0;
    static Mode mode() { return 0; }
    static void setMode(Mode) {}
#endif

    // The mode without its status flags: what a caller chose.
    static Mode controls() { return mode() & ~kStatusBits; }

    CDenormalGuard() : saved(mode())
    {
        if ((saved & kFlushBits) != kFlushBits)
            setMode(saved | kFlushBits);
    }
    // The whole word goes back, status flags included, so nothing raised
    // inside shows up in the caller's state.
    ~CDenormalGuard() { setMode(saved); }

    CDenormalGuard(const CDenormalGuard&) = delete;
    CDenormalGuard& operator=(const CDenormalGuard&) = delete;

private:
    const Mode saved;
};
