// Run-time choice between two builds of the same hot loops: the portable
// one (SSE2 on x86-64, whatever the target offers elsewhere) and, on x86
// processors that have them, one compiled for AVX2 and FMA. The loops are
// plain C++ in both; only the instruction set the compiler may use differs,
// so the results differ by rounding only (fused multiply-adds round once).
// Nothing requires AVX at run time.
#pragma once

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define ZELVAR_WIDE_VECTORS 1
#define ZELVAR_WIDE_TARGET __attribute__((target("avx2,fma")))
#define ZELVAR_WIDEST_TARGET __attribute__((target("avx512f,avx512vl,avx2,fma")))
#define ZELVAR_LOOP_BODY inline __attribute__((always_inline))
#else
#define ZELVAR_WIDE_VECTORS 0
#define ZELVAR_WIDE_TARGET
#define ZELVAR_WIDEST_TARGET
#define ZELVAR_LOOP_BODY inline
#endif

// True when the processor has AVX2 and FMA and they have not been turned
// off with allowWideVectors(false).
bool useWideVectors();
// True when, on top of that, the processor has AVX-512 F and VL (for the
// few loops that have a 512-bit build, and 32 vector registers for their
// 256-bit code) and it has not been turned off with
// allowWidestVectors(false).
bool useWidestVectors();
// Tests and diagnostics: false forces the portable loops everywhere. Not
// for use while another thread streams.
void allowWideVectors(bool allowed);
// Tests and diagnostics: false keeps the 512-bit loops out, leaving the
// AVX2 ones. Not for use while another thread streams.
void allowWidestVectors(bool allowed);
