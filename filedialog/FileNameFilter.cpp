/*
 * Decides whether a file name passes the request's filters by testing it against the non-empty
 * glob patterns of all filters, with ASCII case folded on both sides.
 */
#include "filedialog/FileNameFilter.h"

namespace zelvar::filedialog {

namespace {

char folded(char c)
{
    // Only ASCII capitals fold; bytes of UTF-8 sequences pass unchanged.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

FileNameFilter::FileNameFilter(const decltype(FileDialogRequest::filters)& filters)
{
    // Filter names are dropped and empty patterns skipped; with none left, everything matches.
    for (const auto& filter : filters)
        for (const auto& pattern : filter.second)
            if (!pattern.empty())
                patterns_.push_back(pattern);
}

bool FileNameFilter::matches(const std::string& name) const
{
    if (patterns_.empty())
        return true;
    for (const auto& pattern : patterns_)
        if (globMatches(pattern, name))
            return true;
    return false;
}

bool FileNameFilter::globMatches(const std::string& pattern, const std::string& name)
{
    // Greedy matching with one step back to the last '*': linear enough
    // for file names, and without recursion on hostile patterns.
    size_t p = 0, n = 0;
    size_t starAt = std::string::npos, resumeAt = 0;
    while (n < name.size())
    {
        if (p < pattern.size() && pattern[p] == '*')
        {
            // Example: "*.wav" on "cab.WAV" records the star at 0; each mismatch of '.' against
            // 'c', 'a', 'b' moves resumeAt one byte on, until '.' meets '.'.
            starAt = p++;
            resumeAt = n;
        }
        else if (p < pattern.size() && (pattern[p] == '?' || folded(pattern[p]) == folded(name[n])))
        {
            ++p;
            ++n;
        }
        else if (starAt != std::string::npos)
        {
            p = starAt + 1;
            n = ++resumeAt;
        }
        else
            return false;
    }
    // Trailing stars match the empty rest, so "cab*" accepts "cab".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace zelvar::filedialog
