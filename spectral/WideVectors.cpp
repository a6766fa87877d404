/*
 * Probes the processor once, during static initialization, and combines those fixed results with
 * two switches that allowWideVectors and allowWidestVectors set.
 */
#include "spectral/WideVectors.h"

namespace {

bool detectWideVectors()
{
#if ZELVAR_WIDE_VECTORS
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
    return false;
#endif
}

bool detectWidestVectors()
{
#if ZELVAR_WIDE_VECTORS
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl");
#else
    return false;
#endif
}

const bool g_available = detectWideVectors();
// The AVX-512 result counts only where AVX2 and FMA were found, and useWidestVectors also needs
// g_allowed, so allowWideVectors(false) turns off both.
const bool g_widestAvailable = g_available && detectWidestVectors();
bool g_allowed = true;
bool g_widestAllowed = true;

} // namespace

bool useWideVectors()
{
    return g_available && g_allowed;
}

void allowWideVectors(bool allowed)
{
    g_allowed = allowed;
}

bool useWidestVectors()
{
    return g_widestAvailable && g_allowed && g_widestAllowed;
}

void allowWidestVectors(bool allowed)
{
    g_widestAllowed = allowed;
}
