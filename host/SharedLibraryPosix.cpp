#include "host/SharedLibrary.h"

#include <dlfcn.h>

namespace zelvar::host {

namespace {
// Under AddressSanitizer the libraries stay mapped after they are closed:
// some that the plug-in pulls in (pixman, under cairo) keep allocations
// from their initializers in their own static data, which LeakSanitizer
// would report as leaks once that data is unmapped.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kKeepMapped = RTLD_NODELETE;
#else
constexpr int kKeepMapped = 0;
#endif

// On Linux a VST 3 module exports bool ModuleEntry(void*) and
// bool ModuleExit(); the host must call them around its use of the factory.
using ModuleEntryFunc = bool (*)(void*);
using ModuleExitFunc = bool (*)();
} // namespace

SharedLibrary::~SharedLibrary()
{
    close();
}

std::string SharedLibrary::bundleBinaryPath(const std::string& bundleStem)
{
    return std::string("Contents/") + architectureFolder() + "/" + bundleStem + ".so";
}

const char* SharedLibrary::architectureFolder()
{
#if defined(__x86_64__)
    return "x86_64-linux";
#elif defined(__aarch64__)
    return "aarch64-linux";
#elif defined(__i386__)
    return "i386-linux";
#else
#error "unknown architecture for the VST 3 bundle layout"
#endif
}

bool SharedLibrary::open(const std::string& path, std::string& error)
{
    close();
    // RTLD_LOCAL keeps two plug-ins built from the same SDK from binding to
    // each other's symbols.
    handle_ = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL | kKeepMapped);
    if (handle_ == nullptr)
    {
        const char* msg = dlerror();
        error = msg != nullptr ? msg : "unknown dlopen error";
        return false;
    }
    return true;
}

void* SharedLibrary::symbol(const char* name) const
{
    if (handle_ == nullptr || name == nullptr)
        return nullptr;
    return dlsym(handle_, name);
}

bool SharedLibrary::enterModule(std::string& error)
{
    auto* entry = reinterpret_cast<ModuleEntryFunc>(symbol("ModuleEntry"));
    auto* exitFn = reinterpret_cast<ModuleExitFunc>(symbol("ModuleExit"));
    if (entry == nullptr || exitFn == nullptr)
    {
        error = std::string("missing export ") + (entry == nullptr ? "ModuleEntry" : "ModuleExit");
        return false;
    }
    if (!entry(handle_))
    {
        error = "ModuleEntry returned false";
        return false;
    }
    entered_ = true;
    return true;
}

void SharedLibrary::exitModule()
{
    if (!entered_)
        return;
    entered_ = false;
    if (auto* exitFn = reinterpret_cast<ModuleExitFunc>(symbol("ModuleExit")))
        exitFn();
}

void SharedLibrary::close()
{
    if (handle_ == nullptr)
        return;
    exitModule();
    dlclose(handle_);
    handle_ = nullptr;
}

} // namespace zelvar::host
