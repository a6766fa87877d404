// Vectors of doubles in GCC's (and Clang's) vector extensions: a pair holds
// the two channels of the amplifier's stereo chain, and the streaming
// engine's head works on vectors of 2, 4 or 8. Every lane is computed with
// the very IEEE operations the scalar code uses, so a pair gives, lane by
// lane, what two scalar calls give. Inlined into the caller and built with
// the caller's instruction set.
#pragma once

#include <cmath>
#include <cstdint>

#if !defined(__GNUC__)
#error "vector extensions of GCC or Clang needed"
#endif

#define ZELVAR_PAIR_INLINE inline __attribute__((always_inline))

// a b + c, fused (one rounding) or as a product and a sum. The fused form
// is for callers built with FMA; the scalar and pair forms agree lane by
// lane.
template <bool Fused>
ZELVAR_PAIR_INLINE double multiplyAdd(double a, double b, double c)
{
    if constexpr (Fused)
        return std::fma(a, b, c);
    else
        return a * b + c;
}

typedef double DoublePair __attribute__((vector_size(2 * sizeof(double))));
typedef double DoubleQuad __attribute__((vector_size(4 * sizeof(double))));
typedef double DoubleOctet __attribute__((vector_size(8 * sizeof(double))));
typedef long long MaskPair __attribute__((vector_size(2 * sizeof(long long))));
typedef long long MaskQuad __attribute__((vector_size(4 * sizeof(long long))));
typedef int32_t IndexQuad __attribute__((vector_size(4 * sizeof(int32_t))));

// The vector of W doubles, W = 2, 4 or 8.
template <int W>
struct SDoubleVector;
template <>
struct SDoubleVector<2>
{
    typedef DoublePair Type;
};
template <>
struct SDoubleVector<4>
{
    typedef DoubleQuad Type;
};
template <>
struct SDoubleVector<8>
{
    typedef DoubleOctet Type;
};

template <bool Fused>
ZELVAR_PAIR_INLINE DoublePair multiplyAdd(DoublePair a, DoublePair b, DoublePair c)
{
    if constexpr (Fused)
        return DoublePair{__builtin_fma(a[0], b[0], c[0]), __builtin_fma(a[1], b[1], c[1])};
    else
        return a * b + c;
}

// Four lanes, by reference so that no vector crosses a call by value.
template <bool Fused>
ZELVAR_PAIR_INLINE void multiplyAddInto(DoubleQuad& out, const DoubleQuad& a, const DoubleQuad& b,
                                        const DoubleQuad& c)
{
    if constexpr (Fused)
    {
        DoubleQuad r;
        for (int i = 0; i < 4; ++i)
            r[i] = __builtin_fma(a[i], b[i], c[i]);
        out = r;
    }
    else
        out = a * b + c;
}
