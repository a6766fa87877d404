// The cases the streaming engines are held to the literal engine with:
// geometries, inputs, and impulse rewrites at chosen samples; and the
// choice of the vector loops a test runs through.
#pragma once

#include "spectral/WideVectors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace enginecases {


inline constexpr double kRelative = 1e-12;

inline std::vector<double> randomValues(size_t n, unsigned seed, double amplitude = 1.0)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> dist(-amplitude, amplitude);
    std::vector<double> v(n);
    for (double& value : v)
        value = dist(rng);
    return v;
}

// Every output of a run against the reference's, scaled by the largest
// reference output (an all-silent reference demands exact silence).
inline void expectSameRun(const std::vector<double>& fast, const std::vector<double>& reference)
{
    ASSERT_EQ(fast.size(), reference.size());
    double scale = 0.0;
    for (double y : reference)
        scale = std::max(scale, std::fabs(y));
    for (size_t t = 0; t < fast.size(); ++t)
        ASSERT_LE(std::fabs(fast[t] - reference[t]), kRelative * scale)
            << "t = " << t << ": fast " << fast[t] << ", reference " << reference[t];
}

// An impulse rewrite at a given sample, applied to both engines' working
// impulses before that sample is pushed.
struct Rewrite
{
    long at;
    std::function<void(double* impulse, int32_t N)> write;
};

struct EngineCase
{
    std::string name;
    int32_t N, impulseLength, B, firstOffset;
    std::vector<double> input;
    std::vector<Rewrite> rewrites;
};

// Random taps in [from, to), the rest of the impulse untouched.
inline std::function<void(double*, int32_t)> randomTaps(unsigned seed, int32_t from, int32_t to, double amplitude = 1.0)
{
    return [=](double* h, int32_t) {
        const std::vector<double> v = randomValues(static_cast<size_t>(to - from), seed, amplitude);
        std::copy(v.begin(), v.end(), h + from);
    };
}

inline std::function<void(double*, int32_t)> fill(double value)
{
    return [=](double* h, int32_t N) { std::fill(h, h + N, value); };
}

// A filter-like response: random lower half, zeros from N/2 on.
inline std::function<void(double*, int32_t)> designedShape(unsigned seed)
{
    return [=](double* h, int32_t N) {
        std::fill(h, h + N, 0.0);
        randomTaps(seed, 0, N / 2)(h, N);
    };
}

