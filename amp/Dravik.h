// The amplifier: a high-gain tube preamp and power stage into a miked
// cabinet. CDravik declares the controls, owns every signal-processing
// object (one per channel), redesigns what a control change touches and
// runs the chain frame by frame.
#pragma once

#include "framework/PlugIn.h"
#include "spectral/StreamingEngine.h"
#include "spectral/VectorPair.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

class CAntiAliasedStage;
class CUserCabinet;
class CDCBlocker;
class CTableShaper;
class CCabConvolver;
class CFFTFilter;
class CNoiseGate;

class CDravik : public CPlugIn
{
public:
    static constexpr int kChannels = 2;
    static constexpr int kTubeStages = 4;
    static constexpr int kControlCount = 54;
    static constexpr int kMeterCount = 4;
    static constexpr int kPresetBlockSize = 56;

    CDravik();
    ~CDravik() override;

    bool postCreate() override;
    bool prepareStream() override;
    bool onControlChange(uint32_t controlId) override;
    bool processFrame(const float* input, float* output, int32_t numInputs, int32_t numOutputs) override;
    bool processInterleavedBlock(const float* input, float* output, int32_t numChannels, int32_t numFrames) override;
    bool processBlock(float** inputs, float** outputs, int32_t numChannels, int32_t numFrames) override;
    // Frame by frame, or with every control at rest, each stage in turn
    // over up to kRunFrames frames (both channels side by side, or the
    // left chain alone on a mono bus): the same operations on every object
    // in the same order, so the same output.
    bool processFrameRun(const float* const* inputs, float* const* outputs, int32_t channels,
                         int32_t frames) override;
    bool buildControlTable() override;
    // "Quality": 0 "Exact" runs the chain as specified; 1 "High" runs the
    // tube and power-amp stages anti-aliased (CAntiAliasedStage). A change
    // glides over 10 ms, both forms running side by side meanwhile.
    bool setQuality(uint32_t quality) override;

    static constexpr uint32_t kQualityExact = 0;
    static constexpr uint32_t kQualityHigh = 1;
    uint32_t quality() const { return m_uQuality; }

    // The bank index (0..583) of the selected cabinet and microphone set-up.
    int32_t cabinetIndex() const;

    // A player's own cabinet in the bank's place (UserImpulse.h): built as
    // a CUserCabinet, streamed at zero latency, crossfaded over 20 ms
    // whenever what is heard changes (a new impulse, "User IR" on or off).
    // The measuring builds take none.
    void referenceImpulses(double rateHz, std::vector<std::vector<double>>& impulses) override;
    CUserImpulse* buildUserImpulse(const CUserImpulseChannels& channels) override;
    bool offerUserImpulse(CUserImpulse* next, bool audioStopped) override;
    CUserImpulse* takeRetiredUserImpulse() override;
    void setUserImpulseOn(bool on) override;
    // Whether the player's cabinet is heard now (or being faded to).
    bool userCabinetHeard() const;

    // On block-delayed engines (the measuring builds) the chain defers the
    // work behind the first filter to the end of each run of frames (see
    // DravikDeferred.cpp). Pushes the frames still pending through every
    // stage, leaving each object as frame-by-frame processing would have;
    // for inspecting the objects between frames. With the product's
    // zero-latency engines nothing is ever pending.
    void flushChain();
    // Diagnostics: true runs each channel through its whole chain on its
    // own, frame by frame, every object through its own processing: the
    // reference the fast forms are held to (the product's stereo chain,
    // the deferred runs of the block-delayed builds).
    void setReferenceChain(bool on) { m_referenceChain = on; }

