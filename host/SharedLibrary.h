#pragma once

// The one place that knows how this operating system loads a plug-in binary:
// where a bundle keeps it, how to open it, look up symbols, and run the
// module entry and exit functions. Everything else in the host is portable;
// a Windows build adds a sibling of SharedLibraryPosix.cpp.

#include <string>

namespace zelvar::host {

class SharedLibrary
{
public:
    SharedLibrary() = default;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;
    ~SharedLibrary(); // closes (without running the exit function)

    // Path of the binary inside a bundle directory, relative to the bundle:
    // "Contents/<architecture folder>/<stem><binary extension>".
    static std::string bundleBinaryPath(const std::string& bundleStem);
    // Folder under Contents/ that holds this platform's binary.
    static const char* architectureFolder();

    // On failure returns false and sets error to the loader's message.
    bool open(const std::string& path, std::string& error);
    void* symbol(const char* name) const;
    bool isOpen() const { return handle_ != nullptr; }

    // Both module entry points must be exported; this is checked before
    // calling either. enterModule returns false with a message when an
    // export is missing or the entry function reports failure; exitModule
    // runs only after a successful enterModule.
    bool enterModule(std::string& error);
    void exitModule();

    void close();

private:
    void* handle_ = nullptr;
    bool entered_ = false;
};

} // namespace zelvar::host
