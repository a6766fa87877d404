// The host both state fuzzers drive: one started stereo instance of the
// library's effect, and the round of one input through both state entry
// points with the checks that must hold afterwards.
#pragma once

#include "host/Module.h"
#include "host/PluginInstance.h"
#include "host/ProcessBuffers.h"

#include "public.sdk/source/common/memorystream.h"
#include "pluginterfaces/vst/vstspeaker.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory();

struct StateFuzzHost
{
    StateFuzzHost() : module(&GetPluginFactory), instance(module), buffers(config())
    {
        using namespace Steinberg;
        using namespace Steinberg::Vst;
        if (!instance.ok() || instance.setBusArrangements(SpeakerArr::kStereo, SpeakerArr::kStereo) != kResultOk ||
            instance.setupProcessing(48000.0, 64) != kResultOk || instance.activate() != kResultOk)
            std::abort();
    }
    static zelvar::host::ProcessConfig config()
    {
        zelvar::host::ProcessConfig c;
        c.maxBlock = 64;
        return c;
    }

    // `data` into setState and setComponentState; then every parameter in
    // its range and a processed block finite, or a trap.
    void exercise(const uint8_t* data, size_t size)
    {
        using namespace Steinberg;
        {
            MemoryStream stream(const_cast<uint8_t*>(data), static_cast<TSize>(size));
            instance.component()->setState(&stream);
        }
        {
            MemoryStream stream(const_cast<uint8_t*>(data), static_cast<TSize>(size));
            instance.controller()->setComponentState(&stream);
        }
        for (const auto& p : instance.parameters())
        {
            const double v = instance.normalized(p.id);
            if (!(v >= 0.0 && v <= 1.0))
                __builtin_trap();
        }
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 64; ++i)
                buffers.input(c)[i] = (i % 7) * 0.1f - 0.3f;
        buffers.process(instance.processor(), 64);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 64; ++i)
                if (!std::isfinite(buffers.output(c)[i]))
                    __builtin_trap();
    }

    zelvar::host::Module module;
    zelvar::host::PluginInstance instance;
    zelvar::host::ProcessBuffers buffers;
};
