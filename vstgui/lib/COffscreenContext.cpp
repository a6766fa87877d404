/*
 * Implements the back-end-independent parts of offscreen rendering: pixel access and PNG saving
 * for images, painting a frame or a single view into the context, and the one-shot helpers.
 * renderFrame sizes the surface to the frame's device size and paints through the same
 * platformDrawRect a window uses, so the image shows the frame at its zoom. renderView draws one
 * view moved to the image origin.
 */
#include "COffscreenContext.h"

#include "CFrame.h"
#include "CView.h"

#include <cstdio>

namespace VSTGUI {

// ---- COffscreenImage ----------------------------------------------------

COffscreenImage::COffscreenImage (int32_t w, int32_t h, std::vector<uint32_t> p)
{
	// Pixel data whose length is not exactly width times height leaves the image 0 x 0 and
	// invalid. The product is taken in size_t, so it cannot overflow int32_t.
	if (w > 0 && h > 0 && p.size () == static_cast<size_t> (w) * static_cast<size_t> (h))
	{
		width = w;
		height = h;
		pixels = std::move (p);
	}
}

uint32_t COffscreenImage::getPixel (int32_t x, int32_t y) const
{
	if (x < 0 || y < 0 || x >= width || y >= height)
		return 0;
	return pixels[static_cast<size_t> (y) * static_cast<size_t> (width) + static_cast<size_t> (x)];
}

CColor COffscreenImage::getColor (int32_t x, int32_t y) const
{
	uint32_t p = getPixel (x, y);
	// Bits 16..23 are red, 8..15 green, 0..7 blue and 24..31 alpha, so 0x80FF0000 is
	// half-transparent red.
	return CColor (static_cast<uint8_t> (p >> 16), static_cast<uint8_t> (p >> 8), static_cast<uint8_t> (p),
	               static_cast<uint8_t> (p >> 24));
}

std::vector<uint8_t> COffscreenImage::encodePNG () const
{
	if (!isValid ())
		return {};
	return VSTGUI::encodePNG (width, height, pixels.data ());
}

bool COffscreenImage::savePNG (const std::string& path) const
{
	if (!isValid ())
		return false;
	std::vector<uint8_t> bytes = encodePNG ();
	if (bytes.empty ())
		return false;
	FILE* f = std::fopen (path.c_str (), "wb");
	if (!f)
		return false;
	bool ok = std::fwrite (bytes.data (), 1, bytes.size (), f) == bytes.size ();
	// The close is checked as well, since buffered data may fail to write only when the file is
	// flushed on close.
	ok = std::fclose (f) == 0 && ok;
	return ok;
}

// ---- COffscreenContext: what every back end shares -------------------------

void COffscreenContext::paintFrame (CFrame* frame)
{
	if (!context || !frame)
		return;
	// The frame is given device pixels, as a window would give them; it
	// scales the drawing by its zoom itself.
	context->saveGlobalState ();
	frame->platformDrawRect (context.get (), frame->getDeviceSize ());
	context->restoreGlobalState ();
}

void COffscreenContext::paintView (CView* view)
{
	if (!context || !view)
		return;
	context->saveGlobalState ();
	const CRect& r = view->getViewSize ();
	// A view whose rect starts at (40, 20) draws at (0, 0) in the image, clipped to its own
	// rectangle.
	context->translate (-r.left, -r.top);
	context->clipRect (r);
	view->drawRect (context.get (), r);
	context->restoreGlobalState ();
}

// ---- helpers -------------------------------------------------------------

COffscreenImage renderFrame (CFrame* frame)
{
	if (!frame)
		return {};
	const CRect device = frame->getDeviceSize ();
	COffscreenContext offscreen (static_cast<int32_t> (device.getWidth ()), static_cast<int32_t> (device.getHeight ()));
	offscreen.paintFrame (frame);
	return offscreen.snapshot ();
}

COffscreenImage renderView (CView* view)
{
	if (!view)
		return {};
	COffscreenContext offscreen (static_cast<int32_t> (view->getWidth ()), static_cast<int32_t> (view->getHeight ()));
	offscreen.paintView (view);
	return offscreen.snapshot ();
}

bool saveFrameAsPNG (CFrame* frame, const std::string& path)
{
	return renderFrame (frame).savePNG (path);
}

} // namespace VSTGUI
