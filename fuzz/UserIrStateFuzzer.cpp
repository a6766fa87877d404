// Feeds arbitrary bytes to both state entry points of the processor with an
// effect that takes a player's impulse response, so that the impulse block
// of the state (version 3 on) is read from garbage too: nothing may leave its
// range, crash or hang, and processing afterwards stays finite.
//
// With ZELVAR_FUZZ_SEED set to a path, writes a valid state holding an
// impulse there and exits: the seed the run script starts the corpus from.
#include "StateFuzzHost.h"
#include "TestWav.h"
#include "passthrough/PassThroughEffect.h"
#include "plugin/EffectFactory.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using namespace Steinberg;

namespace {

// The pass-through effect, taking impulses it only counts.
class ImpulseTakingEffect : public PassThroughEffect
{
public:
    ImpulseTakingEffect() { acceptsUserImpulse = true; }
    ~ImpulseTakingEffect() override
    {
        delete current;
        delete retired;
    }
    void referenceImpulses(double, std::vector<std::vector<double>>& impulses) override { impulses = {{1.0}}; }
    CUserImpulse* buildUserImpulse(const CUserImpulseChannels& channels) override
    {
        return new Impulse(channels.empty() ? 0 : static_cast<int32_t>(channels[0].size()));
    }
    bool offerUserImpulse(CUserImpulse* next, bool) override
    {
        if (retired)
            return false;
        retired = current;
        current = next;
        return true;
    }
    CUserImpulse* takeRetiredUserImpulse() override
    {
        CUserImpulse* r = retired;
        retired = nullptr;
        return r;
    }

private:
    struct Impulse : CUserImpulse
    {
        explicit Impulse(int32_t n) : taps(n) {}
        int32_t length() const override { return taps; }
        int32_t taps;
    };
    CUserImpulse* current = nullptr;
    CUserImpulse* retired = nullptr;
};

} // namespace

CPlugIn* createEffect()
{
    return new ImpulseTakingEffect();
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* seed = std::getenv("ZELVAR_FUZZ_SEED");
    if (!seed)
        return 0;
    StateFuzzHost host;
    std::vector<float> h(300);
    for (size_t i = 0; i < h.size(); ++i)
        h[i] = static_cast<float>(std::exp(-static_cast<double>(i) / 50.0) * std::sin(0.3 * static_cast<double>(i)));
    const std::vector<uint8_t> wav = testwav::floatWav({h, h}, 44100);
    std::vector<std::pair<std::string, std::string>> answers;
    std::vector<uint8_t> state;
    if (host.instance.notify("Zelvar.UserIr.Load", {{"data", std::string(wav.begin(), wav.end())}, {"name", "seed.wav"}},
                             {"error"}, answers) != kResultOk ||
        host.instance.getState(state) != kResultOk)
        std::exit(1);
    std::ofstream(seed, std::ios::binary).write(reinterpret_cast<const char*>(state.data()),
                                                static_cast<std::streamsize>(state.size()));
    std::exit(0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static StateFuzzHost* host = new StateFuzzHost();
    host->exercise(data, size);
    return 0;
}
