/*
 * Keeps the handle in one atomic shared by the load routine and any reader.
 */
#include "sdk/ModuleHandle.h"

#include <atomic>

namespace Steinberg {

namespace {
std::atomic<void*> moduleHandle{nullptr};
}

void* getModuleHandle()
{
    return moduleHandle.load();
}

void setModuleHandle(void* handle)
{
    moduleHandle.store(handle);
}

} // namespace Steinberg
