// The library's VST 2 entry point: the same single class as the VST 3
// factory offers, presented to a VST 2 host by our wrapper.
#include "plugin/Processor.h"
#include "vst2/Vst2Abi.h"
#include "vst2/Vst2Wrapper.h"

#include "pluginterfaces/base/fplatform.h"
#include "pluginterfaces/base/ipluginbase.h"

extern "C" Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory();

namespace {
// The four-character VST 2 unique ID hosts store in their projects.
constexpr int32_t kVst2UniqueId = vst2::fourCharCode('Z', 'l', 'v', 'r');
} // namespace

extern "C" SMTG_EXPORT_SYMBOL vst2::AEffect* VSTPluginMain(vst2::HostCallback hostCallback)
{
    if (!hostCallback)
        return nullptr;
    // A host that cannot tell its VST version is not one we can serve.
    if (hostCallback(nullptr, vst2::audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    Steinberg::IPluginFactory* factory = GetPluginFactory();
    if (!factory)
        return nullptr;
    Steinberg::TUID classId;
    Sock2VST3::Processor::cid.toTUID(classId);
    vst2::AEffect* effect = Steinberg::Vst::Vst2Wrapper::create(factory, classId, kVst2UniqueId, hostCallback);
    factory->release();
    return effect;
}
