// The amplifier's per-frame chain: the input steps up to the first filter,
// each channel through the whole chain on its own (the reference form), and
// in the product both channels of a stereo frame stage by stage.
//
// Built without contracting multiplications and additions into fused ones
// (CMakeLists.txt), so that the stereo chain, built for several instruction
// sets, computes every sample with the very operations of the reference
// form and agrees with it bit for bit.
#include "amp/Dravik.h"

#include "amp/AntiAliasedStage.h"
#include "amp/DCBlocker.h"
#include "amp/NoiseGate.h"
#include "amp/TableShaper.h"
#include "amp/UserCabinet.h"
#include "framework/SampleGuard.h"
#include "spectral/LongConvolver.h"
#include "spectral/CabConvolver.h"
#include "spectral/FFTFilter.h"
#include "spectral/VectorPair.h"
#include "spectral/WideVectors.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kInputFloor = 1e-12;

} // namespace

// The chain up to the gate.
ZELVAR_PAIR_INLINE double CDravik::chainDrive(double x) const
{
    // Below the floor is silence; so is garbage (SampleGuard.h): a
    // non-finite sample would sit in the DC blocker's history and mute the
    // channel for good, a huge one would be heard in it for seconds.
    double v = 0.0;
    if (isSaneSample(x) && std::fabs(x) >= kInputFloor)
        v = x * static_cast<double>(m_fTrim);
    return static_cast<double>(m_fPush1 * m_fOverdrive) * v;
}

// The chain up to the first filter's input.
double CDravik::chainInput(int c, double x)
{
    double v = chainDrive(x);
    if (m_fNG2Threshold > kGateBypassDb)
        v = m_pNoiseGate[c]->process(v);
    return v;
}

CTableShaper* CDravik::stageShaper(int32_t stage, int c) const
{
    return stage < kTubeStages ? m_pTubeStage[stage][c] : m_pPowerAmp[c];
}

// The curve as specified ("Exact"), the anti-aliased stage ("High"), or,
// during a glide between them, both mixed (while the stage warms up, the
// curve alone is heard).
double CDravik::stageChannel(int32_t stage, int c, double v, bool alone)
{
    if (!highRunning())
        return stageShaper(stage, c)->shape(v);
    const double high =
        alone && c == 0 ? m_pAntiAliased[stage]->processAlone(v) : m_pAntiAliased[stage]->processChannel(c, v);
    if (m_highMix == 1.0)
        return high;
    const double plain = stageShaper(stage, c)->shape(v);
    if (m_highMix == 0.0)
        return plain;
    return plain + m_highMix * (high - plain);
}

template <bool Fused>
ZELVAR_PAIR_INLINE DoublePair CDravik::stageBoth(int32_t stage, DoublePair v)
{
    CTableShaper& left = *stageShaper(stage, 0);
    CTableShaper& right = *stageShaper(stage, 1);
    if (!highRunning())
        return CTableShaper::shapeBoth(left, right, v);
    const DoublePair high = m_pAntiAliased[stage]->processBoth<Fused>(v);
    if (__builtin_expect(m_highMix == 1.0, 1))
        return high;
    return glideBoth(stage, v, high);
}

// The stage over a run of frames, the quality at rest.
template <bool Fused>
ZELVAR_PAIR_INLINE void CDravik::stageRun(int32_t stage, DoublePair* run, int32_t frames)
{
    if (!highRunning())
    {
        CTableShaper& left = *stageShaper(stage, 0);
        CTableShaper& right = *stageShaper(stage, 1);
        for (int32_t i = 0; i < frames; ++i)
            run[i] = CTableShaper::shapeBoth(left, right, run[i]);
    }
    else
    {
        m_pAntiAliased[stage]->processRun<Fused>(run, frames);
    }
}

// Only during the glide between the qualities: kept out of the chain's way.
__attribute__((noinline)) DoublePair CDravik::glideBoth(int32_t stage, DoublePair v, DoublePair high)
{
    const DoublePair plain = CTableShaper::shapeBoth(*stageShaper(stage, 0), *stageShaper(stage, 1), v);
    if (m_highMix == 0.0)
        return plain;
    return plain + DoublePair{m_highMix, m_highMix} * (high - plain);
}

