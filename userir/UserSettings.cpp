/*
 * Finds the per-user settings folder and keeps the last impulse-response folder there, as the
 * first line of a small text file. lastImpulseFolder and rememberImpulseFolder each look the
 * settings folder up again, then read or write that file through UTF-8 paths.
 */
#include "userir/UserSettings.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace zelvar::userir {

namespace fs = std::filesystem;

namespace {

constexpr const char* kLastFolderFile = "last-ir-folder";

#if defined(_WIN32)
std::string environment(const wchar_t* name)
{
    wchar_t buffer[32768];
    const DWORD n = GetEnvironmentVariableW(name, buffer, 32768);
    // GetEnvironmentVariableW returns 0 for an unset variable and the needed size when the buffer
    // is too small, so both cases give "".
    if (n == 0 || n >= 32768)
        return {};
    return fs::path(std::wstring(buffer, n)).u8string();
}
#endif

fs::path pathOf(const std::string& utf8)
{
#if defined(_WIN32)
    return fs::u8path(utf8);
#else
    return fs::path(utf8);
#endif
}

} // namespace

std::string settingsFolder()
{
#if defined(_WIN32)
    const std::string appData = environment(L"APPDATA");
    return appData.empty() ? std::string() : (fs::u8path(appData) / "Zelvar").u8string();
#else
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // Only an absolute path is taken; a relative or empty XDG_CONFIG_HOME falls through to HOME.
    if (config && config[0] == '/')
        return (fs::path(config) / "zelvar").string();
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return (fs::path(home) / ".config" / "zelvar").string();
    return {};
#endif
}

std::string lastImpulseFolder()
{
    const std::string folder = settingsFolder();
    if (folder.empty())
        return {};
    std::ifstream in(pathOf(folder) / kLastFolderFile, std::ios::binary);
    std::string remembered;
    std::getline(in, remembered);
    std::error_code ec;
    // A missing file leaves the line empty, and a remembered folder that no longer exists also
    // gives "".
    return !remembered.empty() && fs::is_directory(pathOf(remembered), ec) ? remembered : std::string();
}

bool rememberImpulseFolder(const std::string& remembered)
{
    const std::string folder = settingsFolder();
    // A newline is refused because only the first line is read back.
    if (folder.empty() || remembered.empty() || remembered.find('\n') != std::string::npos)
        return false;
    std::error_code ec;
    // A failure here is not checked; it shows up as the stream below failing to open.
    fs::create_directories(pathOf(folder), ec);
    // Written beside and renamed over, so that a reader never sees half.
    const fs::path target = pathOf(folder) / kLastFolderFile;
    const fs::path temporary = pathOf(folder) / (std::string(kLastFolderFile) + ".new");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << remembered << '\n';
        if (!out)
            return false;
    }
    fs::rename(temporary, target, ec);
    return !ec;
}

} // namespace zelvar::userir
