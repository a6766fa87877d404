#include "amp/Dravik.h"

#include "amp/AntiAliasedStage.h"
#include "amp/DCBlocker.h"
#include "amp/NoiseGate.h"
#include "amp/TableShaper.h"
#include "amp/UserCabinet.h"
#include "resources/CabinetBank.h"
#include "spectral/CabConvolver.h"
#include "spectral/FFTFilter.h"
#include "spectral/WideVectors.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Spectral filter sizes: 2048-point designs streamed in 64-sample blocks;
// the cabinet convolves 1024-sample responses in 32-sample blocks.
constexpr int32_t kFilterSize = 2048;
constexpr int32_t kFilterBlock = 64;
constexpr int32_t kCabinetSize = 1024;
constexpr int32_t kCabinetBlock = ZELVAR_ENGINE_DELAYS_BLOCKS ? 32 : 64;

constexpr uint32_t kStageTypeA = 3;
constexpr uint32_t kStageTypeB = 8;
constexpr uint32_t kCouplingType = 1;

constexpr float kCornerHz = 5.0f;

// The crossfade between cabinets, and the silence after which the bank's
// engine holds nothing of what it heard (its response and two blocks).
constexpr double kCabinetFadeSeconds = 0.02;
constexpr int32_t kBankDrainFrames = kCabinetSize + 2 * kCabinetBlock;

// Every control acts as soon as it changes, the gate's times and threshold
// and the coupling networks' guitar type included. The measuring builds on
// the block-delayed engines keep the amplifier's first form, where those
// waited for the next prepare: with the controls at rest they are the
// reference the product is held to, and that form stays reachable there.
constexpr bool kEveryControlActsLive = ZELVAR_ENGINE_DELAYS_BLOCKS == 0;

} // namespace

CDravik::CDravik()
{
    const int32_t fs = sampleRate;
    try
    {
        for (int c = 0; c < kChannels; ++c)
            m_pDCBlocker[c] = new CDCBlocker();
        for (int k = 0; k < kTubeStages; ++k)
            for (int c = 0; c < kChannels; ++c)
                m_pTubeStage[k][c] = new CTableShaper(101);
        for (int c = 0; c < kChannels; ++c)
            m_pPowerAmp[c] = new CTableShaper(51);
        for (int c = 0; c < kChannels; ++c)
            m_pCabinet[c] = new CCabConvolver(0, fs, c, kCabinetSize, kCabinetSize, kCabinetBlock, 0);
        for (int c = 0; c < kChannels; ++c)
            m_pToneStack[c] = new CFFTFilter(CFFTFilter::Kind::ToneStack, fs, c, kFilterSize, kFilterSize,
                                             kFilterBlock, 0, 0.5, 0.5, 0.5);
        for (int c = 0; c < kChannels; ++c)
            m_pGainNetwork[c] =
                new CFFTFilter(CFFTFilter::Kind::GainNetwork, fs, c, kFilterSize, kFilterSize, kFilterBlock, 0);
        for (int c = 0; c < kChannels; ++c)
            m_pStageFilterA[c] =
                new CFFTFilter(CFFTFilter::Kind::Stage, fs, c, kFilterSize, kFilterSize, kFilterBlock, 0);
        for (int c = 0; c < kChannels; ++c)
            m_pStageFilterB[c] =
                new CFFTFilter(CFFTFilter::Kind::Stage, fs, c, kFilterSize, kFilterSize, kFilterBlock, 0);
        for (int c = 0; c < kChannels; ++c)
            m_pCoupling1[c] =
                new CFFTFilter(CFFTFilter::Kind::Coupling, fs, c, kFilterSize, kFilterSize, kFilterBlock, 0);
        for (int c = 0; c < kChannels; ++c)
            m_pCoupling2[c] =
                new CFFTFilter(CFFTFilter::Kind::Coupling, fs, c, kFilterSize, kFilterSize, kFilterBlock, 0);
        for (int c = 0; c < kChannels; ++c)
            m_pNoiseGate[c] = new CNoiseGate();
        for (int k = 0; k < kTubeStages; ++k)
            m_pAntiAliased[k] = new CAntiAliasedStage(*m_pTubeStage[k][0], *m_pTubeStage[k][1]);
        m_pAntiAliased[kTubeStages] = new CAntiAliasedStage(*m_pPowerAmp[0], *m_pPowerAmp[1]);
        buildControlTable();
    }
    catch (...)
    {
        deleteObjects();
        throw;
    }
    qualityItems = "Exact,High";
    initialQuality = kQualityHigh;
    effectName = "Quorvel";
    outputOnly = false;
    wantsAllMidi = false;
    processesFrameRuns = true;
    hasEditor = true;
    // The measuring builds stay as they were specified.
    acceptsUserImpulse = ZELVAR_ENGINE_DELAYS_BLOCKS == 0;
}

