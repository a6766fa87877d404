// Linux hosts call ModuleEntry right after dlopen and ModuleExit before
// dlclose; several hosts (or one host several times) may load the library,
// so the calls are counted and only the first records the handle.
#include "sdk/ModuleHandle.h"

#include "pluginterfaces/base/fplatform.h"

#include <atomic>

namespace {
std::atomic<int> moduleEntryCount{0};
}

extern "C" {

SMTG_EXPORT_SYMBOL bool ModuleEntry(void* sharedLibraryHandle)
{
    if (moduleEntryCount.fetch_add(1) == 0)
        Steinberg::setModuleHandle(sharedLibraryHandle);
    return true;
}

SMTG_EXPORT_SYMBOL bool ModuleExit()
{
    int count = moduleEntryCount.load();
    // An unbalanced ModuleExit is reported as a failure instead of driving
    // the count below zero.
    while (count > 0)
    {
        if (moduleEntryCount.compare_exchange_weak(count, count - 1))
        {
            if (count == 1)
                Steinberg::setModuleHandle(nullptr);
            return true;
        }
    }
    return false;
}

} // extern "C"
