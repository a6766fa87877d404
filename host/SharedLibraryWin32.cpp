/*
 * Loads a VST 3 binary on Windows through LoadLibraryExW, after converting the UTF-8 path to
 * UTF-16, and looks symbols up with GetProcAddress. enterModule calls the module's InitDll when it
 * exports one and records success in entered_. exitModule calls ExitDll only after that, and close
 * runs exitModule before FreeLibrary, so the exit function is still mapped when it is called.
 */
#include "host/SharedLibrary.h"

#include <windows.h>

#include <string>

namespace zelvar::host {

namespace {
// On Windows a VST 3 module may export bool InitDll() and bool ExitDll();
// hosts call them, when present, right after loading and before unloading.
using InitDllFunc = bool (*)();
using ExitDllFunc = bool (*)();

// Two passes: the first call only measures the UTF-16 length, and the second fills a buffer of
// that size. With MB_ERR_INVALID_CHARS, malformed UTF-8 makes the count 0, so the result is empty,
// which open reports as invalid.
std::wstring widen(const std::string& utf8)
{
    if (utf8.empty())
        return {};
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                                      nullptr, 0);
    if (n <= 0)
        return {};
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    return wide;
}

std::string systemMessage(DWORD code)
{
    char* text = nullptr;
    // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the system allocate the text and store its pointer in
    // text. This is why a pointer to the pointer is passed, and why LocalFree follows.
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                            | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = length > 0 && text != nullptr ? std::string(text, length) : std::string();
    if (text != nullptr)
        LocalFree(text);
    // System messages end in a line break; trimming it keeps the error on one line, as in
    // "LoadLibrary failed (error N): text".
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    return "LoadLibrary failed (error " + std::to_string(code) + (message.empty() ? ")" : "): " + message);
}
} // namespace

SharedLibrary::~SharedLibrary()
{
    close();
}

std::string SharedLibrary::bundleBinaryPath(const std::string& bundleStem)
{
    return std::string("Contents/") + architectureFolder() + "/" + bundleStem + ".vst3";
}

const char* SharedLibrary::architectureFolder()
{
#if defined(__x86_64__) || defined(_M_X64)
    return "x86_64-win";
#elif defined(__aarch64__) || defined(_M_ARM64)
    return "arm64-win";
#elif defined(__i386__) || defined(_M_IX86)
    return "x86-win";
#else
#error "unknown architecture for the VST 3 bundle layout"
#endif
}

bool SharedLibrary::open(const std::string& path, std::string& error)
{
    close();
    const std::wstring wide = widen(path);
    if (wide.empty())
    {
        error = "path is empty or not valid UTF-8";
        return false;
    }
    // The library's own folder is searched for its dependencies, not the
    // host's. No error dialogs: a host reports failures itself.
    const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE module = LoadLibraryExW(wide.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    // The error code is read right after the load and before SetErrorMode runs, so nothing in
    // between can replace it.
    const DWORD code = GetLastError();
    SetErrorMode(previous);
    if (module == nullptr)
    {
        error = systemMessage(code);
        return false;
    }
    handle_ = module;
    return true;
}

void* SharedLibrary::symbol(const char* name) const
{
    if (handle_ == nullptr || name == nullptr)
        return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

bool SharedLibrary::enterModule(std::string& error)
{
    // Unlike ModuleEntry on Linux, InitDll is optional: hosts call it only
    // when the library has it. Once present it must succeed.
    if (auto* init = reinterpret_cast<InitDllFunc>(symbol("InitDll")))
    {
        if (!init())
        {
            error = "InitDll returned false";
            return false;
        }
    }
    // entered_ is set even without an InitDll, so exitModule still looks for an ExitDll.
    entered_ = true;
    return true;
}

void SharedLibrary::exitModule()
{
    if (!entered_)
        return;
    entered_ = false;
    if (auto* exitFn = reinterpret_cast<ExitDllFunc>(symbol("ExitDll")))
        exitFn();
}

void SharedLibrary::close()
{
    if (handle_ == nullptr)
        return;
    exitModule();
    FreeLibrary(static_cast<HMODULE>(handle_));
    handle_ = nullptr;
}

} // namespace zelvar::host
