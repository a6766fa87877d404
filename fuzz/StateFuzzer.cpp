// Feeds arbitrary bytes to both state entry points of the processor (with
// the pass-through effect) and checks that nothing leaves its range and
// that processing afterwards stays finite.
#include "host/Module.h"
#include "host/PluginInstance.h"
#include "host/ProcessBuffers.h"

#include "public.sdk/source/common/memorystream.h"
#include "pluginterfaces/vst/vstspeaker.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory();

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace zelvar::host;

namespace {

struct Host
{
    Host() : module(&GetPluginFactory), instance(module), buffers(config())
    {
        if (!instance.ok() || instance.setBusArrangements(SpeakerArr::kStereo, SpeakerArr::kStereo) != kResultOk ||
            instance.setupProcessing(48000.0, 64) != kResultOk || instance.activate() != kResultOk)
            std::abort();
    }
    static ProcessConfig config()
    {
        ProcessConfig c;
        c.maxBlock = 64;
        return c;
    }
    Module module;
    PluginInstance instance;
    ProcessBuffers buffers;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Host* host = new Host();
    {
        MemoryStream stream(const_cast<uint8_t*>(data), static_cast<TSize>(size));
        host->instance.component()->setState(&stream);
    }
    {
        MemoryStream stream(const_cast<uint8_t*>(data), static_cast<TSize>(size));
        host->instance.controller()->setComponentState(&stream);
    }
    for (const auto& p : host->instance.parameters())
    {
        const double v = host->instance.normalized(p.id);
        if (!(v >= 0.0 && v <= 1.0))
            __builtin_trap();
    }
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            host->buffers.input(c)[i] = (i % 7) * 0.1f - 0.3f;
    host->buffers.process(host->instance.processor(), 64);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            if (!std::isfinite(host->buffers.output(c)[i]))
                __builtin_trap();
    return 0;
}
