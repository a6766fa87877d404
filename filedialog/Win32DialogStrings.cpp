/*
 * Builds the strings the Windows common dialog takes and reads back its answer, in UTF-16 made
 * with the Utf8Text converters. withoutNul strips embedded NULs so that no value can end early
 * inside the NUL-separated filter list or a C string.
 */
#include "filedialog/Win32DialogStrings.h"

#include "filedialog/Utf8Text.h"

#include <algorithm>

namespace zelvar::filedialog {

namespace {

std::u16string withoutNul(const std::string& utf8)
{
    std::u16string text = utf16FromUtf8(utf8);
    text.erase(std::remove(text.begin(), text.end(), u'\0'), text.end());
    return text;
}

} // namespace

std::u16string win32FilterList(const decltype(FileDialogRequest::filters)& filters)
{
    std::u16string list;
    for (const auto& [name, patterns] : filters)
    {
        std::u16string joined;
        for (const auto& pattern : patterns)
        {
            const std::u16string p = withoutNul(pattern);
            // Empty patterns are skipped, and a filter left with none is dropped entirely, so no
            // pair ever has an empty pattern half.
            if (p.empty())
                continue;
            if (!joined.empty())
                joined += u';';
            joined += p;
        }
        if (joined.empty())
            continue;
        list += withoutNul(name) + u" (" + joined + u")";
        list += u'\0';
        list += joined;
        list += u'\0';
    }
    list += u"All files (*.*)";
    list += u'\0';
    list += u"*.*";
    list += u'\0';
    list += u'\0';
    return list;
}

std::u16string win32Path(const std::string& utf8Path)
{
    std::u16string path = withoutNul(utf8Path);
    for (auto& c : path)
        if (c == u'/')
            c = u'\\';
    return path;
}

std::optional<std::string> utf8PathFromDialog(const char16_t* buffer, size_t capacity)
{
    if (!buffer)
        return std::nullopt;
    size_t length = 0;
    // The scan is bounded by capacity, so a buffer holding no NUL yields capacity characters
    // rather than reading past its end.
    while (length < capacity && buffer[length] != u'\0')
        ++length;
    if (length == 0)
        return std::nullopt;
    return utf8FromUtf16(std::u16string(buffer, length));
}

} // namespace zelvar::filedialog