// One frame of one channel through the whole chain, every object through
// its own processSample/getOutput.
double CDravik::runChain(int c, double x, bool alone)
{
    auto filter = [](auto* stage, double v) {
        stage->processSample(v);
        return stage->getOutput();
    };

    double v = filter(m_pStageFilterA[c], chainInput(c, x));
    v = stageChannel(0, c, v, alone);
    v = filter(m_pGainNetwork[c], v);

    if (m_uVintMod == 0)
    {
        v = filter(m_pToneStack[c], v);
        v = filter(m_pStageFilterB[c], v) * static_cast<double>(m_fPush2);
        v = stageChannel(1, c, v, alone);
        v = filter(m_pCoupling1[c], v) * static_cast<double>(m_fPush3);
        v = stageChannel(2, c, v, alone);
        v = filter(m_pCoupling2[c], v) * static_cast<double>(m_fPush4);
        v = stageChannel(3, c, v, alone);
    }
    else
    {
        v = filter(m_pStageFilterB[c], v) * static_cast<double>(m_fPush2 * 0.5f);
        v = stageChannel(1, c, v, alone);
        v = filter(m_pCoupling1[c], v) * static_cast<double>(m_fPush3);
        v = stageChannel(2, c, v, alone);
        v = filter(m_pCoupling2[c], v) * static_cast<double>(m_fPush4);
        v = stageChannel(3, c, v, alone);
        v = filter(m_pToneStack[c], v) * 2.0;
    }

    v = m_pDCBlocker[c]->process(v);
    double w = stageChannel(kTubeStages, c, v * static_cast<double>(m_fPAPush), alone);
    w = w / static_cast<double>(m_fPAPushRoot);

    double y = w;
#if ZELVAR_ENGINE_DELAYS_BLOCKS
    if (m_eCabSw == 0)
        y = filter(m_pCabinet[c], w);
#else
    if (m_eCabSw == 0)
        cabinetRunDispatch(c, &y, 1);
#endif
    const float channelVolume = c == 0 ? m_fCabVolL : m_fCabVolR;
    return static_cast<double>(static_cast<float>(boundedOutput(y)) * m_fVolume * channelVolume);
}

#if !ZELVAR_ENGINE_DELAYS_BLOCKS

// In the product only a frame of one channel comes here.
double CDravik::processChannel(int c, double x)
{
    return runChain(c, x, true);
}

void CDravik::flushChain()
{
}

void CDravik::processStereo(const double* x, double* y)
{
    if (m_referenceChain)
    {
        y[0] = runChain(0, x[0]);
        y[1] = runChain(1, x[1]);
        return;
    }
#if ZELVAR_WIDE_VECTORS
    if (useWidestVectors())
        return stereoChainWidest(x, y);
    if (useWideVectors())
        return stereoChainWide(x, y);
#endif
    stereoChainPortable(x, y);
}

namespace {

// One filter stage of both channels (ZeroLatencyConvolver.h).
template <int W, bool Fused, typename Stage>
ZELVAR_ENGINE_INLINE DoublePair filterBoth(Stage* const (&stage)[2], DoublePair v)
{
    return processBoth<W, Fused>(stage[0]->stream(), stage[1]->stream(), v);
}

ZELVAR_ENGINE_INLINE DoublePair splat(double value)
{
    return DoublePair{value, value};
}

} // namespace

