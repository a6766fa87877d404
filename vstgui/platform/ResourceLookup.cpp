/*
 * Keeps one process-wide registry, made on first use, mapping names to non-owning byte spans plus
 * an optional fallback provider. A lookup copies registered bytes out and asks the provider only
 * when the name is not registered.
 */
#include "ResourceLookup.h"

#include <map>

namespace VSTGUI {

namespace {

struct StaticResource
{
	const uint8_t* data;
	size_t size;
};

struct Registry
{
	std::map<std::string, StaticResource> entries;
	ResourceProvider provider;
};

Registry& registry ()
{
	static Registry r;
	return r;
}

} // namespace

std::optional<ResourceBytes> lookupResource (const std::string& name)
{
	auto& r = registry ();
	auto it = r.entries.find (name);
	if (it != r.entries.end ())
		return ResourceBytes (it->second.data, it->second.data + it->second.size);
	if (r.provider)
		return r.provider (name);
	return std::nullopt;
}

void registerResource (const std::string& name, const uint8_t* data, size_t size)
{
	// A null pointer with a non-zero size is refused; null with size zero registers an empty
	// resource, and a repeated name replaces its entry.
	if (!data && size)
		return;
	registry ().entries[name] = {data, size};
}

void unregisterResource (const std::string& name)
{
	registry ().entries.erase (name);
}

void setResourceProvider (ResourceProvider provider)
{
	registry ().provider = std::move (provider);
}

} // namespace VSTGUI
