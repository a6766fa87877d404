#pragma once
// The pixels behind a CBitmap, owned by the drawing back end. The factories
// are implemented by the back end that is linked in (cairo on Linux).

#include "../lib/CPoint.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace VSTGUI {

class IPlatformBitmap
{
public:
	virtual ~IPlatformBitmap () = default;
	// Width and height in pixels.
	virtual CPoint getSize () const = 0;

	// Decodes PNG bytes; null for anything that is not a valid, non-empty PNG.
	static std::unique_ptr<IPlatformBitmap> createFromPNG (const uint8_t* data, size_t size);
	// Copies straight (not premultiplied) 0xAARRGGBB pixels, row by row.
	// Null for empty or absurd sizes.
	static std::unique_ptr<IPlatformBitmap> createFromPixels (int32_t width, int32_t height, const uint32_t* argb);
};

} // namespace VSTGUI
