/*
 * Turns text a user typed into a preset or parameter choice on a PluginInstance. Names and titles
 * are matched exactly first, then ignoring case, and a preset may also be chosen by its index. A
 * preset becomes a value of the plug-in's program-change parameter, spread evenly over 0..1 by its
 * index in the first program list. Each successful choice is applied at once with setNormalized
 * and is also returned as a ParameterSetting. Each failure fills error, and an unknown name comes
 * with up to three close candidates from closestNames.
 */
#include "host/Settings.h"

#include <algorithm>
#include <cctype>

namespace zelvar::host {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Levenshtein distance kept in one rolling row, comparing bytes without regard to case. row[j]
// holds the distance from the first i characters of a to the first j of b, and diagonal keeps the
// previous row's row[j-1]. For example, "drve" against "Drive" gives 1, one insertion.
size_t editDistance(const std::string& a, const std::string& b)
{
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
    {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j)
        {
            const size_t above = row[j];
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                              std::tolower(static_cast<unsigned char>(b[j - 1]));
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

bool containsIgnoringCase(const std::string& text, const std::string& part)
{
    auto lower = [](std::string v) {
        for (auto& c : v)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return v;
    };
    return !part.empty() && lower(text).find(lower(part)) != std::string::npos;
}

// Names that contain what was typed come first (a user often types the
// start of a long name), then the rest by edit distance.
std::string closestNames(const std::string& wanted, const std::vector<std::string>& names)
{
    std::vector<std::pair<size_t, std::string>> ranked;
    for (const auto& name : names)
        ranked.emplace_back(editDistance(wanted, name) + (containsIgnoringCase(name, wanted) ? 0 : 1000), name);
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    std::string list;
    for (size_t i = 0; i < ranked.size() && i < 3; ++i)
        list += (i ? ", \"" : "\"") + ranked[i].second + "\"";
    return list.empty() ? "(none)" : list;
}

bool equalIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool parseIndex(const std::string& text, int& index)
{
    // At most nine digits keeps stoi inside int range, since 999999999 fits. Signs, spaces and
    // empty text are not indices.
    if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), ::isdigit))
        return false;
    index = std::stoi(text);
    return true;
}

std::optional<ParameterDescription> programChangeParameter(const PluginInstance& instance)
{
    for (const auto& p : instance.parameters())
        if (p.flags & ParameterInfo::kIsProgramChange)
            return p;
    return std::nullopt;
}

} // namespace

std::vector<std::string> presetNames(const PluginInstance& instance)
{
    if (instance.programListCount() < 1)
        return {};
    return instance.programNames(0);
}

std::optional<ParameterSetting> presetSetting(const PluginInstance& instance, int index)
{
    const auto names = presetNames(instance);
    const auto programChange = programChangeParameter(instance);
    if (names.empty() || !programChange || index < 0 || index >= static_cast<int>(names.size()))
        return std::nullopt;
    // The index is spread evenly over 0..1: with 5 presets, index 2 gives 2/4 = 0.5. A single
    // preset gives 0.0, which avoids dividing by zero.
    const double value = names.size() > 1 ? static_cast<double>(index) / static_cast<double>(names.size() - 1) : 0.0;
    return ParameterSetting{programChange->id, value};
}

std::optional<ParameterSetting> choosePreset(PluginInstance& instance, const std::string& nameOrIndex,
                                             std::string& error)
{
    const std::vector<std::string> names = presetNames(instance);
    if (names.empty() || !programChangeParameter(instance))
    {
        error = "the plug-in offers no presets";
        return std::nullopt;
    }

    int index = -1;
    // Digit-only text is always an index and is never searched among the names. A name that
    // matches nothing leaves index at -1, which presetSetting rejects, as it does an index past
    // the end.
    if (!parseIndex(nameOrIndex, index))
    {
        // The index < 0 condition stops each loop at its first match, and the case-insensitive
        // pass runs only when no exact name matched.
        for (size_t i = 0; i < names.size() && index < 0; ++i)
            if (names[i] == nameOrIndex)
                index = static_cast<int>(i);
        for (size_t i = 0; i < names.size() && index < 0; ++i)
            if (equalIgnoringCase(names[i], nameOrIndex))
                index = static_cast<int>(i);
    }
    const auto setting = presetSetting(instance, index);
    if (!setting)
    {
        error = "unknown preset \"" + nameOrIndex + "\"; closest: " + closestNames(nameOrIndex, names) +
                " (--list-presets lists them)";
        return std::nullopt;
    }
    if (instance.setNormalized(setting->id, setting->normalized) != kResultOk)
    {
        error = "the plug-in refused preset \"" + names[static_cast<size_t>(index)] + "\"";
        return std::nullopt;
    }
    return setting;
}

std::optional<ParameterSetting> chooseParameterValue(PluginInstance& instance, const std::string& assignment,
                                                     std::string& error)
{
    const size_t eq = assignment.find('=');
    // eq == 0 rejects an empty title. The split is at the first '=', so the value text may itself
    // contain '=' or be empty.
    if (eq == std::string::npos || eq == 0)
    {
        error = "--set needs TITLE=VALUE, got \"" + assignment + "\"";
        return std::nullopt;
    }
    const std::string title = assignment.substr(0, eq);
    const std::string text = assignment.substr(eq + 1);

    const auto parameters = instance.parameters();
    std::optional<ParameterDescription> found;
    // Within each pass a later parameter with the same title replaces an earlier one. The
    // case-insensitive pass runs only if no exact title matched.
    for (const auto& p : parameters)
        if (p.title == title)
            found = p;
    if (!found)
        for (const auto& p : parameters)
            if (equalIgnoringCase(p.title, title))
                found = p;
    if (!found)
    {
        std::vector<std::string> titles;
        for (const auto& p : parameters)
            titles.push_back(p.title);
        error = "unknown parameter \"" + title + "\"; closest: " + closestNames(title, titles) +
                " (--list-params lists them)";
        return std::nullopt;
    }
    if (found->flags & ParameterInfo::kIsReadOnly)
    {
        error = "parameter \"" + found->title + "\" is read-only";
        return std::nullopt;
    }
    // The value is given in the plug-in's display text and converted by the plug-in itself.
    const std::optional<double> value = instance.stringToValue(found->id, text);
    if (!value)
    {
        std::string hint;
        if (found->flags & ParameterInfo::kIsList)
        {
            // For a list parameter every step is shown: stepCount 2 lists the texts for 0, 0.5 and
            // 1. A step the plug-in cannot turn into text appears as "?".
            for (int32 i = 0; i <= found->stepCount; ++i)
                hint += (i ? ", " : "") +
                        instance.valueToString(found->id, found->stepCount ? double(i) / found->stepCount : 0.0)
                            .value_or("?");
            hint = " (one of: " + hint + ")";
        }
        error = "\"" + found->title + "\" cannot take the value \"" + text + "\"" + hint;
        return std::nullopt;
    }
    instance.setNormalized(found->id, *value);
    return ParameterSetting{found->id, *value};
}

} // namespace zelvar::host