    // ---- control variables (named as their controls' variables) ----
    float m_fGain = 0.0f;
    float m_fPush1 = 0.0f;
    float m_fPush2 = 0.0f;
    float m_fPush3 = 0.0f;
    float m_fPush4 = 0.0f;
    float m_fPush5 = 0.0f;
    float m_fPush6 = 0.0f;
    float m_fPush7 = 0.0f;
    float m_fPush8 = 0.0f;
    int32_t m_nTubes = 0;
    float m_fFiltGain = 0.0f;
    float m_fLPFsCut = 0.0f;
    float m_fVolume = 0.0f;
    float m_fTSFreq = 0.0f;
    float m_fQ = 0.0f;
    float m_fTilt = 0.0f;
    float m_fMHPFreq = 0.0f;
    float m_fMHPQ = 0.0f;
    uint32_t m_eByPass45 = 0;
    float m_fPreCutoff = 0.0f;
    int32_t m_nLeftCab = 0;
    int32_t m_nRightCab = 0;
    float m_fBass = 0.0f;
    float m_fTreble = 0.0f;
    float m_fTrim = 0.0f;
    uint32_t m_nCab = 0;
    float m_fVolLR = 0.0f; // "Width"
    float m_fVolFB = 0.0f; // "Vol Lo"
    float m_fVolCF = 0.0f; // "Vol Hi"
    int32_t m_nBass = 0;
    int32_t m_nTreble = 0;
    int32_t m_nMids = 0;
    float m_fMids = 0.0f;
    float m_fSlopeShift = 0.0f;
    float m_fCabVolL = 0.0f;
    float m_fCabVolR = 0.0f;
    uint32_t m_fTSModel = 0;
    uint32_t m_fGuitarType = 0;
    uint32_t m_eCabSw = 0;
    float m_fOverdrive = 0.0f;
    uint32_t m_fStereoMono = 0;
    uint32_t m_fLeftRight = 0;
    uint32_t m_eTSM2 = 0;
    uint32_t m_fGSModel = 0;
    uint32_t m_uMicrophone = 0;
    uint32_t m_uMicDistance = 0;
    uint32_t m_uMicPosition = 0;
    uint32_t m_uVintMod = 0;
    float m_fAttackMsec = 0.0f;
    float m_fReleaseMsec = 0.0f;
    float m_fNG2Threshold = 0.0f;
    float m_fPAPush = 0.0f;
    uint32_t m_uMicEnvironment = 0;
    uint32_t m_uSession = 0;

    // ---- meters ----
    float m_fMeterValueINL = 0.0f;
    float m_fMeterValueOUTL = 0.0f;
    float m_fMeterValueINR = 0.0f;
    float m_fMeterValueOUTR = 0.0f;

    // ---- derived ----
    float m_fPAPushRoot = 1.0f;

    // ---- signal-processing objects, [channel] ----
    CDCBlocker* m_pDCBlocker[kChannels] = {};
    CTableShaper* m_pTubeStage[kTubeStages][kChannels] = {};
    CTableShaper* m_pPowerAmp[kChannels] = {};
    CCabConvolver* m_pCabinet[kChannels] = {};
    CFFTFilter* m_pToneStack[kChannels] = {};
    CFFTFilter* m_pGainNetwork[kChannels] = {};
    CFFTFilter* m_pStageFilterA[kChannels] = {};
    CFFTFilter* m_pStageFilterB[kChannels] = {};
    CFFTFilter* m_pCoupling1[kChannels] = {};
    CFFTFilter* m_pCoupling2[kChannels] = {};
    CNoiseGate* m_pNoiseGate[kChannels] = {};
    // The anti-aliased forms of the four tube stages, then the power amp,
    // both channels each, for "High".
    CAntiAliasedStage* m_pAntiAliased[kTubeStages + 1] = {};

private:
    // Steps shared by postCreate and prepareStream; with `flatWindows` the
    // cabinets' decay windows are set flat too (once, at creation).
    void configure(bool flatWindows);
    void setGateCoefficients();

