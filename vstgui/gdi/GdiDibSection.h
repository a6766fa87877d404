#pragma once
// A 32-bit top-down DIB section selected into a memory DC: the pixels GDI
// draws into and that the drawing code can also read and write directly.
// The window uses one as its back buffer and BitBlts it to the screen;
// bitmaps and off-screen images are the same kind of surface.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdint>

namespace VSTGUI {

class GdiDibSection
{
public:
	// Sizes outside 1..kMaxDimension (or whose pixels would not fit in
	// memory) give an invalid section: no DC, no pixels.
	GdiDibSection (int32_t width, int32_t height);
	~GdiDibSection ();
	GdiDibSection (const GdiDibSection&) = delete;
	GdiDibSection& operator= (const GdiDibSection&) = delete;

	static constexpr int32_t kMaxDimension = 32767;

	bool isValid () const { return dc != nullptr; }
	// A memory DC compatible with the screen with the section selected.
	HDC getDC () const { return dc; }
	// Premultiplied 0xAARRGGBB, top-down rows, stride = width. Zeroed at
	// creation (transparent black). Call GdiFlush () before reading pixels
	// that GDI has just drawn.
	uint32_t* getPixels () const { return pixels; }
	int32_t getWidth () const { return width; }
	int32_t getHeight () const { return height; }
	HBITMAP getBitmap () const { return bitmap; }

private:
	HDC dc {nullptr};
	HBITMAP bitmap {nullptr};
	HGDIOBJ previous {nullptr};
	uint32_t* pixels {nullptr};
	int32_t width {0};
	int32_t height {0};
};

} // namespace VSTGUI
