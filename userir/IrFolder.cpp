/*
 * Finds a folder's audio files by extension and steps through them. audioFilesIn reads the folder
 * afresh on each call and sorts the files by naturalLess on their bare names. steppedFile finds a
 * file's place in that listing and moves from it, wrapping around. pathOf and utf8Of turn UTF-8
 * strings into std::filesystem paths and back, so that non-ASCII names survive on Windows.
 */
#include "userir/IrFolder.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace zelvar::userir {

namespace fs = std::filesystem;

namespace {

std::string lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

fs::path pathOf(const std::string& utf8)
{
#if defined(_WIN32)
    return fs::u8path(utf8);
#else
    return fs::path(utf8);
#endif
}

std::string utf8Of(const fs::path& path)
{
#if defined(_WIN32)
    return path.u8string();
#else
    return path.string();
#endif
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

bool isAudioFileName(const std::string& name)
{
    // extension() keeps the dot, so "Cab.WAV" gives ".WAV" and then ".wav"; a name with no dot has
    // an empty extension and is refused.
    const std::string ext = lower(pathOf(name).extension().string());
    return ext == ".wav" || ext == ".wave" || ext == ".aif" || ext == ".aiff" || ext == ".aifc" || ext == ".flac";
}

bool naturalLess(const std::string& a, const std::string& b)
{
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size())
    {
        if (isDigit(a[i]) && isDigit(b[j]))
        {
            // Two numbers: by value, that is by their length without
            // leading zeros, then digit by digit.
            size_t ei = i, ej = j;
            while (ei < a.size() && isDigit(a[ei]))
                ++ei;
            while (ej < b.size() && isDigit(b[ej]))
                ++ej;
            size_t si = i, sj = j;
            // Leading zeros are skipped, but one digit always stays: "007" and "7" both compare as
            // "7", and "000" compares as "0".
            while (si + 1 < ei && a[si] == '0')
                ++si;
            while (sj + 1 < ej && b[sj] == '0')
                ++sj;
            // The shorter run is the smaller number: "cab 2" against "cab 10" compares one digit
            // with two, so 2 comes first.
            if (ei - si != ej - sj)
                return ei - si < ej - sj;
            const int order = a.compare(si, ei - si, b, sj, ej - sj);
            if (order != 0)
                return order < 0;
            i = ei;
            j = ej;
            continue;
        }
        const auto ca = static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(a[i])));
        const auto cb = static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(b[j])));
        if (ca != cb)
            return ca < cb;
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size())
        return j < b.size();
    // Names that are equal in natural order, such as "007.wav" and "7.wav" or "A.wav" and "a.wav",
    // fall back to raw bytes, so two distinct names never tie.
    return a < b;
}

std::vector<std::string> audioFilesIn(const std::string& folder)
{
    std::vector<std::string> files;
    std::error_code ec;
    // The error-code overloads keep the listing from throwing. A folder that cannot be opened
    // gives an empty list, and an error while advancing ends the loop with the files found so far.
    for (fs::directory_iterator it(pathOf(folder), ec), end; !ec && it != end; it.increment(ec))
    {
        std::error_code kind;
        if (!it->is_regular_file(kind) || kind)
            continue;
        if (isAudioFileName(utf8Of(it->path().filename())))
            files.push_back(utf8Of(it->path()));
    }
    std::sort(files.begin(), files.end(), [](const std::string& x, const std::string& y) {
        return naturalLess(utf8Of(pathOf(x).filename()), utf8Of(pathOf(y).filename()));
    });
    return files;
}

std::string steppedFile(const std::string& path, int steps)
{
    const fs::path file = pathOf(path);
    const std::vector<std::string> files = audioFilesIn(utf8Of(file.parent_path()));
    if (files.empty())
        return {};
    const std::string name = utf8Of(file.filename());
    // Where the file stands, or would stand among the others.
    const auto at = std::lower_bound(files.begin(), files.end(), name, [](const std::string& candidate, const std::string& n) {
        return naturalLess(utf8Of(pathOf(candidate).filename()), n);
    });
    const auto count = static_cast<long>(files.size());
    long index = at - files.begin();
    // With a, c and d listed and b gone, lower_bound points at c: one step forward lands on c and
    // one step back lands on a.
    const bool present = at != files.end() && utf8Of(pathOf(*at).filename()) == name;
    // A file that is gone: one step forward lands on the one that took its
    // place.
    if (!present && steps > 0)
        --index;
    // The index wraps both ways: with 5 files, index 0 and steps -1 give (-1 % 5 + 5) % 5 = 4, the
    // last file.
    const long next = ((index + steps) % count + count) % count;
    return files[static_cast<size_t>(next)];
}

} // namespace zelvar::userir
