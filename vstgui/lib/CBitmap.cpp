#include "CBitmap.h"

#include "../platform/IPlatformBitmap.h"
#include "../platform/ResourceLookup.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace VSTGUI {

constexpr std::array<double, 4> CBitmap::kRepresentationScales;

namespace {

// The width and height a PNG's header gives, or 0 x 0 when the bytes do not
// start like a PNG of a size any back end draws.
CPoint pngSize (const std::vector<uint8_t>& b)
{
	static const uint8_t kStart[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
	if (b.size () < 33 || std::memcmp (b.data (), kStart, sizeof (kStart)) != 0)
		return {};
	auto word = [&b] (size_t at) {
		return static_cast<uint32_t> (b[at]) << 24 | static_cast<uint32_t> (b[at + 1]) << 16 |
		       static_cast<uint32_t> (b[at + 2]) << 8 | static_cast<uint32_t> (b[at + 3]);
	};
	const uint32_t width = word (16), height = word (20);
	constexpr uint32_t kLargest = 32767;
	if (width == 0 || height == 0 || width > kLargest || height > kLargest)
		return {};
	return CPoint (width, height);
}

} // namespace

CBitmap::CBitmap (const std::string& name) : resourceName (name)
{
	// Only the header is read now; the pixels wait until they are drawn.
	if (auto bytes = lookupResource (name))
	{
		baseSize = pngSize (*bytes);
		if (isLoaded ())
		{
			images[0].bytes = std::move (*bytes);
			images[0].lookup = Lookup::Fetched;
		}
	}
	for (auto& r : images)
		if (!isLoaded () || name.empty ())
			r.lookup = Lookup::Unavailable;
}

CBitmap::CBitmap (const uint8_t* pngData, size_t size)
	: CBitmap (pngData && size ? IPlatformBitmap::createFromPNG (pngData, size) : nullptr)
{
}

CBitmap::CBitmap (std::unique_ptr<IPlatformBitmap> pb)
{
	for (auto& r : images)
		r.lookup = Lookup::Unavailable;
	if (pb)
	{
		baseSize = pb->getSize ();
		images[0].bitmap = std::move (pb);
		images[0].lookup = Lookup::Decoded;
	}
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
	return baseSize.x;
}

CCoord CBitmap::getHeight () const
{
	return baseSize.y;
}

bool CBitmap::isRepresentationDecoded (size_t index) const
{
	return index < images.size () && images[index].lookup == Lookup::Decoded;
}

void CBitmap::fetch (size_t index) const
{
	auto& r = images[index];
	if (r.lookup != Lookup::NotTried)
		return;
	r.lookup = Lookup::Unavailable;
	if (auto bytes = lookupResource (representationName (resourceName, kRepresentationScales[index])))
	{
		if (!bytes->empty ())
		{
			r.bytes = std::move (*bytes);
			r.lookup = Lookup::Fetched;
		}
	}
}

void CBitmap::decode (size_t index) const
{
	auto& r = images[index];
	if (r.lookup != Lookup::Fetched)
		return;
	r.bitmap = IPlatformBitmap::createFromPNG (r.bytes.data (), r.bytes.size ());
	std::vector<uint8_t> ().swap (r.bytes);
	r.lookup = Lookup::Unavailable;
	if (!r.bitmap)
		return;
	// The image must be this bitmap at its scale: the 1x image exactly its
	// header's size, the others each axis within a tenth of the scale
	// (rounded frame heights make filmstrips a little taller or shorter
	// than the exact product).
	const double scale = kRepresentationScales[index];
	const CPoint size = r.bitmap->getSize ();
	const double rx = size.x / baseSize.x / scale;
	const double ry = size.y / baseSize.y / scale;
	const bool fits = index == 0 ? size == baseSize : rx >= 0.9 && rx <= 1.1 && ry >= 0.9 && ry <= 1.1;
	if (fits)
		r.lookup = Lookup::Decoded;
	else
		r.bitmap.reset ();
}

IPlatformBitmap* CBitmap::representation (size_t index) const
{
	fetch (index);
	decode (index);
	return images[index].bitmap.get ();
}

size_t CBitmap::firstFor (double deviceScale)
{
	if (!std::isfinite (deviceScale) || deviceScale <= 0)
		deviceScale = 1.;
	for (size_t i = 0; i < kRepresentationScales.size (); ++i)
		if (kRepresentationScales[i] >= deviceScale - 1e-9)
			return i;
	return kRepresentationScales.size () - 1;
}

bool CBitmap::fetchForScale (double deviceScale)
{
	// The order of getPlatformBitmapForScale: the first one that is there.
	const size_t first = firstFor (deviceScale);
	constexpr size_t count = kRepresentationScales.size ();
	for (size_t k = 0; k < count; ++k)
	{
		const size_t i = first + k < count ? first + k : first - 1 - (k - (count - first));
		fetch (i);
		if (images[i].lookup == Lookup::Fetched)
		{
			prepared = i;
			return true;
		}
		if (images[i].lookup == Lookup::Decoded)
			return false;
	}
	return false;
}

void CBitmap::decodeFetched ()
{
	if (prepared < images.size ())
		decode (prepared);
	prepared = images.size ();
}

IPlatformBitmap* CBitmap::getPlatformBitmapForScale (double deviceScale, double& pixelsPerUnitX, double& pixelsPerUnitY)
{
	pixelsPerUnitX = 1.;
	pixelsPerUnitY = 1.;
	if (!isLoaded ())
		return nullptr;

	// The first representation at or above the device scale, else the
	// largest; on a miss the larger ones are tried, then the smaller ones
	// from the top down.
	const size_t first = firstFor (deviceScale);
	constexpr size_t count = kRepresentationScales.size ();
	IPlatformBitmap* chosen = nullptr;
	size_t at = 0;
	for (size_t i = first; i < count && !chosen; ++i)
		if ((chosen = representation (i)))
			at = i;
	for (size_t i = first; i-- > 0 && !chosen;)
		if ((chosen = representation (i)))
			at = i;
	if (!chosen || at == 0)
		return chosen;

	const CPoint size = chosen->getSize ();
	pixelsPerUnitX = size.x / baseSize.x;
	pixelsPerUnitY = size.y / baseSize.y;
	return chosen;
}

void CBitmap::draw (CDrawContext* context, const CRect& dest, const CPoint& offset, float alpha)
{
	if (context && isLoaded ())
		context->drawBitmap (this, dest, offset, alpha);
}

} // namespace VSTGUI