CDravik::~CDravik()
{
    deleteObjects();
    delete m_userCurrent;
    delete m_userOld;
    delete m_userRetired;
}

void CDravik::deleteObjects()
{
    for (int c = 0; c < kChannels; ++c)
    {
        delete m_pDCBlocker[c];
        for (int k = 0; k < kTubeStages; ++k)
        {
            delete m_pTubeStage[k][c];
            m_pTubeStage[k][c] = nullptr;
        }
        delete m_pPowerAmp[c];
        delete m_pCabinet[c];
        delete m_pToneStack[c];
        delete m_pGainNetwork[c];
        delete m_pStageFilterA[c];
        delete m_pStageFilterB[c];
        delete m_pCoupling1[c];
        delete m_pCoupling2[c];
        delete m_pNoiseGate[c];
        m_pDCBlocker[c] = nullptr;
        m_pPowerAmp[c] = nullptr;
        m_pCabinet[c] = nullptr;
        m_pToneStack[c] = m_pGainNetwork[c] = m_pStageFilterA[c] = m_pStageFilterB[c] = nullptr;
        m_pCoupling1[c] = m_pCoupling2[c] = nullptr;
        m_pNoiseGate[c] = nullptr;
    }
    for (auto& stage : m_pAntiAliased)
    {
        delete stage;
        stage = nullptr;
    }
    for (auto& block : presetBlocks)
    {
        delete[] block;
        block = nullptr;
    }
}

int32_t CDravik::cabinetIndex() const
{
    if (m_nCab <= 7)
        return static_cast<int32_t>(m_nCab);
    return static_cast<int32_t>(8 + 72 * (m_nCab - 8) + 288 * m_uSession + 24 * m_uMicPosition + 8 * m_uMicDistance +
                                4 * m_uMicEnvironment + m_uMicrophone);
}

void CDravik::configure(bool flatWindows)
{
    flushChain();
    const int32_t fs = sampleRate;
    m_fPAPushRoot = std::sqrt(m_fPAPush);
    for (int c = 0; c < kChannels; ++c)
        m_pDCBlocker[c]->setCorner(kCornerHz, fs);
    for (int k = 0; k < kTubeStages; ++k)
        for (int c = 0; c < kChannels; ++c)
            m_pTubeStage[k][c]->selectCurve(k);

    auto settle = [fs](CFFTFilter* const (&filters)[kChannels]) {
        for (int c = 0; c < kChannels; ++c)
            filters[c]->setDecay(0.0, fs);
        for (int c = 0; c < kChannels; ++c)
            filters[c]->setOutputGain(1.0);
    };
    for (int c = 0; c < kChannels; ++c)
        m_pStageFilterA[c]->designStage(kStageTypeA, m_fGuitarType, fs);
    settle(m_pStageFilterA);
    for (int c = 0; c < kChannels; ++c)
        m_pStageFilterB[c]->designStage(kStageTypeB, m_fGuitarType, fs);
    settle(m_pStageFilterB);
    for (int c = 0; c < kChannels; ++c)
        m_pGainNetwork[c]->designGainNetwork(m_fGSModel, m_fGuitarType, m_fGain, fs);
    settle(m_pGainNetwork);
    for (int c = 0; c < kChannels; ++c)
        m_pToneStack[c]->designToneStack(m_fTSModel, m_fGuitarType, m_fTreble, m_fMids, m_fBass, m_fSlopeShift, fs);
    settle(m_pToneStack);
    // Both coupling networks use type 1.
    for (int c = 0; c < kChannels; ++c)
        m_pCoupling1[c]->designCoupling(kCouplingType, m_fGuitarType, fs);
    settle(m_pCoupling1);
    for (int c = 0; c < kChannels; ++c)
        m_pCoupling2[c]->designCoupling(kCouplingType, m_fGuitarType, fs);
    settle(m_pCoupling2);
    for (int c = 0; c < kChannels; ++c)
        m_pPowerAmp[c]->selectCurve(0);

    const int32_t index = cabinetIndex();
    for (int c = 0; c < kChannels; ++c)
        m_pCabinet[c]->selectImpulse(index, fs);
    if (flatWindows)
        for (int c = 0; c < kChannels; ++c)
            m_pCabinet[c]->setDecays(0.0, 0.0, 0.0, fs);
    for (int c = 0; c < kChannels; ++c)
        m_pCabinet[c]->setMix(m_fVolFB, m_fVolLR, m_fVolCF);
    setGateCoefficients();
    // The anti-aliased stages after their curves, for the rate.
    for (CAntiAliasedStage* stage : m_pAntiAliased)
        stage->prepare(static_cast<double>(fs));
    m_fadeLength = std::max(1, static_cast<int32_t>(std::lround(kCabinetFadeSeconds * static_cast<double>(fs))));
    settleCabinet();
    m_highStep = fs > 0 ? 1.0 / (0.01 * static_cast<double>(fs)) : 1.0;
    m_warmingFrames = std::max(1, static_cast<int32_t>(0.005 * static_cast<double>(fs)));
    m_warming = 0;
    // A prepare starts at the chosen quality; only a change while audio
    // runs glides.
    m_highMix = m_uQuality == kQualityHigh ? 1.0 : 0.0;
    m_silentSincePrepare = true;

    m_fMeterValueINL = m_fMeterValueOUTL = m_fMeterValueINR = m_fMeterValueOUTR = 0.0f;
}

