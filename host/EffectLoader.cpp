/*
 * Chooses the bundle a tool loads when none is named, and fills a LoadedEffect from a bundle. The
 * module is created once and kept across calls. The instance is rebuilt on every call to
 * loadEffect.
 */
#include "host/EffectLoader.h"

#include <cstdlib>
#include <filesystem>

namespace zelvar::host {

namespace fs = std::filesystem;

std::string defaultBundle(const std::string& built)
{
    std::error_code ec;
    // The error_code overload turns errors such as a denied permission into "absent" instead of
    // throwing.
    if (!built.empty() && fs::exists(built, ec))
        return built;
    if (const char* home = std::getenv("HOME"))
    {
        const fs::path installed = fs::path(home) / ".vst3" / "Zelvar.vst3";
        if (fs::exists(installed, ec))
            return installed.string();
    }
    return built;
}

bool loadEffect(const std::string& bundle, LoadedEffect& effect, std::string& error)
{
    // A module kept from an earlier call is reused even if `bundle` now names another path. A
    // module that failed to load is not retried, and its null factory then makes the check below
    // report no audio effect class.
    if (!effect.module)
    {
        effect.module = std::make_unique<Module>(bundle);
        if (!effect.module->ok())
        {
            error = "cannot load the plug-in: " + effect.module->error();
            return false;
        }
    }
    if (!effect.module->firstClassOfCategory(Module::kAudioModuleClass))
    {
        error = "'" + bundle + "' holds no audio effect class";
        return false;
    }
    // Destroys the old instance before the new one is built, so two instances never exist at once.
    effect.instance.reset();
    effect.instance = std::make_unique<PluginInstance>(*effect.module);
    if (!effect.instance->ok())
    {
        error = "cannot create the plug-in in '" + bundle + "': " + effect.instance->error();
        return false;
    }
    return true;
}

} // namespace zelvar::host
