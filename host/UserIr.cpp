/*
 * Sends the plug-in a message to load an impulse-response file, or to clear it for "none", and
 * collects the reply attributes it asks for. If the plug-in handles the message, "User IR" is
 * switched On or Off through chooseParameterValue, which also applies it. The file's name and
 * notes from the reply come back with that setting.
 */
#include "host/UserIr.h"

#include "plugin/UserIrMessage.h"

namespace zelvar::host {

using namespace Steinberg;
using namespace Sock2VST3;

std::optional<UserIrResult> loadUserIr(PluginInstance& instance, const std::string& path, std::string& error)
{
    const bool none = path == "none";
    std::vector<std::pair<std::string, std::string>> answers;
    const tresult result =
        none ? instance.notify(kUserIrClearMessage, {}, {kUserIrErrorAttribute}, answers)
             : instance.notify(kUserIrLoadMessage, {{kUserIrPathAttribute, path}},
                               {kUserIrErrorAttribute, kUserIrNameAttribute, kUserIrNotesAttribute}, answers);
    auto answer = [&](const char* key) {
        for (const auto& [k, v] : answers)
            if (k == key)
                return v;
        return std::string();
    };
    // Both codes mean the plug-in does not handle the message at all.
    if (result == kNoInterface || result == kNotImplemented)
    {
        error = "the plug-in takes no impulse responses";
        return std::nullopt;
    }
    if (result != kResultOk)
    {
        error = answer(kUserIrErrorAttribute);
        if (error.empty())
            error = "cannot load '" + path + "'";
        return std::nullopt;
    }
    auto setting = chooseParameterValue(instance, none ? "User IR=Off" : "User IR=On", error);
    if (!setting)
        return std::nullopt;
    return UserIrResult{*setting, answer(kUserIrNameAttribute), answer(kUserIrNotesAttribute)};
}

} // namespace zelvar::host