// runChain for both channels at once, stage by stage, the two channels side
// by side in one vector: lane by lane the same operations on the same
// objects in the same order. Each policy applies a stage to the frame or to
// each frame of a run: each(step) a function of both channels' samples,
// filter(stages, gain) a filter of both channels with its output scaled
// (a gain of 1 leaves it as it is), shape(k) tube stage k (or the power
// amp, 4).
#define ZELVAR_STAGE [&](DoublePair v) __attribute__((always_inline))
template <int W, bool Fused, typename Each, typename Filter, typename Shape, typename Cabinet>
ZELVAR_ENGINE_INLINE void CDravik::stereoStages(Each&& each, Filter&& filter, Shape&& shape, Cabinet&& cabinet)
{
    filter(m_pStageFilterA, 1.0);
    shape(0);
    filter(m_pGainNetwork, 1.0);
    if (m_uVintMod == 0)
    {
        filter(m_pToneStack, 1.0);
        filter(m_pStageFilterB, static_cast<double>(m_fPush2));
        shape(1);
        filter(m_pCoupling1, static_cast<double>(m_fPush3));
        shape(2);
        filter(m_pCoupling2, static_cast<double>(m_fPush4));
        shape(3);
    }
    else
    {
        filter(m_pStageFilterB, static_cast<double>(m_fPush2 * 0.5f));
        shape(1);
        filter(m_pCoupling1, static_cast<double>(m_fPush3));
        shape(2);
        filter(m_pCoupling2, static_cast<double>(m_fPush4));
        shape(3);
        filter(m_pToneStack, 2.0);
    }

    each(ZELVAR_STAGE {
        v = DoublePair{m_pDCBlocker[0]->process(v[0]), m_pDCBlocker[1]->process(v[1])};
        return v * splat(static_cast<double>(m_fPAPush));
    });
    shape(kTubeStages);
    each(ZELVAR_STAGE { return v / splat(static_cast<double>(m_fPAPushRoot)); });
    if (m_eCabSw == 0)
        cabinet();
    each(ZELVAR_STAGE {
        return DoublePair{static_cast<double>(static_cast<float>(boundedOutput(v[0])) * m_fVolume * m_fCabVolL),
                          static_cast<double>(static_cast<float>(boundedOutput(v[1])) * m_fVolume * m_fCabVolR)};
    });
}
#undef ZELVAR_STAGE

template <int W, bool Fused>
ZELVAR_ENGINE_INLINE void CDravik::stereoChain(const double* x, double* y)
{
    DoublePair v = {chainInput(0, x[0]), chainInput(1, x[1])};
    stereoStages<W, Fused>(
        [&](auto step) __attribute__((always_inline)) { v = step(v); },
        [&](auto& stages, double gain) __attribute__((always_inline)) {
            v = filterBoth<W, Fused>(stages, v);
            if (gain != 1.0)
                v = v * splat(gain);
        },
        [&](int32_t k) __attribute__((always_inline)) { v = stageBoth<Fused>(k, v); },
        [&]() __attribute__((always_inline)) {
            // The frame's cabinet plan is processFrame's.
            if (m_cabinetPlan.bankOnly())
            {
                v = filterBoth<W, Fused>(m_pCabinet, v);
            }
            else
            {
                double t[2] = {v[0], v[1]};
                cabinetRun<W, Fused>(0, &t[0], 1);
                cabinetRun<W, Fused>(1, &t[1], 1);
                v = DoublePair{t[0], t[1]};
            }
        });
    y[0] = v[0];
    y[1] = v[1];
}

template <int W, bool Fused>
ZELVAR_ENGINE_INLINE void CDravik::stereoRun(int32_t frames)
{
    DoublePair* const run = m_run;
    stereoStages<W, Fused>(
        [&](auto step) __attribute__((always_inline)) {
            for (int32_t i = 0; i < frames; ++i)
                run[i] = step(run[i]);
        },
        [&](auto& stages, double gain) __attribute__((always_inline)) {
            // Each channel's engine over the run on its own: the two share
            // nothing, so each sees its samples in the same order.
            double* samples = reinterpret_cast<double*>(run);
            stages[0]->stream().template processRun<W, Fused>(samples, frames, 2);
            stages[1]->stream().template processRun<W, Fused>(samples + 1, frames, 2);
            if (gain != 1.0)
                for (int32_t i = 0; i < frames; ++i)
                    run[i] = run[i] * splat(gain);
        },
        [&](int32_t k) __attribute__((always_inline)) { stageRun<Fused>(k, run, frames); },
        [&]() __attribute__((always_inline)) {
            double* samples = reinterpret_cast<double*>(run);
            beginCabinet(frames);
            cabinetRun<W, Fused>(0, samples, 2);
            cabinetRun<W, Fused>(1, samples + 1, 2);
            endCabinet();
        });
}

