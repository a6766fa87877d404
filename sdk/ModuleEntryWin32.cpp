// Windows loads the library with LoadLibrary and calls DllMain; the
// instance handle it passes is the one FindResource needs to reach the
// library's own resources, so it is recorded on process attach.
#include "sdk/ModuleHandle.h"

#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/)
{
    if (reason == DLL_PROCESS_ATTACH)
    {
        Steinberg::setModuleHandle(instance);
        // Nothing here needs the per-thread notifications.
        DisableThreadLibraryCalls(instance);
    }
    else if (reason == DLL_PROCESS_DETACH)
    {
        Steinberg::setModuleHandle(nullptr);
    }
    return TRUE;
}