    // ---- the cabinet stage: the bank's cabinet or the player's ----
    // What should be heard: the player's cabinet when "User IR" is on and
    // one is loaded, otherwise the bank's (null).
    CUserCabinet* cabinetTarget() const;
    // Ends any hand-over at once (a prepare: no audio runs).
    void settleCabinet();
    CUserCabinet* m_userCurrent = nullptr; // the latest offered; may be empty
    CUserCabinet* m_userOld = nullptr;     // replaced while heard: fading out
    CUserCabinet* m_userRetired = nullptr; // for the shell to free
    bool m_userOn = false;
    CUserCabinet* m_cabinetSource = nullptr; // heard when no fade runs (null: the bank's)
    CUserCabinet* m_fadeFrom = nullptr;
    CUserCabinet* m_fadeTo = nullptr;
    int32_t m_fadeLength = 960;
    int32_t m_fadeLeft = 0;
    // Frames of silence still to go through an engine that stopped being
    // heard, so that it holds nothing of the past when it is heard again.
    int32_t m_bankDrain = 0;
    int32_t m_userDrain = 0; // of m_userCurrent
    // One run (or frame) of the cabinet stage, the same for every channel:
    // frames [0, fade) crossfade from `from` to `to`, frame i at the gain
    // (fadeAt + i + 1) / m_fadeLength of `to`; frames [fade, frames) hear
    // `steady`; drained engines take silence over their frames.
    struct SCabinetPlan
    {
        int32_t frames = 0;
        int32_t fade = 0;
        int32_t fadeAt = 0;
        CUserCabinet* from = nullptr;
        CUserCabinet* to = nullptr;
        CUserCabinet* steady = nullptr;
        int32_t bankDrainStart = 0, bankDrainEnd = 0;
        CUserCabinet* userDrain = nullptr;
        int32_t userDrainStart = 0, userDrainEnd = 0;
        // Nothing but the bank's cabinet, as before any player's cabinet.
        bool bankOnly() const
        {
            return fade == 0 && steady == nullptr && bankDrainEnd == bankDrainStart && userDrain == nullptr;
        }
    };
    SCabinetPlan m_cabinetPlan;
    // Plans the next `frames` frames (nothing while "Cab Sw" is on), and
    // commits them once every channel went through them.
    void beginCabinet(int32_t frames);
    void endCabinet();
    void deleteObjects();

    // The chain (DravikChain.cpp): its input steps up to the first filter,
    // one channel through all of it, both channels of a frame.
    double chainInput(int channel, double x);
    double chainDrive(double x) const; // the part before the gate
    // The meters' scale of the input.
    static constexpr double kMeterScale = 1.4;
    // The chain's output before "Volume" and "Cab Vol" stays within this
    // (+30 dBFS; a full-scale square wave with the controls at their
    // extremes reaches about +11 dBFS there), and a value that is not a
    // number is silence: the output is always finite and at most
    // 32 x "Volume" x "Cab Vol".
    static constexpr double kOutputCeiling = 32.0;
    static double boundedOutput(double y)
    {
        if (__builtin_expect(std::fabs(y) <= kOutputCeiling, 1))
            return y;
        return std::isnan(y) ? 0.0 : std::copysign(kOutputCeiling, y);
    }
    // At or below this "NG2 Threshold" the gate is out of the chain.
    static constexpr float kGateBypassDb = -65.0f;
    // With `alone`, the frame has this one channel (a mono bus): the
    // anti-aliased stages need not keep the other channel's lanes.
    double runChain(int channel, double x, bool alone = false);
    void processStereo(const double* x, double* y);
    // One channel's frame, by whichever form the build runs.
    double processChannel(int channel, double x);
    bool m_referenceChain = false;

    // Tube stage 0..3 or the power amp (4) at the current quality, for both
    // channels or for one.
    template <bool Fused>
    DoublePair stageBoth(int32_t stage, DoublePair v);
    DoublePair glideBoth(int32_t stage, DoublePair v, DoublePair high);
    // The same over a run of frames while the quality is at rest.
    template <bool Fused>
    void stageRun(int32_t stage, DoublePair* run, int32_t frames);
    double stageChannel(int32_t stage, int channel, double v, bool alone = false);
    CTableShaper* stageShaper(int32_t stage, int channel) const;
    // Moves the glide between "Exact" and "High" on by one frame.
    void advanceQuality();
    uint32_t m_uQuality = kQualityHigh;
    double m_highMix = 1.0;  // 0 "Exact" .. 1 "High"
    double m_highStep = 1.0; // per frame: 10 ms of glide
    int32_t m_warming = 0;   // frames the stages still run unheard before the glide to "High"
    int32_t m_warmingFrames = 240; // 5 ms
    // The anti-aliased stages run: heard, or warming up unheard.
    bool highRunning() const { return m_highMix != 0.0 || m_warming != 0; }
    bool m_silentSincePrepare = true;

#if ZELVAR_ENGINE_DELAYS_BLOCKS
public:
    // The longest run of frames the chain defers: the cabinet's block.
    static constexpr int32_t kMaxRun = 32;

private:
    // The values the deferred stages read, as they stood for every pending
    // frame of a channel.
    struct SChainSettings
    {
        float push2 = 0.0f;
        float push3 = 0.0f;
        float push4 = 0.0f;
        float paPush = 0.0f;
        float paPushRoot = 1.0f;
        uint32_t vintMod = 0;