// The cabinet stage by the plan beginCabinet made: a crossfade, what is
// heard after it, and silence through the engines being drained, each
// engine's samples in order. The same for every run length, so a run gives
// what its frames one by one give.
template <int W, bool Fused>
ZELVAR_ENGINE_INLINE void CDravik::cabinetRun(int c, double* v, int32_t stride)
{
    const SCabinetPlan& plan = m_cabinetPlan;
    auto stream = [&](CUserCabinet* source, double* x, int32_t count, int32_t step) __attribute__((always_inline)) {
        if (count <= 0)
            return;
        if (source)
            source->engine(c).processRun(x, count, step);
        else
            m_pCabinet[c]->stream().template processRun<W, Fused>(x, count, step);
    };
    if (plan.fade > 0)
    {
        double* a = m_cabinetFrom;
        double* b = m_cabinetTo;
        for (int32_t i = 0; i < plan.fade; ++i)
            a[i] = b[i] = v[i * stride];
        stream(plan.from, a, plan.fade, 1);
        stream(plan.to, b, plan.fade, 1);
        const double length = static_cast<double>(m_fadeLength);
        for (int32_t i = 0; i < plan.fade; ++i)
        {
            const double g = static_cast<double>(plan.fadeAt + i + 1) / length;
            v[i * stride] = a[i] + g * (b[i] - a[i]);
        }
    }
    stream(plan.steady, v + plan.fade * stride, plan.frames - plan.fade, stride);
    auto drain = [&](CUserCabinet* source, int32_t start, int32_t end) __attribute__((always_inline)) {
        if (end <= start)
            return;
        std::fill_n(m_cabinetFrom, end - start, 0.0);
        stream(source, m_cabinetFrom, end - start, 1);
    };
    drain(nullptr, plan.bankDrainStart, plan.bankDrainEnd);
    if (plan.userDrain)
        drain(plan.userDrain, plan.userDrainStart, plan.userDrainEnd);
}

#if ZELVAR_WIDE_VECTORS
ZELVAR_WIDEST_TARGET void CDravik::cabinetRunWidest(int c, double* v, int32_t stride)
{
    cabinetRun<8, true>(c, v, stride);
}

ZELVAR_WIDE_TARGET void CDravik::cabinetRunWide(int c, double* v, int32_t stride)
{
    cabinetRun<4, true>(c, v, stride);
}
#endif

void CDravik::cabinetRunPortable(int c, double* v, int32_t stride)
{
    cabinetRun<2, false>(c, v, stride);
}

void CDravik::cabinetRunDispatch(int c, double* v, int32_t stride)
{
#if ZELVAR_WIDE_VECTORS
    if (useWidestVectors())
        return cabinetRunWidest(c, v, stride);
    if (useWideVectors())
        return cabinetRunWide(c, v, stride);
#endif
    cabinetRunPortable(c, v, stride);
}

#if ZELVAR_WIDE_VECTORS
ZELVAR_WIDEST_TARGET void CDravik::stereoChainWidest(const double* x, double* y)
{
    stereoChain<8, true>(x, y);
}

ZELVAR_WIDE_TARGET void CDravik::stereoChainWide(const double* x, double* y)
{
    stereoChain<4, true>(x, y);
}
#endif

void CDravik::stereoChainPortable(const double* x, double* y)
{
    stereoChain<2, false>(x, y);
}

#if ZELVAR_WIDE_VECTORS
ZELVAR_WIDEST_TARGET void CDravik::stereoRunWidest(int32_t frames)
{
    stereoRun<8, true>(frames);
}

ZELVAR_WIDE_TARGET void CDravik::stereoRunWide(int32_t frames)
{
    stereoRun<4, true>(frames);
}
#endif

void CDravik::stereoRunPortable(int32_t frames)
{
    stereoRun<2, false>(frames);
}

