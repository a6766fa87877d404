/*
 * Runs two instances, "hearing" and "clean", side by side on the same sine tone with the same
 * random parameter, program and state changes. Only the hearing one's input gets bursts of NaN,
 * infinities, huge values, denormals or a square wave. After each block both outputs must stay
 * within the bound. For a tenth of a second, starting one second after each burst other than a
 * square wave, the two outputs must agree within tolerance. After the first 8 blocks, allocations
 * and locks inside process are added up. The first failure ends the run, and the report names the
 * frame and the last burst.
 */
#include "HostileSession.h"

#include "AllocationCounter.h"
#include "TestWav.h"
#include "host/PluginInstance.h"
#include "host/ProcessBuffers.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/vstspeaker.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace zelvar::hostile {

namespace {

// Both buffers are sized for this, and random block lengths stay between 1 and it.
constexpr int32 kMaxBlock = 2048;
constexpr double kPi = 3.14159265358979323846;

// Order matters: Mixed draws from the first six by index, and kBurstKinds must equal the number of
// kinds for the random choice of kind.
enum class BurstKind
{
    NotANumber,
    PlusInfinity,
    MinusInfinity,
    Huge30,
    Huge38,
    Denormal,
    Mixed,       // any of the above, sample by sample
    SquareWave,  // full scale: loud, but a real signal
};
constexpr int kBurstKinds = 8;

const char* name(BurstKind kind)
{
    switch (kind)
    {
        case BurstKind::NotANumber: return "NaN";
        case BurstKind::PlusInfinity: return "+inf";
        case BurstKind::MinusInfinity: return "-inf";
        case BurstKind::Huge30: return "+-1e30";
        case BurstKind::Huge38: return "+-1e38";
        case BurstKind::Denormal: return "denormals";
        case BurstKind::Mixed: return "mixed garbage";
        case BurstKind::SquareWave: return "full-scale square";
    }
    return "?";
}

struct Burst
{
    int64_t start = 0;
    int64_t length = 0;
    BurstKind kind = BurstKind::NotANumber;
    // For example, a mask of 3 puts the burst on both channels.
    int32_t channelMask = 1; // bit c: channel c hears it
};

// i counts from the burst's start. The sign alternates on odd i, so huge and denormal bursts swing
// back and forth. The square wave has a period of 80 samples: 40 at +1, then 40 at -1.
float badSample(BurstKind kind, int64_t i, std::mt19937& rng)
{
    const float sign = (i & 1) ? -1.0f : 1.0f;
    switch (kind)
    {
        case BurstKind::NotANumber: return std::numeric_limits<float>::quiet_NaN();
        case BurstKind::PlusInfinity: return std::numeric_limits<float>::infinity();
        case BurstKind::MinusInfinity: return -std::numeric_limits<float>::infinity();
        case BurstKind::Huge30: return sign * 1e30f;
        case BurstKind::Huge38: return sign * 1e38f;
        case BurstKind::Denormal: return sign * 1e-40f;
        case BurstKind::Mixed:
            // Picks one of the first six kinds, never Mixed or SquareWave, so the recursion stops
            // after one level.
            return badSample(static_cast<BurstKind>(std::uniform_int_distribution<int>(0, 5)(rng)), i, rng);
        case BurstKind::SquareWave: return (i / 40) % 2 ? -1.0f : 1.0f;
    }
    return 0.0f;
}

// One instance with its buffers, set up as a host does.
struct Player
{
    std::unique_ptr<host::PluginInstance> instance;
    std::unique_ptr<host::ProcessBuffers> buffers;
};

// On any refusal this writes the reason and returns false, leaving a partly built player for the
// caller to discard.
bool start(const host::Module& module, const SessionConfig& config, Player& player, std::string& error)
{
    player.instance = std::make_unique<host::PluginInstance>(module);
    if (!player.instance->ok())
    {
        error = "no instance: " + player.instance->error();
        return false;
    }
    host::ProcessConfig io;
    io.inputChannels = config.inputChannels;
    io.outputChannels = config.outputChannels;
    io.maxBlock = kMaxBlock;
    io.sampleRate = config.sampleRate;
    io.processMode = kRealtime;
    player.buffers = std::make_unique<host::ProcessBuffers>(io);
    auto arrangement = [](int32_t channels) {
        // Any channel count other than 1 is set up as stereo.
        return channels == 1 ? SpeakerArr::kMono : SpeakerArr::kStereo;
    };
    if (player.instance->setBusArrangements(arrangement(config.inputChannels),
                                            arrangement(config.outputChannels)) != kResultOk)
    {
        error = "layout refused";
        return false;
    }
    if (player.instance->setupProcessing(config.sampleRate, kMaxBlock, kSample32, kRealtime) != kResultOk ||
        player.instance->activate() != kResultOk)
    {
        error = "set-up refused";
        return false;
    }
    // Every other session with a player's cabinet impulse loaded, for
    // "User IR" to switch to.
    if (config.seed % 2 == 1)
    {
        // 4000 taps of a sine decaying as exp(-i/600).
        std::vector<float> h(4000);
        for (size_t i = 0; i < h.size(); ++i)
            h[i] = static_cast<float>(std::exp(-static_cast<double>(i) / 600.0) * std::sin(0.2 * static_cast<double>(i)));
        const std::vector<uint8_t> wav = testwav::floatWav({h}, 44100);
        std::vector<std::pair<std::string, std::string>> answers;
        // Sends the WAV bytes and a file name as message attributes and asks for an "error"
        // attribute in answers; only the result code is checked.
        if (player.instance->notify("Zelvar.UserIr.Load",
                                    {{"data", std::string(wav.begin(), wav.end())}, {"name", "cab.wav"}}, {"error"},
                                    answers) != kResultOk)
        {
            error = "the impulse did not load";
            return false;
        }
    }
    return true;
}

} // namespace

