// Which files the dialog lists: those whose names match any glob pattern of
// the request's filters ("*.wav", "cab_??.aif"), without regard to the case
// of ASCII letters, as players name their files "CAB.WAV" as often as
// "cab.wav". '*' stands for any run of characters, '?' for one byte; every
// other character stands for itself. Without patterns every file matches.
#pragma once

#include "filedialog/FileDialog.h"

#include <string>
#include <vector>

namespace zelvar::filedialog {

class FileNameFilter
{
public:
    FileNameFilter() = default;
    // The patterns of all the filters together.
    explicit FileNameFilter(const decltype(FileDialogRequest::filters)& filters);

    bool matches(const std::string& name) const;
    bool matchesEverything() const { return patterns_.empty(); }

    static bool globMatches(const std::string& pattern, const std::string& name);

private:
    std::vector<std::string> patterns_;
};

} // namespace zelvar::filedialog