// The frames' chain inputs into m_run, the stages over all of them, and the
// outputs and meters as processFrame leaves them after the last frame.
void CDravik::processStereoRun(const float* const* inputs, float* const* outputs, int32_t offset, int32_t frames)
{
    const bool mono = m_fStereoMono != 0;
    const bool fromRight = m_fLeftRight != 0;
    const float* left = inputs[0] + offset;
    const float* right = inputs[1] + offset;
    for (int32_t i = 0; i < frames; ++i)
    {
        const float leftSource = mono && fromRight ? right[i] : left[i];
        const float rightSource = mono ? (fromRight ? right[i] : left[i]) : right[i];
        m_run[i] = DoublePair{chainDrive(static_cast<double>(leftSource)), chainDrive(static_cast<double>(rightSource))};
    }
    if (m_fNG2Threshold > kGateBypassDb)
        CNoiseGate::processRunPair(*m_pNoiseGate[0], *m_pNoiseGate[1], reinterpret_cast<double*>(m_run), frames);
    const double trim = static_cast<double>(m_fTrim);
    m_fMeterValueINL = static_cast<float>(trim * kMeterScale * static_cast<double>(left[frames - 1]));
    m_fMeterValueINR = static_cast<float>(trim * kMeterScale * static_cast<double>(right[frames - 1]));
#if ZELVAR_WIDE_VECTORS
    if (useWidestVectors())
        stereoRunWidest(frames);
    else if (useWideVectors())
        stereoRunWide(frames);
    else
#endif
        stereoRunPortable(frames);
    float* outLeft = outputs[0] + offset;
    float* outRight = outputs[1] + offset;
    for (int32_t i = 0; i < frames; ++i)
    {
        outLeft[i] = static_cast<float>(m_run[i][0]);
        outRight[i] = static_cast<float>(m_run[i][1]);
    }
    m_fMeterValueOUTL = outLeft[frames - 1];
    m_fMeterValueOUTR = outRight[frames - 1];
}

// runChain(0, x, alone) over a run of samples, stage by stage: each filter
// engine over the whole run in its groups, each curve or anti-aliased stage
// with its state in registers. Every object sees the samples the frame form
// gives it, in the same order, with the same arithmetic.
template <int W, bool Fused>
ZELVAR_ENGINE_INLINE void CDravik::monoRun(int32_t frames)
{
    double* const run = m_monoRun;
    auto filter = [&](auto* stage, double gain) __attribute__((always_inline)) {
        stage->stream().template processRun<W, Fused>(run, frames, 1);
        if (gain != 1.0)
            for (int32_t i = 0; i < frames; ++i)
                run[i] = run[i] * gain;
    };
    auto shape = [&](int32_t k) __attribute__((always_inline)) {
        if (!highRunning())
            stageShaper(k, 0)->shapeRun(run, frames, 1.0);
        else
            m_pAntiAliased[k]->processRunAlone<Fused>(run, frames);
    };

    filter(m_pStageFilterA[0], 1.0);
    shape(0);
    filter(m_pGainNetwork[0], 1.0);
    if (m_uVintMod == 0)
    {
        filter(m_pToneStack[0], 1.0);
        filter(m_pStageFilterB[0], static_cast<double>(m_fPush2));
        shape(1);
        filter(m_pCoupling1[0], static_cast<double>(m_fPush3));
        shape(2);
        filter(m_pCoupling2[0], static_cast<double>(m_fPush4));
        shape(3);
    }
    else
    {
        filter(m_pStageFilterB[0], static_cast<double>(m_fPush2 * 0.5f));
        shape(1);
        filter(m_pCoupling1[0], static_cast<double>(m_fPush3));
        shape(2);
        filter(m_pCoupling2[0], static_cast<double>(m_fPush4));
        shape(3);
        filter(m_pToneStack[0], 2.0);
    }
    CDCBlocker& blocker = *m_pDCBlocker[0];
    const double paPush = static_cast<double>(m_fPAPush);
    for (int32_t i = 0; i < frames; ++i)
        run[i] = blocker.process(run[i]) * paPush;
    shape(kTubeStages);
    const double root = static_cast<double>(m_fPAPushRoot);
    for (int32_t i = 0; i < frames; ++i)
        run[i] = run[i] / root;
    if (m_eCabSw == 0)
    {
        beginCabinet(frames);
        cabinetRun<W, Fused>(0, run, 1);
        endCabinet();
    }
}

#if ZELVAR_WIDE_VECTORS
ZELVAR_WIDEST_TARGET void CDravik::monoRunWidest(int32_t frames)
{
    monoRun<8, true>(frames);
}

