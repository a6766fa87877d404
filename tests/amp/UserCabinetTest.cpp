// The player's own cabinet in the amplifier: the chain's output through it
// is the pre-cabinet signal convolved with the impulse, from the input's
// own sample on; switching to it, away from it or to another one
// crossfades without a click; every form of the chain agrees bit for bit.
#include "amp/Dravik.h"
#include "amp/UserCabinet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

std::unique_ptr<CDravik> makeAmp(uint32_t quality = CDravik::kQualityExact)
{
    auto amp = std::make_unique<CDravik>();
    amp->postCreate();
    amp->setQuality(quality);
    amp->sampleRate = 48000;
    amp->prepareStream();
    return amp;
}

void set(CDravik& amp, const char* name, float plain)
{
    for (int32_t p = 0; p < amp.controls().count(); ++p)
        if (std::string(amp.controls().at(p)->name) == name)
        {
            amp.setControlPlain(p, plain);
            return;
        }
    ADD_FAILURE() << name;
}

// A cabinet-like impulse: a few decaying resonances, `length` taps.
std::vector<double> impulse(size_t length, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<double> h(length);
    for (size_t i = 0; i < length; ++i)
        h[i] = 0.02 * std::exp(-static_cast<double>(i) / (0.2 * static_cast<double>(length) + 8.0)) *
               (u(rng) + std::sin(0.05 * static_cast<double>(i)));
    return h;
}

// Installs `h` (one channel, both sides) while no audio runs, frees what the
// amplifier lets go, and switches "User IR" on.
void install(CDravik& amp, const std::vector<std::vector<double>>& channels)
{
    ASSERT_TRUE(amp.offerUserImpulse(amp.buildUserImpulse(channels), true));
    delete amp.takeRetiredUserImpulse();
    amp.setUserImpulseOn(true);
    amp.prepareStream();
}

std::vector<float> tone(size_t frames, size_t silentUntil = 0)
{
    std::vector<float> x(frames, 0.0f);
    for (size_t i = silentUntil; i < frames; ++i)
        x[i] = static_cast<float>(0.2 * std::sin(0.031 * static_cast<double>(i)) *
                                  std::exp(-0.0002 * static_cast<double>(i % 9000)));
    return x;
}

// Both channels' outputs of `frames` frames in runs of `run` frames (1: frame
// by frame through processFrame).
std::vector<std::pair<float, float>> play(CDravik& amp, const std::vector<float>& x, int32_t run,
                                          const std::function<void(CDravik&, size_t)>& at = {})
{
    std::vector<std::pair<float, float>> out(x.size());
    std::vector<float> left(static_cast<size_t>(run)), right(static_cast<size_t>(run)), l(left.size()),
        r(right.size());
    for (size_t done = 0; done < x.size();)
    {
        if (at)
            at(amp, done);
        const auto n = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(run), x.size() - done));
        for (int32_t i = 0; i < n; ++i)
        {
            left[static_cast<size_t>(i)] = x[done + static_cast<size_t>(i)];
            right[static_cast<size_t>(i)] = -0.5f * x[done + static_cast<size_t>(i)];
        }
        if (run == 1)
        {
            const float in[2] = {left[0], right[0]};
            float o[2];
            amp.processFrame(in, o, 2, 2);
            l[0] = o[0];
            r[0] = o[1];
        }
        else
        {
            const float* in[2] = {left.data(), right.data()};
            float* o[2] = {l.data(), r.data()};
            amp.processFrameRun(in, o, 2, n);
        }
        for (int32_t i = 0; i < n; ++i)
            out[done + static_cast<size_t>(i)] = {l[static_cast<size_t>(i)], r[static_cast<size_t>(i)]};
        done += static_cast<size_t>(n);
    }
    return out;
}

} // namespace

// The output through a player's cabinet is the chain's pre-cabinet signal
// (what "Cab Sw" ON gives, before "Volume") convolved with the impulse,
// within 1e-6 of full scale, from the input's own sample on: a 1-tap
// impulse gives the chain without a cabinet, scaled; long ones their
// convolution. Mono and stereo impulses, each side through its own.
TEST(UserCabinet, TheOutputIsThePreCabinetSignalConvolvedWithTheImpulse)
{
    struct Case
    {
        const char* name;
        std::vector<std::vector<double>> channels;
    };
    const std::vector<Case> cases = {
        {"unit impulse x 0.7", {{0.7}}},
        {"2048 taps, mono", {impulse(2048, 1)}},
        {"5000 taps, stereo", {impulse(5000, 2), impulse(5000, 3)}},
    };
    const std::vector<float> x = tone(12000, 3000);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto bare = makeAmp();
        set(*bare, "Cab Sw", 1.0f);
        set(*bare, "Volume", 1.0f);
        bare->prepareStream();
        auto through = makeAmp();
        set(*through, "Volume", 1.0f);
        install(*through, c.channels);
        auto quiet = makeAmp();
        set(*quiet, "Volume", 1.0f);
        install(*quiet, c.channels);
        const auto w = play(*bare, x, 64);
        const auto y = play(*through, x, 64);
        const auto silence = play(*quiet, std::vector<float>(x.size(), 0.0f), 64);
        double worst = 0.0;
        for (int side = 0; side < 2; ++side)
        {
            const std::vector<double>& h = c.channels[std::min<size_t>(static_cast<size_t>(side), c.channels.size() - 1)];
            for (size_t n = 0; n < x.size(); ++n)
            {
                double expected = 0.0;
                for (size_t k = 0; k < h.size() && k <= n; ++k)
                    expected += h[k] * static_cast<double>(side == 0 ? w[n - k].first : w[n - k].second);
                const double got = side == 0 ? y[n].first : y[n].second;
                worst = std::max(worst, std::fabs(got - expected));
                if (n < 3000)
                {
                    ASSERT_EQ(got, side == 0 ? silence[n].first : silence[n].second) << "heard before the input";
                }
            }
        }
        EXPECT_LE(worst, 1e-6);
        EXPECT_NE(y[3000].first, silence[3000].first) << "the input's own sample is heard";
    }
}

