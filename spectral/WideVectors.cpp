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

const bool g_available = detectWideVectors();
bool g_allowed = true;

} // namespace

bool useWideVectors()
{
    return g_available && g_allowed;
}

void allowWideVectors(bool allowed)
{
    g_allowed = allowed;
}
