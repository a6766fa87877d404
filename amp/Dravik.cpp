#include "amp/Dravik.h"

#include "amp/DCBlocker.h"
#include "amp/NoiseGate.h"
#include "amp/TableShaper.h"
#include "spectral/CabConvolver.h"
#include "spectral/FFTFilter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE__) || defined(_M_X64) || defined(__x86_64__)
#include <xmmintrin.h>
#define ZELVAR_HAS_MXCSR 1
#endif

namespace {

// Spectral filter sizes: 2048-point designs streamed in 64-sample blocks;
// the cabinet convolves 1024-sample responses in 32-sample blocks.
constexpr int32_t kFilterSize = 2048;
constexpr int32_t kFilterBlock = 64;
constexpr int32_t kCabinetSize = 1024;
constexpr int32_t kCabinetBlock = 32;

constexpr uint32_t kStageTypeA = 3;
constexpr uint32_t kStageTypeB = 8;
constexpr uint32_t kCouplingType = 1;

constexpr double kMeterScale = 1.4;
constexpr float kCornerHz = 5.0f;

// Denormal arithmetic is orders of magnitude slower on x86; decaying filter
// tails would otherwise hit it after every note.
void flushDenormalsOnThisThread()
{
#ifdef ZELVAR_HAS_MXCSR
    _mm_setcsr(_mm_getcsr() | 0x8040);
#endif
}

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
        buildControlTable();
    }
    catch (...)
    {
        deleteObjects();
        throw;
    }
    effectName = "Quorvel";
    outputOnly = false;
    wantsAllMidi = false;
    hasEditor = true;
}

CDravik::~CDravik()
{
    deleteObjects();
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
    for (int c = 0; c < kChannels; ++c)
        m_pNoiseGate[c]->setCoefficients(m_fAttackMsec, m_fReleaseMsec, fs, m_fNG2Threshold);

    m_fMeterValueINL = m_fMeterValueOUTL = m_fMeterValueINR = m_fMeterValueOUTR = 0.0f;
}

bool CDravik::postCreate()
{
    flushDenormalsOnThisThread();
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
            break;
        case 109: redesignGain(); break;
        case 117: m_fPAPushRoot = std::sqrt(m_fPAPush); break;
        default: break;
    }
    return true;
}

bool CDravik::processFrame(const float* in, float* out, int32_t numInputs, int32_t numOutputs)
{
    smoothControls();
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
