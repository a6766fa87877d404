#pragma once

// Loading a player's cabinet impulse response into a plug-in that takes
// one (Zelvar: plugin/UserIrMessage.h), as zelvar-render and zelvar-live do
// for --ir: the file goes to the plug-in in a message, and "User IR" is
// switched on (or off, for "none") through the returned change, which the
// caller hands to the processor in its next process call.

#include "host/PluginInstance.h"
#include "host/Settings.h"

#include <optional>
#include <string>

namespace zelvar::host {

struct UserIrResult
{
    ParameterSetting userIr; // "User IR" On, or Off for "none"
    std::string name;        // the loaded file's name
    std::string notes;       // what the loading did, one note per line
};

// `path` is a file, or "none" to unload. On failure `error` is one line.
std::optional<UserIrResult> loadUserIr(PluginInstance& instance, const std::string& path, std::string& error);

} // namespace zelvar::host
