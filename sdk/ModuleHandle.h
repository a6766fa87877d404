// The handle through which the library reaches its own compiled-in
// resources. The platform's load routine records it.
#pragma once

namespace Steinberg {

void* getModuleHandle();
void setModuleHandle(void* handle);

} // namespace Steinberg
