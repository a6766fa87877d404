#pragma once

// Choosing a plug-in's preset or a parameter value the way a user types it:
// a preset by name or number, a parameter as TITLE=VALUE with VALUE in the
// plug-in's own display text. The choice is set on the edit controller at
// once; the caller hands the returned change to the processor in its next
// process call, as a host does. On failure `error` says what was wrong and
// lists the closest names.

#include "host/PluginInstance.h"

#include <optional>
#include <string>
#include <vector>

namespace zelvar::host {

struct ParameterSetting
{
    Steinberg::Vst::ParamID id = 0;
    Steinberg::Vst::ParamValue normalized = 0.0;
};

// The names of the first program list; empty when there is none.
std::vector<std::string> presetNames(const PluginInstance& instance);

// By exact name, then ignoring case, or by index when the text is a number.
std::optional<ParameterSetting> choosePreset(PluginInstance& instance, const std::string& nameOrIndex,
                                             std::string& error);
// The program-change parameter's value for preset `index`; nullopt when the
// plug-in has no presets or no such preset.
std::optional<ParameterSetting> presetSetting(const PluginInstance& instance, int index);

// TITLE=VALUE; the title matched exactly, then ignoring case.
std::optional<ParameterSetting> chooseParameterValue(PluginInstance& instance, const std::string& assignment,
                                                     std::string& error);

} // namespace zelvar::host