ZELVAR_WIDE_TARGET void CDravik::monoRunWide(int32_t frames)
{
    monoRun<4, true>(frames);
}
#endif

void CDravik::monoRunPortable(int32_t frames)
{
    monoRun<2, false>(frames);
}

// A mono chain in "High" spends most of its time in the anti-aliased
// stages, each a chain of recursive filters that must take its samples one
// after the other, in vectors of which a mono stage fills half. Stage k + 1
// works on the output of the filters after stage k, which for run r is
// known once stage k has done run r. So with the span cut in runs, stage
// k + 1's run r - 1 can go beside stage k's run r, in the other half of
// the vectors: tube stages 1 and 2 as one pair, 3 and 4 as another, and the
// power amp alone. Every object still sees its runs in order, each sample
// with the same arithmetic, so the output is bit for bit runChain's.
//
// Step t takes run t up to the first pair and through it, run t - 1 from
// the first pair through the second, run t - 2 from the second pair to the
// output; a run lives three steps, in one of three buffers.
template <int W, bool Fused>
ZELVAR_ENGINE_INLINE void CDravik::monoPipeline(const float* in, float* out, int32_t frames)
{
    const int32_t runs = (frames + kRunFrames - 1) / kRunFrames;
    auto length = [&](int32_t r) { return std::min(kRunFrames, frames - r * kRunFrames); };
    auto buffer = [&](int32_t r) { return m_pipeline[r % 3]; };
    auto filter = [&](auto* stage, double* v, int32_t n, double gain) __attribute__((always_inline)) {
        stage->stream().template processRun<W, Fused>(v, n, 1);
        if (gain != 1.0)
            for (int32_t i = 0; i < n; ++i)
                v[i] = v[i] * gain;
    };
    // Stage `first` on run r beside stage `first` + 1 on run r - 1, as far
    // as both exist; what is left of either runs alone.
    auto pair = [&](int32_t first, int32_t r) __attribute__((always_inline)) {
        const bool now = r >= 0 && r < runs, before = r >= 1 && r <= runs;
        CAntiAliasedStage& a = *m_pAntiAliased[first];
        CAntiAliasedStage& b = *m_pAntiAliased[first + 1];
        const int32_t na = now ? length(r) : 0, nb = before ? length(r - 1) : 0;
        const int32_t both = CAntiAliasedStage::canPair(a, b) ? std::min(na, nb) : 0;
        if (both > 0)
            CAntiAliasedStage::processRunPair<Fused>(a, buffer(r), b, buffer(r - 1), both);
        if (na > both)
            a.processRunAlone<Fused>(buffer(r) + both, na - both);
        if (nb > both)
            b.processRunAlone<Fused>(buffer(r - 1) + both, nb - both);
    };
    const bool silent = m_fStereoMono != 0 && m_fLeftRight != 0;
    const bool gated = m_fNG2Threshold > kGateBypassDb;
    const bool vintage = m_uVintMod != 0;
    const double push2 = static_cast<double>(vintage ? m_fPush2 * 0.5f : m_fPush2);
    const double push3 = static_cast<double>(m_fPush3), push4 = static_cast<double>(m_fPush4);
    const double paPush = static_cast<double>(m_fPAPush), root = static_cast<double>(m_fPAPushRoot);
    const float volume = m_fVolume, channelVolume = m_fCabVolL;

    for (int32_t t = 0; t <= runs + 1; ++t)
    {
        if (t < runs)
        {
            double* v = buffer(t);
            const int32_t n = length(t);
            const float* x = in + t * kRunFrames;
            for (int32_t i = 0; i < n; ++i)
                v[i] = chainDrive(silent ? 0.0 : static_cast<double>(x[i]));
            if (gated)
            {
                CNoiseGate& gate = *m_pNoiseGate[0];
                for (int32_t i = 0; i < n; ++i)
                    v[i] = gate.process(v[i]);
            }
            filter(m_pStageFilterA[0], v, n, 1.0);
        }
        pair(0, t);
        if (t < runs)
        {
            double* v = buffer(t);
            const int32_t n = length(t);
            filter(m_pGainNetwork[0], v, n, 1.0);
            if (!vintage)
                filter(m_pToneStack[0], v, n, 1.0);
            filter(m_pStageFilterB[0], v, n, push2);
        }
        if (t >= 1 && t <= runs)
            filter(m_pCoupling1[0], buffer(t - 1), length(t - 1), push3);
        pair(2, t - 1);
        if (t >= 1 && t <= runs)
            filter(m_pCoupling2[0], buffer(t - 1), length(t - 1), push4);
        if (t >= 2)
        {
            double* v = buffer(t - 2);
            const int32_t n = length(t - 2);
            if (vintage)
                filter(m_pToneStack[0], v, n, 2.0);
            CDCBlocker& blocker = *m_pDCBlocker[0];
            for (int32_t i = 0; i < n; ++i)
                v[i] = blocker.process(v[i]) * paPush;
            m_pAntiAliased[kTubeStages]->processRunAlone<Fused>(v, n);
            for (int32_t i = 0; i < n; ++i)
                v[i] = v[i] / root;
            if (m_eCabSw == 0)
            {
                beginCabinet(n);
                cabinetRun<W, Fused>(0, v, 1);
                endCabinet();
            }
            float* y = out + (t - 2) * kRunFrames;
            for (int32_t i = 0; i < n; ++i)
                y[i] = static_cast<float>(boundedOutput(v[i])) * volume * channelVolume;
        }
    }
}

