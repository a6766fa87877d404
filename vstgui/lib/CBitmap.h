#pragma once
// An image decoded once and shared (by reference count) between the views
// that draw it. Filmstrips are plain bitmaps whose frames are stacked
// vertically; the controls that use them pick a frame by its pixel offset.
// A bitmap whose resource is missing or not decodable has no pixels: it has
// size 0 x 0 and drawing it does nothing.

#include "CDrawContext.h"
#include "VSTGUIBase.h"

#include <cstdint>
#include <memory>
#include <string>

namespace VSTGUI {

class IPlatformBitmap;

class CBitmap : public CBaseObject
{
public:
	// Loads the named resource (see ResourceLookup.h) as PNG.
	explicit CBitmap (const std::string& resourceName);
	// Decodes PNG bytes.
	CBitmap (const uint8_t* pngData, size_t size);
	// Takes decoded pixels from the back end.
	explicit CBitmap (std::unique_ptr<IPlatformBitmap> platformBitmap);
	~CBitmap () override;

	// Straight 0xAARRGGBB pixels; used for images made in code.
	static SharedPointer<CBitmap> createFromPixels (int32_t width, int32_t height, const uint32_t* argb);

	CCoord getWidth () const;
	CCoord getHeight () const;
	CPoint getSize () const { return {getWidth (), getHeight ()}; }
	bool isLoaded () const { return platformBitmap != nullptr; }
	const std::string& getResourceName () const { return resourceName; }
	IPlatformBitmap* getPlatformBitmap () const { return platformBitmap.get (); }

	void draw (CDrawContext* context, const CRect& dest, const CPoint& offset = CPoint (), float alpha = 1.f);

private:
	std::string resourceName;
	std::unique_ptr<IPlatformBitmap> platformBitmap;
};

} // namespace VSTGUI