        // Equal as bits (a NaN setting equals itself, so it computes the
        // same), compared field by field in registers.
        bool sameAs(const SChainSettings& other) const
        {
            return bits(push2) == bits(other.push2) && bits(push3) == bits(other.push3) &&
                   bits(push4) == bits(other.push4) && bits(paPush) == bits(other.paPush) &&
                   bits(paPushRoot) == bits(other.paPushRoot) && vintMod == other.vintMod;
        }
        static uint32_t bits(float value)
        {
            uint32_t b;
            std::memcpy(&b, &value, sizeof b);
            return b;
        }
    };

    void flushChannel(int channel);
    SChainSettings currentChainSettings() const;
    int32_t framesToNextBlockEnd(int channel) const;

    // Deferred frames, per channel: the inputs of the first filter, the
    // settings they were made with and how many frames the run may hold.
    double m_pending[kChannels][kMaxRun] = {};
    int32_t m_pendingCount[kChannels] = {};
    int32_t m_runLimit[kChannels] = {};
    SChainSettings m_pendingSettings[kChannels];
    double m_runA[kMaxRun] = {};
    double m_runB[kMaxRun] = {};
#else
public:
    static constexpr int32_t kRunFrames = 64;

private:
    // Both channels stage by stage, the filters' steps inlined, built for
    // each instruction set (vectors of W doubles in the filters' sums,
    // fused multiply-adds where there is FMA): one frame from x to y, or a
    // run of frames in m_run, each stage over all of them before the next.
    template <int W, bool Fused, typename Each, typename Filter, typename Shape, typename Cabinet>
    void stereoStages(Each&& each, Filter&& filter, Shape&& shape, Cabinet&& cabinet);
    template <int W, bool Fused>
    void stereoChain(const double* x, double* y);
    template <int W, bool Fused>
    void stereoRun(int32_t frames);
    void stereoChainWidest(const double* x, double* y);
    void stereoChainWide(const double* x, double* y);
    void stereoChainPortable(const double* x, double* y);
    void stereoRunWidest(int32_t frames);
    void stereoRunWide(int32_t frames);
    void stereoRunPortable(int32_t frames);
    // A run of stereo frames at rest (see processFrameRun).
    void processStereoRun(const float* const* inputs, float* const* outputs, int32_t offset, int32_t frames);
    DoublePair m_run[kRunFrames] = {};
    // The same for the left chain alone, on a mono bus: each stage over the
    // run of samples in m_monoRun before the next.
    template <int W, bool Fused>
    void monoRun(int32_t frames);
    void monoRunWidest(int32_t frames);
    void monoRunWide(int32_t frames);
    void monoRunPortable(int32_t frames);
    void processMonoRun(const float* const* inputs, float* const* outputs, int32_t offset, int32_t frames);
    double m_monoRun[kRunFrames] = {};
    // With the anti-aliased stages heard ("High"), a mono span of frames
    // in runs, the stages in pairs side by side: a stage's run beside the
    // next stage's previous run (see DravikChain.cpp).
    template <int W, bool Fused>
    void monoPipeline(const float* in, float* out, int32_t frames);
    void monoPipelineWidest(const float* in, float* out, int32_t frames);
    void monoPipelineWide(const float* in, float* out, int32_t frames);
    void monoPipelinePortable(const float* in, float* out, int32_t frames);
    void processMonoPipeline(const float* const* inputs, float* const* outputs, int32_t offset, int32_t frames);
    double m_pipeline[3][kRunFrames] = {};
    // The planned cabinet stage on one channel's samples v[0], v[stride],
    // ... (the plan's frames of them), in place.
    template <int W, bool Fused>
    void cabinetRun(int c, double* v, int32_t stride);
    void cabinetRunWidest(int c, double* v, int32_t stride);
    void cabinetRunWide(int c, double* v, int32_t stride);
    void cabinetRunPortable(int c, double* v, int32_t stride);
    // The same at the widest vectors this processor and build allow.
    void cabinetRunDispatch(int c, double* v, int32_t stride);
    double m_cabinetFrom[kRunFrames] = {};
    double m_cabinetTo[kRunFrames] = {};
#endif

    // The 16 preset blocks the table builder allocates (never read).
    double* presetBlocks[kPresetSlots] = {};
};
