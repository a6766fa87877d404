#pragma once
// An image decoded once and shared (by reference count) between the views
// that draw it. Filmstrips are plain bitmaps whose frames are stacked
// vertically; the controls that use them pick a frame by its offset.
// A bitmap whose resource is missing or not decodable has no pixels: it has
// size 0 x 0 and drawing it does nothing.
//
// A bitmap loaded by resource name may have sharper representations next to
// its 1x image: "name@1.5x.png", "name@2x.png" and "name@3x.png", the same
// picture with round(w * s) x round(h * s) pixels (filmstrip frames each
// round(frame height * s) high). The 1x image is decoded at once and gives
// the bitmap's size in user units; the others are looked up and decoded only
// when a context with a device scale that wants them first draws the
// bitmap, so a panel opened at 2x decodes its 2x set and nothing else.

#include "CDrawContext.h"
#include "VSTGUIBase.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace VSTGUI {

class IPlatformBitmap;

class CBitmap : public CBaseObject
{
public:
	// Loads the named resource (see ResourceLookup.h) as PNG; its sharper
	// representations are looked up under the derived names when needed.
	explicit CBitmap (const std::string& resourceName);
	// Decodes PNG bytes (a 1x image only).
	CBitmap (const uint8_t* pngData, size_t size);
	// Takes decoded pixels from the back end (a 1x image only).
	explicit CBitmap (std::unique_ptr<IPlatformBitmap> platformBitmap);
	~CBitmap () override;

	// Straight 0xAARRGGBB pixels; used for images made in code.
	static SharedPointer<CBitmap> createFromPixels (int32_t width, int32_t height, const uint32_t* argb);

	// The scales of the representations a named bitmap may have, smallest
	// first; the first is the 1x image.
	static constexpr std::array<double, 4> kRepresentationScales {{1., 1.5, 2., 3.}};
	// The resource name of a representation: "knob.png" at 2 is
	// "knob@2x.png", at 1.5 "knob@1.5x.png"; at 1 the name itself.
	static std::string representationName (const std::string& resourceName, double scale);

	// The size of the 1x image, in user units.
	CCoord getWidth () const;
	CCoord getHeight () const;
	CPoint getSize () const { return {getWidth (), getHeight ()}; }
	bool isLoaded () const { return platformBitmap != nullptr; }
	const std::string& getResourceName () const { return resourceName; }
	// The 1x image.
	IPlatformBitmap* getPlatformBitmap () const { return platformBitmap.get (); }

	// The pixels to draw on a device with 'deviceScale' device pixels per
	// user unit: the smallest representation whose scale is at least the
	// device scale, or the largest there is when none is. A representation
	// that is missing or does not decode (or whose size does not fit its
	// scale) is passed over for the next one, down to the 1x image.
	// pixelsPerUnitX/Y receive the chosen image's pixels per user unit on
	// each axis (its pixel size divided by the 1x size). Null, with both set
	// to 1, for a bitmap without pixels.
	IPlatformBitmap* getPlatformBitmapForScale (double deviceScale, double& pixelsPerUnitX, double& pixelsPerUnitY);
	// Whether the representation at kRepresentationScales[index] has been
	// decoded (for tests and diagnostics).
	bool isRepresentationDecoded (size_t index) const;

	void draw (CDrawContext* context, const CRect& dest, const CPoint& offset = CPoint (), float alpha = 1.f);

private:
	enum class Lookup : uint8_t
	{
		NotTried,
		Decoded,
		Unavailable
	};
	struct Representation
	{
		Lookup lookup {Lookup::NotTried};
		std::unique_ptr<IPlatformBitmap> bitmap;
	};
	// Decodes the representation at 'index' on first use; null when it is
	// not available.
	IPlatformBitmap* representation (size_t index);

	std::string resourceName;
	std::unique_ptr<IPlatformBitmap> platformBitmap;
	// The representations above 1x (index i holds kRepresentationScales[i + 1]).
	std::array<Representation, kRepresentationScales.size () - 1> extra;
};

} // namespace VSTGUI
