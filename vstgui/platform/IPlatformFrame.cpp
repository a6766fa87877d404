/*
 * Factories are kept by platform type. Creation uses the registered factory, falls back to the
 * in-memory frame for kNull, and returns null for any other type.
 */
#include "IPlatformFrame.h"
#include "NullPlatformFrame.h"

#include <map>

namespace VSTGUI {

namespace {

std::map<PlatformType, PlatformFrameFactory>& factories ()
{
	// A function-local static is built on first use, so registering from another library's
	// initialisation finds the map ready.
	static std::map<PlatformType, PlatformFrameFactory> f;
	return f;
}

} // namespace

void registerPlatformFrameFactory (PlatformType type, PlatformFrameFactory factory)
{
	if (factory)
		factories ()[type] = std::move (factory);
	else
		factories ().erase (type);
}

std::unique_ptr<IPlatformFrame> createPlatformFrame (PlatformType type, IPlatformFrameCallback* callback,
                                                     const CRect& size, void* parent)
{
	auto it = factories ().find (type);
	if (it != factories ().end ())
		return it->second (callback, size, parent);
	if (type == PlatformType::kNull)
		return std::make_unique<NullPlatformFrame> (callback, size);
	return nullptr;
}

} // namespace VSTGUI