inline std::vector<double> concat(std::vector<double> a, const std::vector<double>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline std::vector<EngineCase> engineCases()
{
    std::vector<EngineCase> cases;
    for (const auto& g : {std::pair<int32_t, int32_t>{2048, 64}, std::pair<int32_t, int32_t>{1024, 32}})
    {
        const int32_t N = g.first;
        const int32_t B = g.second;
        const std::string size = " N " + std::to_string(N) + " B " + std::to_string(B);
        const size_t length = static_cast<size_t>(3 * N + 7 * B + 5);
        const long blockStart = static_cast<long>(N) + 3 * B; // on a block boundary
        const long midBlock = blockStart + B / 2 + 3;

        cases.push_back({"random impulse, random input" + size, N, N, B, 0, randomValues(length, 1u),
                         {{0, randomTaps(2u, 0, N)}}});
        cases.push_back({"designed shape (upper half zero)" + size, N, N, B, 0, randomValues(length, 3u),
                         {{0, designedShape(4u)}, {midBlock, designedShape(5u)}}});
        cases.push_back({"new impulse mid-block, then on a boundary" + size, N, N, B, 0, randomValues(length, 6u),
                         {{0, randomTaps(7u, 0, N)}, {midBlock, randomTaps(8u, 0, N)},
                          {blockStart + 9 * B, randomTaps(9u, 0, N)}}});
        // Several rewrites inside one block, one of them touching only the
        // partition being gathered, before and after the current position.
        cases.push_back({"rewrites within one block" + size, N, N, B, 0, randomValues(length, 10u),
                         {{0, randomTaps(11u, 0, N)},
                          {blockStart + 1, randomTaps(12u, 0, N)},
                          {blockStart + 2, randomTaps(13u, 4 * B, 4 * B + B)},
                          {blockStart + B - 1, randomTaps(14u, 0, N)}}});
        // Back to an impulse seen before, and a change undone before its
        // partition is gathered again.
        cases.push_back({"impulse restored" + size, N, N, B, 0, randomValues(length, 15u),
                         {{0, randomTaps(16u, 0, N)},
                          {midBlock, randomTaps(17u, 0, N)},
                          {midBlock + 5 * B, randomTaps(16u, 0, N)},
                          {midBlock + 40 * B, randomTaps(18u, 8 * B, 9 * B)},
                          {midBlock + 40 * B + 1, randomTaps(16u, 0, N)}}});
        cases.push_back({"sparse impulse, zero partitions coming and going" + size, N, N, B, 0,
                         randomValues(length, 19u),
                         {{0, randomTaps(20u, 3 * B, 3 * B + 5)},
                          {midBlock, fill(0.0)},
                          {midBlock + 2 * B, randomTaps(21u, N - B, N)},
                          {midBlock + 3 * B + 7, fill(-0.0)},
                          {midBlock + 4 * B, randomTaps(22u, 0, 1)}}});
        cases.push_back({"silence in, impulse set" + size, N, N, B, 0, std::vector<double>(length, 0.0),
                         {{0, randomTaps(23u, 0, N)}}});
        cases.push_back({"input, impulse all zero" + size, N, N, B, 0, randomValues(length, 24u), {}});
        cases.push_back({"huge values" + size, N, N, B, 0, randomValues(length, 25u, 1e30),
                         {{0, randomTaps(26u, 0, N, 1e30)}, {midBlock, designedShape(27u)}}});
        cases.push_back({"tiny values" + size, N, N, B, 0, randomValues(length, 28u, 1e-30),
                         {{0, randomTaps(29u, 0, N, 1e-30)}, {midBlock, randomTaps(30u, 0, N, 1e-30)}}});
        // A burst far above the rest: the quiet part's error stays tied to
        // the burst only while the burst is in the ring.
        cases.push_back({"burst then quiet" + size, N, N, B, 0,
                         concat(randomValues(static_cast<size_t>(B), 31u, 1e6), randomValues(length, 32u, 1e-3)),
                         {{0, randomTaps(33u, 0, N)}}});
    }
    cases.push_back({"offset partitions N 2048 length 1024 B 64 first 512", 2048, 1024, 64, 512,
                     randomValues(5000, 34u), {{0, randomTaps(35u, 0, 2048)}, {2100 + 17, randomTaps(36u, 0, 2048)}}});
    cases.push_back({"small odd geometry", 256, 128, 8, 100, randomValues(1500, 37u),
                     {{0, randomTaps(38u, 0, 256)}, {333, randomTaps(39u, 0, 256)}}});
    cases.push_back({"one partition", 64, 64, 64, 0, randomValues(700, 40u),
                     {{0, randomTaps(41u, 0, 64)}, {200, randomTaps(42u, 0, 64)}}});
    cases.push_back({"smallest block", 16, 16, 2, 0, randomValues(300, 43u),
                     {{0, randomTaps(44u, 0, 16)}, {51, randomTaps(45u, 0, 16)}}});
    return cases;
}

// The builds of the loops a test runs through: AVX-512 where there is
// one, AVX2/FMA, and the portable loops (the first two fall back to the
// next where the processor lacks them).
enum class Loops
{
    Widest,
    Wide,
    Portable,
};

inline std::string loopsName(Loops loops)
{
    return loops == Loops::Widest ? "512-bit loops if available"
                                  : loops == Loops::Wide ? "AVX2 loops if available" : "portable loops";
}

// Forces one build of the loops, and restores the run-time choice after.
class WideVectorsChoice
{
public:
    explicit WideVectorsChoice(Loops loops)
    {
        allowWideVectors(loops != Loops::Portable);
        allowWidestVectors(loops == Loops::Widest);
    }
    ~WideVectorsChoice()
    {
        allowWideVectors(true);
        allowWidestVectors(true);
    }
    WideVectorsChoice(const WideVectorsChoice&) = delete;
    WideVectorsChoice& operator=(const WideVectorsChoice&) = delete;
};

} // namespace enginecases
