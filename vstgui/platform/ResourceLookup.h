#pragma once
// Named resources (the panel description, its PNG bitmaps). The plug-in
// registers its compiled-in data here; a platform that keeps resources in
// the module itself (FindResource on Windows) installs a provider instead.
// Lookups happen on the UI thread while a panel is built.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace VSTGUI {

using ResourceBytes = std::vector<uint8_t>;
using ResourceProvider = std::function<std::optional<ResourceBytes> (const std::string& name)>;

// The bytes of the named resource, or nothing. Registered data is found
// first, then the provider is asked.
std::optional<ResourceBytes> lookupResource (const std::string& name);

// Registers static data (for example an array compiled into the library)
// under a name. The data is not copied and must outlive the registry entry.
void registerResource (const std::string& name, const uint8_t* data, size_t size);
void unregisterResource (const std::string& name);

// Installs (or with an empty function removes) the fallback provider.
void setResourceProvider (ResourceProvider provider);

} // namespace VSTGUI
