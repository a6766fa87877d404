#include "CBitmap.h"

#include "../platform/IPlatformBitmap.h"
#include "../platform/ResourceLookup.h"

#include <cmath>
#include <cstdio>

namespace VSTGUI {

constexpr std::array<double, 4> CBitmap::kRepresentationScales;

CBitmap::CBitmap (const std::string& name) : resourceName (name)
{
	if (auto bytes = lookupResource (name))
	{
		if (!bytes->empty ())
			platformBitmap = IPlatformBitmap::createFromPNG (bytes->data (), bytes->size ());
	}
	// Bitmaps without a resource name have no other representations.
	if (!platformBitmap || name.empty ())
		for (auto& r : extra)
			r.lookup = Lookup::Unavailable;
}

CBitmap::CBitmap (const uint8_t* pngData, size_t size)
{
	if (pngData && size)
		platformBitmap = IPlatformBitmap::createFromPNG (pngData, size);
	for (auto& r : extra)
		r.lookup = Lookup::Unavailable;
}

CBitmap::CBitmap (std::unique_ptr<IPlatformBitmap> pb) : platformBitmap (std::move (pb))
{
	for (auto& r : extra)
		r.lookup = Lookup::Unavailable;
}

CBitmap::~CBitmap () = default;

SharedPointer<CBitmap> CBitmap::createFromPixels (int32_t width, int32_t height, const uint32_t* argb)
{
	return owned (new CBitmap (IPlatformBitmap::createFromPixels (width, height, argb)));
}

std::string CBitmap::representationName (const std::string& name, double scale)
{
	if (scale == 1.)
		return name;
	char suffix[32];
	std::snprintf (suffix, sizeof (suffix), "@%gx", scale);
	// The suffix goes before the extension of the last path component.
	const auto slash = name.find_last_of ("/\\");
	const auto dot = name.find_last_of ('.');
	if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
		return name + suffix;
	return name.substr (0, dot) + suffix + name.substr (dot);
}

CCoord CBitmap::getWidth () const
{
	return platformBitmap ? platformBitmap->getSize ().x : 0;
}

CCoord CBitmap::getHeight () const
{
	return platformBitmap ? platformBitmap->getSize ().y : 0;
}

bool CBitmap::isRepresentationDecoded (size_t index) const
{
	if (index == 0)
		return platformBitmap != nullptr;
	if (index > extra.size ())
		return false;
	return extra[index - 1].lookup == Lookup::Decoded;
}

IPlatformBitmap* CBitmap::representation (size_t index)
{
	if (index == 0)
		return platformBitmap.get ();
	auto& r = extra[index - 1];
	if (r.lookup == Lookup::NotTried)
	{
		r.lookup = Lookup::Unavailable;
		const double scale = kRepresentationScales[index];
		if (auto bytes = lookupResource (representationName (resourceName, scale)))
		{
			if (!bytes->empty ())
				r.bitmap = IPlatformBitmap::createFromPNG (bytes->data (), bytes->size ());
		}
		if (r.bitmap)
		{
			// The image must be this bitmap at that scale: each axis within
			// a tenth of the scale (rounded frame heights make filmstrips a
			// little taller or shorter than the exact product).
			const CPoint base = platformBitmap->getSize ();
			const CPoint size = r.bitmap->getSize ();
			const double rx = size.x / base.x / scale;
			const double ry = size.y / base.y / scale;
			if (rx < 0.9 || rx > 1.1 || ry < 0.9 || ry > 1.1)
				r.bitmap.reset ();
			else
				r.lookup = Lookup::Decoded;
		}
	}
	return r.bitmap.get ();
}

IPlatformBitmap* CBitmap::getPlatformBitmapForScale (double deviceScale, double& pixelsPerUnitX, double& pixelsPerUnitY)
{
	pixelsPerUnitX = 1.;
	pixelsPerUnitY = 1.;
	if (!platformBitmap)
		return nullptr;
	if (!std::isfinite (deviceScale) || deviceScale <= 0)
		deviceScale = 1.;

	// The first representation at or above the device scale, else the
	// largest; on a miss the larger ones are tried, then the smaller ones
	// from the top down.
	constexpr size_t count = kRepresentationScales.size ();
	size_t first = count - 1;
	for (size_t i = 0; i < count; ++i)
		if (kRepresentationScales[i] >= deviceScale - 1e-9)
		{
			first = i;
			break;
		}
	IPlatformBitmap* chosen = nullptr;
	for (size_t i = first; i < count && !chosen; ++i)
		chosen = representation (i);
	for (size_t i = first; i-- > 0 && !chosen;)
		chosen = representation (i);
	if (!chosen || chosen == platformBitmap.get ())
		return platformBitmap.get ();

	const CPoint base = platformBitmap->getSize ();
	const CPoint size = chosen->getSize ();
	pixelsPerUnitX = size.x / base.x;
	pixelsPerUnitY = size.y / base.y;
	return chosen;
}

void CBitmap::draw (CDrawContext* context, const CRect& dest, const CPoint& offset, float alpha)
{
	if (context && platformBitmap)
		context->drawBitmap (this, dest, offset, alpha);
}

} // namespace VSTGUI