// Every form of the chain (frame by frame, the stereo runs, the mono runs
// and pipeline) agrees bit for bit with the player's cabinet loaded,
// through crossfades to it, away from it and to another one, in both
// qualities.
TEST(UserCabinet, EveryFormAgreesBitForBitThroughTheCrossfades)
{
    for (const uint32_t quality : {CDravik::kQualityExact, CDravik::kQualityHigh})
    {
        SCOPED_TRACE(quality == CDravik::kQualityHigh ? "High" : "Exact");
        const std::vector<float> x = tone(20000);
        // Events where every run length has a run start: 2368 = 37 x 64.
        std::vector<std::vector<std::pair<float, float>>> outputs;
        for (const int32_t run : {1, 64, 37})
        {
            auto amp = makeAmp(quality);
            CUserImpulse* waiting = nullptr;
            auto script = [&waiting](CDravik& a, size_t at) {
                if (at == 0)
                {
                    ASSERT_TRUE(a.offerUserImpulse(a.buildUserImpulse({impulse(3000, 4)}), true));
                    a.setUserImpulseOn(false);
                }
                if (at == 2368)
                    a.setUserImpulseOn(true);
                if (at == 3 * 2368)
                    waiting = a.buildUserImpulse({impulse(700, 5), impulse(700, 6)});
                // Offered until taken, as the shell does.
                if (waiting && a.offerUserImpulse(waiting, false))
                    waiting = nullptr;
                if (at == 6 * 2368)
                    a.setUserImpulseOn(false);
                delete a.takeRetiredUserImpulse();
            };
            outputs.push_back(play(*amp, x, run, script));
            EXPECT_EQ(waiting, nullptr);
            EXPECT_FALSE(amp->userCabinetHeard());
        }
        for (size_t n = 0; n < x.size(); ++n)
        {
            ASSERT_EQ(std::memcmp(&outputs[0][n], &outputs[1][n], sizeof outputs[0][n]), 0) << "frame " << n;
            ASSERT_EQ(std::memcmp(&outputs[0][n], &outputs[2][n], sizeof outputs[0][n]), 0) << "frame " << n;
        }
    }
}

// Switching to the player's cabinet and back, and to another one, while a
// tone plays crossfades over 20 ms: its largest step from one sample to
// the next is no larger than moving "Cab" every block makes.
TEST(UserCabinet, SwitchingCabinetsStepsNoMoreThanMovingCab)
{
    std::vector<float> x(48000);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<float>(0.25 * std::sin(2.0 * M_PI * 330.0 * static_cast<double>(i) / 48000.0));
    auto largestStep = [&](const std::vector<std::pair<float, float>>& y) {
        double largest = 0.0;
        for (size_t n = 4800; n < y.size(); ++n)
            largest = std::max({largest,
                                std::fabs(static_cast<double>(y[n].first) - static_cast<double>(y[n - 1].first)),
                                std::fabs(static_cast<double>(y[n].second) - static_cast<double>(y[n - 1].second))});
        return largest;
    };
    auto amp = makeAmp();
    for (int32_t p = 0; p < CDravik::kControlCount; ++p)
        amp->setControlPlain(p, static_cast<float>(amp->controls().at(p)->presetValues[3]));
    amp->prepareStream();
    // Three of the bank's recorded cabinets as the player's.
    std::vector<std::vector<double>> cabinets;
    amp->referenceImpulses(48000.0, cabinets);
    ASSERT_GE(cabinets.size(), 100u);
    ASSERT_TRUE(amp->offerUserImpulse(amp->buildUserImpulse({cabinets[9]}), true));
    amp->prepareStream();
    CUserImpulse* waiting = nullptr;
    const auto switched = play(*amp, x, 64, [&](CDravik& a, size_t at) {
        if (at % 4800 == 0)
            a.setUserImpulseOn((at / 4800) % 2 == 1);
        if (at % 9600 == 6400)
            waiting = a.buildUserImpulse({cabinets[(at / 9600) % 2 ? 40 : 71]});
        if (waiting && a.offerUserImpulse(waiting, false))
            waiting = nullptr;
        delete a.takeRetiredUserImpulse();
    });
    auto moved = makeAmp();
    for (int32_t p = 0; p < CDravik::kControlCount; ++p)
        moved->setControlPlain(p, static_cast<float>(moved->controls().at(p)->presetValues[3]));
    moved->prepareStream();
    const auto cab = play(*moved, x, 64, [&](CDravik& a, size_t at) {
        if (at % 4800 == 0)
            set(a, "Cab", static_cast<float>((at / 4800) % 12));
    });
    const double switchStep = largestStep(switched), cabStep = largestStep(cab);
    EXPECT_GT(cabStep, 0.0);
    EXPECT_LE(switchStep, 1.1 * cabStep) << "switching " << switchStep << ", moving Cab " << cabStep;
    delete waiting;
}