// The gates' gains stay as they are: new times or a new threshold take
// over from the gain the gate has reached, without a step.
void CDravik::setGateCoefficients()
{
    const int32_t fs = sampleRate;
    for (int c = 0; c < kChannels; ++c)
        m_pNoiseGate[c]->setCoefficients(m_fAttackMsec, m_fReleaseMsec, fs, m_fNG2Threshold);
}

bool CDravik::postCreate()
{
    configure(true);
    return true;
}

bool CDravik::prepareStream()
{
    configure(false);
    return CPlugIn::prepareStream();
}

bool CDravik::onControlChange(uint32_t controlId)
{
    // Frames still pending were made with the designs and settings as they
    // stood; they go through before anything changes.
    flushChain();
    const int32_t fs = sampleRate;
    auto redesignGain = [&] {
        for (int c = 0; c < kChannels; ++c)
            m_pGainNetwork[c]->designGainNetwork(m_fGSModel, m_fGuitarType, m_fGain, fs);
    };
    auto redesignCouplings = [&] {
        for (int c = 0; c < kChannels; ++c)
            m_pCoupling1[c]->designCoupling(kCouplingType, m_fGuitarType, fs);
        for (int c = 0; c < kChannels; ++c)
            m_pCoupling2[c]->designCoupling(kCouplingType, m_fGuitarType, fs);
    };
    auto redesignToneStack = [&] {
        for (int c = 0; c < kChannels; ++c)
            m_pToneStack[c]->designToneStack(m_fTSModel, m_fGuitarType, m_fTreble, m_fMids, m_fBass, m_fSlopeShift,
                                             fs);
    };
    switch (controlId)
    {
        case 0: redesignGain(); break;
        case 22:
        case 23:
        case 32:
        case 33:
        case 102: redesignToneStack(); break;
        case 25:
        case 110:
        case 111:
        case 112:
        case 118:
        case 119:
        {
            const int32_t index = cabinetIndex();
            for (int c = 0; c < kChannels; ++c)
                m_pCabinet[c]->selectImpulse(index, fs);
            break;
        }
        case 26:
        case 27:
        case 28:
            for (int c = 0; c < kChannels; ++c)
                m_pCabinet[c]->setMix(m_fVolFB, m_fVolLR, m_fVolCF);
            break;
        case 103:
            redesignToneStack();
            redesignGain();
            for (int c = 0; c < kChannels; ++c)
                m_pStageFilterA[c]->designStage(kStageTypeA, m_fGuitarType, fs);
            for (int c = 0; c < kChannels; ++c)
                m_pStageFilterB[c]->designStage(kStageTypeB, m_fGuitarType, fs);
            if (kEveryControlActsLive)
                redesignCouplings();
            break;
        case 109: redesignGain(); break;
        case 114:
        case 115:
        case 116:
            if (!kEveryControlActsLive)
                break;
            setGateCoefficients();
            // A gate out of the chain passes everything: it rests open, so
            // that it comes back in from there rather than from whatever
            // gain it had when it went out.
            if (m_fNG2Threshold <= kGateBypassDb)
                for (int c = 0; c < kChannels; ++c)
                    m_pNoiseGate[c]->open();
            break;
        case 117: m_fPAPushRoot = std::sqrt(m_fPAPush); break;
        default: break;
    }
    return true;
}