#if ZELVAR_WIDE_VECTORS
ZELVAR_WIDEST_TARGET void CDravik::monoPipelineWidest(const float* in, float* out, int32_t frames)
{
    monoPipeline<8, true>(in, out, frames);
}

ZELVAR_WIDE_TARGET void CDravik::monoPipelineWide(const float* in, float* out, int32_t frames)
{
    monoPipeline<4, true>(in, out, frames);
}
#endif

void CDravik::monoPipelinePortable(const float* in, float* out, int32_t frames)
{
    monoPipeline<2, false>(in, out, frames);
}

void CDravik::processMonoPipeline(const float* const* inputs, float* const* outputs, int32_t offset, int32_t frames)
{
    const float* in = inputs[0] + offset;
    float* out = outputs[0] + offset;
#if ZELVAR_WIDE_VECTORS
    if (useWidestVectors())
        monoPipelineWidest(in, out, frames);
    else if (useWideVectors())
        monoPipelineWide(in, out, frames);
    else
#endif
        monoPipelinePortable(in, out, frames);
    m_fMeterValueINL = static_cast<float>(static_cast<double>(m_fTrim) * kMeterScale * static_cast<double>(in[frames - 1]));
    m_fMeterValueOUTL = out[frames - 1];
}

// A run of frames on a mono bus, as processFrame leaves them: "Mono" +
// "Right" reads the second sample of the frame, which a mono bus leaves at 0.
void CDravik::processMonoRun(const float* const* inputs, float* const* outputs, int32_t offset, int32_t frames)
{
    const bool silent = m_fStereoMono != 0 && m_fLeftRight != 0;
    const float* in = inputs[0] + offset;
    for (int32_t i = 0; i < frames; ++i)
        m_monoRun[i] = chainDrive(silent ? 0.0 : static_cast<double>(in[i]));
    if (m_fNG2Threshold > kGateBypassDb)
    {
        CNoiseGate& gate = *m_pNoiseGate[0];
        for (int32_t i = 0; i < frames; ++i)
            m_monoRun[i] = gate.process(m_monoRun[i]);
    }
    m_fMeterValueINL = static_cast<float>(static_cast<double>(m_fTrim) * kMeterScale * static_cast<double>(in[frames - 1]));
#if ZELVAR_WIDE_VECTORS
    if (useWidestVectors())
        monoRunWidest(frames);
    else if (useWideVectors())
        monoRunWide(frames);
    else
#endif
        monoRunPortable(frames);
    float* out = outputs[0] + offset;
    const float volume = m_fVolume;
    const float channelVolume = m_fCabVolL;
    for (int32_t i = 0; i < frames; ++i)
        out[i] = static_cast<float>(boundedOutput(m_monoRun[i])) * volume * channelVolume;
    m_fMeterValueOUTL = out[frames - 1];
}


#endif
