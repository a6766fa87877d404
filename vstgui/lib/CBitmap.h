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
// round(frame height * s) high). The 1x image's header gives the bitmap's
// size in user units; every image, the 1x one included, is decoded only
// when a context with a device scale that wants it first draws the bitmap,
// so a panel opened at 2x decodes its 2x set and nothing else. (A named
// resource whose header is sound but whose pixels do not decode is loaded,
// with its size, and draws nothing.) A panel about to be shown can have its
// bitmaps decoded side by side: fetchForScale() on the user-interface
// thread, then decodeFetched() on any thread, one thread per bitmap.

#include "CDrawContext.h"
#include "VSTGUIBase.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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
	bool isLoaded () const { return baseSize.x > 0 && baseSize.y > 0; }
	const std::string& getResourceName () const { return resourceName; }
	// The 1x image (decoded on first use).
	IPlatformBitmap* getPlatformBitmap () const { return representation (0); }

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

	// Looks up, on the calling thread, the bytes of the image that drawing
	// at 'deviceScale' would decode first. True when there is something to
	// decode.
	bool fetchForScale (double deviceScale);
	// Decodes what fetchForScale() looked up. It touches nothing but this
	// bitmap, so different bitmaps may be decoded on different threads
	// while the user-interface thread waits for them.
	void decodeFetched ();

	void draw (CDrawContext* context, const CRect& dest, const CPoint& offset = CPoint (), float alpha = 1.f);

private:
	enum class Lookup : uint8_t
	{
		NotTried,
		Fetched, // the bytes are here, not yet decoded
		Decoded,
		Unavailable
	};
	struct Representation
	{
		Lookup lookup {Lookup::NotTried};
		std::vector<uint8_t> bytes;
		std::unique_ptr<IPlatformBitmap> bitmap;
	};
	// The first representation that drawing at 'deviceScale' tries.
	static size_t firstFor (double deviceScale);
	void fetch (size_t index) const;
	void decode (size_t index) const;
	// Looks up and decodes the representation at 'index' on first use;
	// null when it is not available.
	IPlatformBitmap* representation (size_t index) const;

	std::string resourceName;
	CPoint baseSize;
	// Index i holds kRepresentationScales[i]; index 0 is the 1x image.
	// Decoding on first use is not a change of the bitmap as its users see
	// it, so it happens behind const.
	mutable std::array<Representation, kRepresentationScales.size ()> images;
	// The image fetchForScale() looked up for decodeFetched().
	size_t prepared {kRepresentationScales.size ()};
};

} // namespace VSTGUI