// ---- the player's cabinet ----

// The bank's recorded cabinets, models of real ones, as they play with the
// mixer at its defaults: every fifth of the 576 microphone set-ups, a
// stride that meets every cabinet, session, position, distance,
// environment and microphone alike (its mean level is the whole set's to
// within 0.01 dB). The composed cabinets "Cab1".."Cab8", 3.5 dB louder on
// average, are left out: a player's impulse is a recorded one.
void CDravik::referenceImpulses(double rateHz, std::vector<std::vector<double>>& impulses)
{
    impulses.clear();
    const int32_t rate = static_cast<int32_t>(rateHz);
    for (int32_t index = 8; index < kCabinetIndexCount; index += 5)
    {
        const CCabinetSlots slots = selectCabinetTables(index, rate);
        const double* lo = cabinetTable(slots.lo);
        const double* width = cabinetTable(slots.width);
        const double* hi = cabinetTable(slots.hi);
        std::vector<double> h(static_cast<size_t>(kCabinetTableLength));
        for (int32_t i = 0; i < kCabinetTableLength; ++i)
            h[static_cast<size_t>(i)] = lo[i] + width[i] + hi[i];
        impulses.push_back(std::move(h));
    }
}

CUserImpulse* CDravik::buildUserImpulse(const CUserImpulseChannels& channels)
{
    return new CUserCabinet(channels);
}

bool CDravik::offerUserImpulse(CUserImpulse* next, bool audioStopped)
{
    auto* cabinet = dynamic_cast<CUserCabinet*>(next);
    if (!cabinet)
        return false;
    if (audioStopped)
    {
        // Nothing to hand over from: what was heard goes at once.
        if (m_userOld)
        {
            if (m_userRetired)
                return false;
            m_userRetired = m_userOld;
            m_userOld = nullptr;
        }
        if (m_userRetired)
            return false;
        m_userRetired = m_userCurrent;
        m_userCurrent = cabinet;
        m_fadeLeft = 0;
        m_fadeFrom = m_fadeTo = nullptr;
        m_cabinetSource = cabinetTarget();
        m_bankDrain = m_userDrain = 0;
        return true;
    }
    if (m_userOld || m_userRetired || m_fadeLeft > 0)
        return false;
    CUserCabinet* previous = m_userCurrent;
    m_userCurrent = cabinet;
    m_userDrain = 0;
    if (previous)
    {
        // Heard: it fades out first. Otherwise it goes at once.
        if (previous == m_cabinetSource)
            m_userOld = previous;
        else
            m_userRetired = previous;
    }
    return true;
}

CUserImpulse* CDravik::takeRetiredUserImpulse()
{
    CUserCabinet* retired = m_userRetired;
    m_userRetired = nullptr;
    return retired;
}

void CDravik::setUserImpulseOn(bool on)
{
    m_userOn = on;
}

bool CDravik::userCabinetHeard() const
{
    return (m_fadeLeft > 0 ? m_fadeTo : m_cabinetSource) != nullptr;
}

CUserCabinet* CDravik::cabinetTarget() const
{
    return m_userOn && m_userCurrent && m_userCurrent->length() > 0 ? m_userCurrent : nullptr;
}

void CDravik::settleCabinet()
{
    m_fadeLeft = 0;
    m_fadeFrom = m_fadeTo = nullptr;
    m_cabinetSource = cabinetTarget();
    if (m_userOld && !m_userRetired)
    {
        m_userRetired = m_userOld;
        m_userOld = nullptr;
    }
    m_bankDrain = m_userDrain = 0;
    if (m_userCurrent)
        m_userCurrent->reset();
    m_cabinetPlan = SCabinetPlan{};
}

