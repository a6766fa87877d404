#pragma once
// Drawing views into memory: for tests that look at pixels, for README
// screenshots, and for measuring paint cost without a window. The image
// surface, the snapshot and PNG encoding belong to the drawing back end
// (cairo/CairoOffscreen.cpp, gdi/GdiOffscreen.cpp); the rest is shared.

#include "CColor.h"
#include "CDrawContext.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace VSTGUI {

class CView;
class CFrame;

// Straight (not premultiplied) 0xAARRGGBB pixels, row by row.
class COffscreenImage
{
public:
	COffscreenImage () = default;
	COffscreenImage (int32_t width, int32_t height, std::vector<uint32_t> pixels);

	bool isValid () const { return width > 0 && height > 0; }
	int32_t getWidth () const { return width; }
	int32_t getHeight () const { return height; }
	// Transparent black outside the image.
	uint32_t getPixel (int32_t x, int32_t y) const;
	CColor getColor (int32_t x, int32_t y) const;
	const std::vector<uint32_t>& getPixels () const { return pixels; }

	std::vector<uint8_t> encodePNG () const;
	bool savePNG (const std::string& path) const;

private:
	int32_t width {0};
	int32_t height {0};
	std::vector<uint32_t> pixels;
};

// An image surface with a draw context on it, reusable for many paints.
class COffscreenContext
{
public:
	// Sizes outside 1..16384 give an invalid context that draws nothing.
	COffscreenContext (int32_t width, int32_t height);
	~COffscreenContext ();
	COffscreenContext (const COffscreenContext&) = delete;
	COffscreenContext& operator= (const COffscreenContext&) = delete;

	static constexpr int32_t kMaxSize = 16384;

	bool isValid () const { return context != nullptr; }
	CDrawContext* getDrawContext () const { return context.get (); }
	// Clears to transparent.
	void clear ();
	// Paints a frame completely at its zoom, as its window would on a full
	// repaint (the context should be the frame's device size).
	void paintFrame (CFrame* frame);
	// Paints one view with its top-left corner at the image's origin.
	void paintView (CView* view);
	COffscreenImage snapshot () const;

private:
	struct Surface;
	std::unique_ptr<Surface> surface;
	std::unique_ptr<CDrawContext> context;
};

// One-shot helpers: the frame (or view) drawn on a transparent image. A
// frame's image is its device size: the frame drawn at its zoom.
COffscreenImage renderFrame (CFrame* frame);
COffscreenImage renderView (CView* view);
bool saveFrameAsPNG (CFrame* frame, const std::string& path);

// PNG bytes of straight ARGB pixels (for example to make test bitmaps).
std::vector<uint8_t> encodePNG (int32_t width, int32_t height, const uint32_t* argb);

} // namespace VSTGUI