std::string describe(const SessionConfig& config)
{
    std::ostringstream text;
    auto layout = [](int32_t channels) { return channels == 1 ? "mono" : "stereo"; };
    // A quality of exactly 0.0 prints as Exact; any other value prints as High.
    text << "seed " << config.seed << ", " << layout(config.inputChannels) << " in, " << layout(config.outputChannels)
         << " out, " << config.sampleRate << " Hz, " << (config.quality == 0.0 ? "Exact" : "High");
    return text.str();
}

SessionReport runSession(const host::Module& module, const SessionConfig& config)
{
    SessionReport report;
    // The report records whether allocations and locks are being counted at all, alongside the
    // totals.
    report.countsAllocations = alloccount::countsAllocations();
    report.countsLocks = alloccount::countsLocks();
    Player hearing, clean;
    // If either instance fails to start, the report carries only the failure.
    if (!start(module, config, hearing, report.failure) || !start(module, config, clean, report.failure))
        return report;

    // What the host may change at random: every writable parameter but
    // "Bypass" (a bypassed plug-in is a wire, with a bound of its own) and
    // "Quality" (each session holds one); the program list apart.
    std::vector<ParamID> changeable;
    // A cabinetSwitch of 0 means no "Cab Sw" parameter was found, in the check inside the change
    // loop.
    ParamID quality = 0, program = 0, cabinetSwitch = 0;
    int32 programs = 0;
    bool hasQuality = false, hasPrograms = false;
    // Read-only parameters are skipped and bypass is dropped. The program change is kept apart
    // with its step count, and Quality is set once. Everything else, "Cab Sw" included, may change
    // at random.
    for (const host::ParameterDescription& p : hearing.instance->parameters())
    {
        if (p.flags & ParameterInfo::kIsReadOnly)
            continue;
        if (p.flags & ParameterInfo::kIsProgramChange)
        {
            program = p.id;
            programs = p.stepCount;
            hasPrograms = true;
            continue;
        }
        if (p.flags & ParameterInfo::kIsBypass)
            continue;
        if (p.title == "Quality")
        {
            quality = p.id;
            hasQuality = true;
            continue;
        }
        if (p.title == "Cab Sw")
            cabinetSwitch = p.id;
        changeable.push_back(p.id);
    }
    if (changeable.empty())
    {
        report.failure = "no parameters to change";
        return report;
    }

    // Seeded from the config, so a session described by its seed plays again the same way.
    std::mt19937 rng(config.seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    auto chance = [&](double p) { return unit(rng) < p; };
    const double fs = config.sampleRate;
    // For example, 10 s at 48000 Hz gives 480000 frames.
    const int64_t total = static_cast<int64_t>(config.seconds * fs);
    const int64_t second = static_cast<int64_t>(fs);
    // The next burst comes 1.2 to 1.8 s after from.
    auto nextBurstAfter = [&](int64_t from) {
        return from + second + static_cast<int64_t>((0.2 + 0.6 * unit(rng)) * fs);
    };

    Burst burst;
    // A length of 0 means the burst is only scheduled; it gets its kind and length once it is
    // within one block of its start.
    burst.start = nextBurstAfter(0);
    burst.length = 0;
    // The window, a second after the last burst of garbage, where the two
    // must agree again.
    int64_t checkFrom = -1, checkTo = -1;
    BurstKind lastKind = BurstKind::NotANumber;
    int64_t done = 0;
    std::vector<ParamID> changed;

    while (done < total)
    {
        // exp(u·ln 2048) spreads block lengths log-uniformly from 1 to 2048 (u = 0.5 gives about
        // 45). The result is clamped, then cut to the frames that remain.
        const int32 frames = static_cast<int32>(std::min<int64_t>(
            total - done, std::clamp<int64_t>(std::llround(std::exp(unit(rng) * std::log(kMaxBlock))), 1, kMaxBlock)));

        // The block's parameter changes, the same for both.
        changed.clear();
        if (report.blocks == 0 && hasQuality)
            changed.push_back(quality);
        const int count = std::uniform_int_distribution<int>(0, 3)(rng);
        for (int i = 0; i < count; ++i)
        {
            const ParamID id = changeable[std::uniform_int_distribution<size_t>(0, changeable.size() - 1)(rng)];
            // A cabinet switched out keeps its history and plays it when it
            // is switched back in. Switched out while the two instances'
            // cabinets still hear a burst's trace, it would keep that trace
            // past the second; so "Cab Sw" waits while a burst and its
            // check are under way.
            if (id == cabinetSwitch && cabinetSwitch != 0 &&
                (done < checkTo || (burst.length > 0 && done + frames >= burst.start)))
                continue;
            double value = unit(rng);
            // 5% of values are 0 or 1, 1% are NaN, 1% are -3 or 7 outside the range, and the rest
            // are uniform in [0, 1).
            const double odd = unit(rng);
            if (odd < 0.05)
                value = odd < 0.025 ? 0.0 : 1.0;
            else if (odd < 0.06)
                value = std::numeric_limits<double>::quiet_NaN();
            else if (odd < 0.07)
                value = odd < 0.065 ? -3.0 : 7.0;
            const int32 offset = std::uniform_int_distribution<int32>(0, frames - 1)(rng);
            hearing.buffers->inputChanges().add(id, offset, value);
            clean.buffers->inputChanges().add(id, offset, value);
        }
        // Quality is queued at offset 0 of the first block, so each instance runs at the session's
        // quality from the start.
        if (report.blocks == 0 && hasQuality)
        {
            hearing.buffers->inputChanges().add(quality, 0, config.quality);
            clean.buffers->inputChanges().add(quality, 0, config.quality);
        }
        // With probability 0.004 per block, a program is picked as k/programs for k in
        // 0..programs. For example, programs = 4 gives 0, 0.25, 0.5, 0.75 or 1.
        if (hasPrograms && programs > 0 && chance(0.004))
        {
            const double value = std::uniform_int_distribution<int32>(0, programs)(rng) / static_cast<double>(programs);
            hearing.buffers->inputChanges().add(program, 0, value);
            clean.buffers->inputChanges().add(program, 0, value);
            ++report.programChanges;
        }

        // The input: the tone, with the burst in the hearing one's.
        for (int32 i = 0; i < frames; ++i)
        {
            const int64_t n = done + i;
            for (int32 c = 0; c < config.inputChannels; ++c)
            {
                // A 196 Hz sine at amplitude 0.25, with channel c shifted by c radians.
                const float x = static_cast<float>(0.25 * std::sin(2.0 * kPi * 196.0 * static_cast<double>(n) / fs +
                                                                   static_cast<double>(c)));
                clean.buffers->input(c)[i] = x;
                // A sample is replaced only inside the burst's span and on channels whose mask bit
                // is set.
                const bool bad = n >= burst.start && n < burst.start + burst.length && (burst.channelMask >> c & 1);
                hearing.buffers->input(c)[i] = bad ? badSample(burst.kind, n - burst.start, rng) : x;
            }
        }

        for (Player* player : {&hearing, &clean})
        {
            // A scope per player, so the counts cover only that one process call.
            alloccount::Scope scope;
            const tresult result = player->buffers->process(player->instance->processor(), frames);
            const alloccount::Counts counts = scope.counts();
            // The first blocks may meet lazily built host state.
            if (report.blocks >= 8)
            {
                report.allocations += counts.allocations;
                report.locks += counts.locks;
            }
            // The first failure is kept; later ones never overwrite it.
            if (result != kResultOk && report.failure.empty())
                report.failure = "process failed at frame " + std::to_string(done);
        }

        for (int32 c = 0; c < config.outputChannels; ++c)
        {
            const float* a = hearing.buffers->output(c);
            const float* b = clean.buffers->output(c);
            for (int32 i = 0; i < frames; ++i)
            {
                const int64_t n = done + i;
                for (const float y : {a[i], b[i]})
                {
                    const double magnitude = std::fabs(static_cast<double>(y));
                    // Written as !(m <= bound) so a NaN output fails too, since every comparison
                    // with NaN is false.
                    if (!(magnitude <= config.outputBound) && report.failure.empty())
                        report.failure = "output " + std::to_string(y) + " at frame " + std::to_string(n) +
                                         ", channel " + std::to_string(c) + " (last burst: " + name(lastKind) + ")";
                    // The peak is taken only from finite samples.
                    if (std::isfinite(magnitude))
                        report.peak = std::max(report.peak, magnitude);
                }
                // Inside the recovery window, any difference above tolerance is a failure, and the
                // largest difference is kept in any case.
                if (n >= checkFrom && n < checkTo)
                {
                    const double difference = std::fabs(static_cast<double>(a[i]) - static_cast<double>(b[i]));
                    report.worstRecovery = std::max(report.worstRecovery, difference);
                    if (difference > config.recoveryTolerance && report.failure.empty())
                        report.failure = "still " + std::to_string(difference) + " from the clean output at frame " +
                                         std::to_string(n) + ", a second after a burst of " + name(lastKind);
                }
            }
        }

        done += frames;
        ++report.blocks;
        report.frames = done;

        // The burst over: its check a second later, the next one after that.
        if (burst.length > 0 && done >= burst.start + burst.length)
        {
            const int64_t end = burst.start + burst.length;
            lastKind = burst.kind;
            ++report.bursts;
            // A square wave is a real signal: what follows it is the sound
            // (a gate's slow attack, say), not a fault to recover from.
            if (burst.kind != BurstKind::SquareWave)
            {
                // The window opens one second after the burst ends and lasts a tenth of a second:
                // 4800 frames at 48000 Hz.
                checkFrom = end + second;
                checkTo = checkFrom + second / 10;
            }
            // The next burst never starts before the last check window has closed.
            burst.start = std::max(nextBurstAfter(end), checkTo);
            burst.length = 0;
        }
        // Arms the burst once it could start within the next block, and moves its start up to done
        // if that point has already passed. 30% of bursts are one sample long; the rest last 2 to
        // 400. In stereo the mask picks left, right or both.
        if (burst.length == 0 && done + kMaxBlock >= burst.start)
        {
            burst.kind = static_cast<BurstKind>(std::uniform_int_distribution<int>(0, kBurstKinds - 1)(rng));
            burst.length = chance(0.3) ? 1 : std::uniform_int_distribution<int64_t>(2, 400)(rng);
            burst.channelMask = config.inputChannels == 1 ? 1 : std::uniform_int_distribution<int32_t>(1, 3)(rng);
            burst.start = std::max(burst.start, done);
        }

        // Now and then the host saves the project and loads it back, into
        // both, between two blocks.
        if (chance(0.002))
        {
            std::vector<uint8_t> state;
            // The hearing instance's state is loaded into both. Short-circuiting skips the
            // remaining steps after the first refusal, and the restore is counted either way.
            if (hearing.instance->getState(state) != kResultOk || hearing.instance->setState(state) != kResultOk ||
                clean.instance->setState(state) != kResultOk)
            {
                if (report.failure.empty())
                    report.failure = "state round trip failed at frame " + std::to_string(done);
            }
            ++report.stateRestores;
        }
        // Stops at the first failure instead of running to the end.
        if (!report.failure.empty())
            break;
    }

    // Both are deactivated here; the instances are released when the players go out of scope.
    for (Player* player : {&hearing, &clean})
        player->instance->deactivate();
    return report;
}

} // namespace zelvar::hostile