void CDravik::beginCabinet(int32_t frames)
{
    SCabinetPlan& plan = m_cabinetPlan;
    plan = SCabinetPlan{};
    if (m_eCabSw != 0 || frames <= 0)
        return;
    if (m_fadeLeft == 0)
    {
        CUserCabinet* target = cabinetTarget();
        if (target != m_cabinetSource)
        {
            m_fadeFrom = m_cabinetSource;
            m_fadeTo = target;
            m_fadeLeft = m_fadeLength;
            // What is faded to takes no more silence.
            if (!target)
                m_bankDrain = 0;
            else if (target == m_userCurrent)
                m_userDrain = 0;
        }
    }
    plan.frames = frames;
    plan.steady = m_cabinetSource;
    bool fadeEnds = false;
    if (m_fadeLeft > 0)
    {
        plan.fade = std::min(frames, m_fadeLeft);
        plan.fadeAt = m_fadeLength - m_fadeLeft;
        plan.from = m_fadeFrom;
        plan.to = m_fadeTo;
        plan.steady = m_fadeTo;
        fadeEnds = plan.fade == m_fadeLeft;
    }
    if (m_bankDrain > 0)
    {
        plan.bankDrainEnd = std::min(frames, m_bankDrain);
    }
    else if (fadeEnds && !plan.from)
    {
        plan.bankDrainStart = plan.fade;
        plan.bankDrainEnd = std::min(frames, plan.fade + kBankDrainFrames);
    }
    if (m_userDrain > 0 && m_userCurrent)
    {
        plan.userDrain = m_userCurrent;
        plan.userDrainEnd = std::min(frames, m_userDrain);
    }
    else if (fadeEnds && plan.from && plan.from == m_userCurrent)
    {
        plan.userDrain = plan.from;
        plan.userDrainStart = plan.fade;
        plan.userDrainEnd = std::min(frames, plan.fade + plan.from->drainFrames());
    }
}

void CDravik::endCabinet()
{
    const SCabinetPlan& plan = m_cabinetPlan;
    if (plan.frames == 0)
        return;
    const int32_t bankDrained = plan.bankDrainEnd - plan.bankDrainStart;
    const int32_t userDrained = plan.userDrain ? plan.userDrainEnd - plan.userDrainStart : 0;
    if (m_bankDrain > 0)
        m_bankDrain -= bankDrained;
    if (m_userDrain > 0)
        m_userDrain -= userDrained;
    if (m_fadeLeft > 0)
    {
        m_fadeLeft -= plan.fade;
        if (m_fadeLeft == 0)
        {
            // Faded out: the bank's engine and a cabinet switched off take
            // silence; a replaced cabinet goes back to the shell.
            CUserCabinet* from = m_fadeFrom;
            m_cabinetSource = m_fadeTo;
            m_fadeFrom = m_fadeTo = nullptr;
            if (!from)
                m_bankDrain = kBankDrainFrames - bankDrained;
            else if (from == m_userCurrent)
                m_userDrain = from->drainFrames() - userDrained;
            else if (from == m_userOld)
            {
                m_userRetired = m_userOld;
                m_userOld = nullptr;
            }
        }
    }
    m_cabinetPlan = SCabinetPlan{};
}

bool CDravik::setQuality(uint32_t quality)
{
    m_uQuality = quality == kQualityExact ? kQualityExact : kQualityHigh;
    // Before the first frame after a prepare there is nothing to glide from.
    if (m_silentSincePrepare)
    {
        m_highMix = m_uQuality == kQualityHigh ? 1.0 : 0.0;
        m_warming = 0;
    }
    return true;
}

// The glide toward the chosen quality. Coming back from "Exact", the
// anti-aliased stages start again from silence and run unheard for a few
// milliseconds first, until their filters have settled on the signal, so
// that their start-up does not click through the glide.
void CDravik::advanceQuality()
{
    const double target = m_uQuality == kQualityHigh ? 1.0 : 0.0;
    if (m_highMix == target && m_warming == 0)
        return;
    if (m_highMix == 0.0 && target == 1.0)
    {
        if (m_warming == 0)
        {
            for (CAntiAliasedStage* stage : m_pAntiAliased)
                stage->reset();
            m_warming = m_warmingFrames;
        }
        if (--m_warming > 0)
            return;
    }
    m_warming = 0;
    m_highMix = target > m_highMix ? std::min(target, m_highMix + m_highStep) : std::max(target, m_highMix - m_highStep);
}

