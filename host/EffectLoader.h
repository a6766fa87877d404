#pragma once

// Loading an audio effect the way the project's tools do: the bundle a tool
// uses when none is named, and the module with one instance of its first
// audio effect, with a one-line reason when that fails.

#include "host/Module.h"
#include "host/PluginInstance.h"

#include <memory>
#include <string>

namespace zelvar::host {

// `built` (the bundle built beside the tool) when it exists, else
// ~/.vst3/Zelvar.vst3 when that exists, else `built`, so that the error
// names the bundle the tool was built with.
std::string defaultBundle(const std::string& built);

struct LoadedEffect
{
    std::unique_ptr<Module> module;
    std::unique_ptr<PluginInstance> instance;
};

// Loads the bundle unless `effect` holds it already, and creates a new
// instance of its first audio effect in place of any earlier one. False
// with `error` set when the bundle does not load, holds no audio effect or
// the instance cannot be created (an instance that failed is kept, not ok).
bool loadEffect(const std::string& bundle, LoadedEffect& effect, std::string& error);

} // namespace zelvar::host
