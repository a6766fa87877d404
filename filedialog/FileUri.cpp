/*
 * Turns a file URI into a local path: it checks the scheme without regard to case, strips an empty
 * or "localhost" authority, rejects fragments, then undoes percent escapes byte by byte.
 */
#include "filedialog/FileUri.h"

namespace zelvar::filedialog {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Only the text is folded, so the prefix must be given in lowercase.
bool startsWithNoCase(const std::string& text, const char* prefix)
{
    size_t i = 0;
    for (; prefix[i]; ++i)
    {
        if (i >= text.size())
            return false;
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

} // namespace

std::optional<std::string> pathFromFileUri(const std::string& uri)
{
    if (!startsWithNoCase(uri, "file:"))
        return std::nullopt;
    // Five is the length of "file:"; what remains starts at the authority or at the path.
    std::string rest = uri.substr(5);
    // "file:///path" and "file://localhost/path" name local files;
    // "file:/path" is the short form of the first.
    if (rest.compare(0, 2, "//") == 0)
    {
        const size_t slash = rest.find('/', 2);
        if (slash == std::string::npos)
            return std::nullopt;
        const std::string host = rest.substr(2, slash - 2);
        // The size test keeps out hosts such as "localhost.example", which the prefix test alone
        // would accept.
        if (!host.empty() && !(host.size() == 9 && startsWithNoCase(host, "localhost")))
            return std::nullopt;
        rest = rest.substr(slash);
    }
    if (rest.empty() || rest[0] != '/' || rest.find('#') != std::string::npos)
        return std::nullopt;

    std::string path;
    path.reserve(rest.size());
    for (size_t i = 0; i < rest.size(); ++i)
    {
        if (rest[i] != '%')
        {
            path += rest[i];
            continue;
        }
        // Both digits must lie inside the string, so "%4" at the end reads as malformed.
        const int high = i + 2 < rest.size() ? hexValue(rest[i + 1]) : -1;
        const int low = i + 2 < rest.size() ? hexValue(rest[i + 2]) : -1;
        // A NUL would cut the path short wherever it is used.
        if (high < 0 || low < 0 || (high == 0 && low == 0))
            return std::nullopt;
        // Example: "%20" gives high 2 and low 0, so one byte of 32, and i then skips the two
        // digits.
        path += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return path;
}

} // namespace zelvar::filedialog