bool CDravik::processFrame(const float* in, float* out, int32_t numInputs, int32_t numOutputs)
{
    smoothControls();
    advanceQuality();
    m_silentSincePrepare = false;
#if !ZELVAR_ENGINE_DELAYS_BLOCKS
    // The frame's cabinet stage, the same for both channels.
    struct SCabinetFrame
    {
        CDravik& amp;
        explicit SCabinetFrame(CDravik& a) : amp(a) { amp.beginCabinet(1); }
        ~SCabinetFrame() { amp.endCabinet(); }
    } cabinetFrame(*this);
#endif
    const bool mono = m_fStereoMono != 0;
    const bool fromRight = m_fLeftRight != 0;

    m_fMeterValueINL = static_cast<float>(static_cast<double>(m_fTrim) * kMeterScale * static_cast<double>(in[0]));
    const float leftSource = mono && fromRight ? in[1] : in[0];

    if (numInputs == 2 && numOutputs == 2)
    {
        m_fMeterValueINR =
            static_cast<float>(static_cast<double>(m_fTrim) * kMeterScale * static_cast<double>(in[1]));
        const float rightSource = mono ? (fromRight ? in[1] : in[0]) : in[1];
        const double x[2] = {static_cast<double>(leftSource), static_cast<double>(rightSource)};
        double y[2];
        processStereo(x, y);
        out[0] = static_cast<float>(y[0]);
        out[1] = static_cast<float>(y[1]);
        m_fMeterValueOUTL = out[0];
        m_fMeterValueOUTR = out[1];
        return true;
    }

    out[0] = static_cast<float>(processChannel(0, static_cast<double>(leftSource)));
    m_fMeterValueOUTL = out[0];
    if (numInputs == 1 && numOutputs == 2)
        out[1] = out[0];
    return true;
}

bool CDravik::processFrameRun(const float* const* inputs, float* const* outputs, int32_t channels, int32_t frames)
{
#if !ZELVAR_ENGINE_DELAYS_BLOCKS
    const double highTarget = m_uQuality == kQualityHigh ? 1.0 : 0.0;
    for (int32_t done = 0; done < frames;)
    {
        const int32_t count = std::min(frames - done, kRunFrames);
        // Frame by frame while anything moves from one frame to the next: a
        // smoothed control, the glide between the qualities.
        if (!m_referenceChain && m_highMix == highTarget && m_warming == 0 && controlsAtRest())
        {
            m_silentSincePrepare = false;
            if (channels == 2)
            {
                processStereoRun(inputs, outputs, done, count);
            }
            else if (highRunning())
            {
                // The rest of the span at once: nothing moves within it.
                processMonoPipeline(inputs, outputs, done, frames - done);
                break;
            }
            else
            {
                processMonoRun(inputs, outputs, done, count);
            }
        }
        else
        {
            const float* in[2] = {inputs[0] + done, channels == 2 ? inputs[1] + done : nullptr};
            float* out[2] = {outputs[0] + done, channels == 2 ? outputs[1] + done : nullptr};
            CPlugIn::processFrameRun(in, out, channels, count);
        }
        done += count;
    }
    return true;
#else
    return CPlugIn::processFrameRun(inputs, outputs, channels, frames);
#endif
}


bool CDravik::processInterleavedBlock(const float* input, float* output, int32_t numChannels, int32_t numFrames)
{
    if (input && output && numChannels > 0 && numFrames > 0)
        for (int64_t i = 0; i < int64_t{numChannels} * numFrames; ++i)
            output[i] = input[i];
    return true;
}

bool CDravik::processBlock(float** inputs, float** outputs, int32_t numChannels, int32_t numFrames)
{
    if (!inputs || !outputs)
        return true;
    for (int32_t c = 0; c < numChannels; ++c)
        if (inputs[c] && outputs[c])
            for (int32_t i = 0; i < numFrames; ++i)
                outputs[c][i] = inputs[c][i];
    return true;
}
