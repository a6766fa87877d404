/*
 * An off-screen canvas is a cairo ARGB32 image surface and its cairo_t, both owned by Surface,
 * with a CCairoDrawContext drawing into them. Cairo keeps the pixels premultiplied: snapshot()
 * converts them to straight alpha on the way out, and encodePNG() premultiplies straight input
 * before cairo writes it as PNG bytes in memory.
 */
#include "../lib/COffscreenContext.h"

#include "CCairoDrawContext.h"

#include <cairo.h>

#include <algorithm>

namespace VSTGUI {

// ---- COffscreenContext on a cairo image surface -------------------------

struct COffscreenContext::Surface
{
	cairo_surface_t* surface {nullptr};
	cairo_t* cr {nullptr};
	// The cairo_t is destroyed before the surface it draws on.
	~Surface ()
	{
		if (cr)
			cairo_destroy (cr);
		if (surface)
			cairo_surface_destroy (surface);
	}
};

COffscreenContext::COffscreenContext (int32_t width, int32_t height)
{
	// An out-of-range size leaves surface and context null; clear() then does nothing and
	// snapshot() returns an empty image.
	if (width < 1 || height < 1 || width > kMaxSize || height > kMaxSize)
		return;
	surface = std::make_unique<Surface> ();
	surface->surface = cairo_image_surface_create (CAIRO_FORMAT_ARGB32, width, height);
	if (cairo_surface_status (surface->surface) != CAIRO_STATUS_SUCCESS)
	{
		surface.reset ();
		return;
	}
	surface->cr = cairo_create (surface->surface);
	context = std::make_unique<CCairoDrawContext> (surface->cr, CRect (0, 0, width, height));
}

COffscreenContext::~COffscreenContext ()
{
	// The draw context is released first, while the cairo_t it was made from still exists.
	context.reset ();
	surface.reset ();
}

void COffscreenContext::clear ()
{
	if (!surface)
		return;
	// Save and restore keep the CLEAR operator from staying set for later drawing; CLEAR makes the
	// painted pixels fully transparent.
	cairo_save (surface->cr);
	cairo_set_operator (surface->cr, CAIRO_OPERATOR_CLEAR);
	cairo_paint (surface->cr);
	cairo_restore (surface->cr);
}

COffscreenImage COffscreenContext::snapshot () const
{
	if (!surface)
		return {};
	// Flushing pushes pending cairo drawing into the surface memory before it is read.
	cairo_surface_flush (surface->surface);
	int w = cairo_image_surface_get_width (surface->surface);
	int h = cairo_image_surface_get_height (surface->surface);
	int stride = cairo_image_surface_get_stride (surface->surface);
	const unsigned char* data = cairo_image_surface_get_data (surface->surface);
	std::vector<uint32_t> pixels (static_cast<size_t> (w) * static_cast<size_t> (h));
	for (int y = 0; y < h; ++y)
	{
		// Source rows are stride bytes apart; the output is packed w pixels per row.
		auto row = reinterpret_cast<const uint32_t*> (data + static_cast<size_t> (y) * static_cast<size_t> (stride));
		for (int x = 0; x < w; ++x)
		{
			uint32_t p = row[x];
			uint32_t a = p >> 24;
			// Inverse of premultiplying, rounded: a = 128, c = 128 gives (32640 + 64) / 128 = 255.
			// Zero alpha yields 0 without dividing, and min caps a channel above its alpha at 255.
			auto unpremultiply = [a] (uint32_t c) { return a ? std::min<uint32_t> (255, (c * 255 + a / 2) / a) : 0; };
			pixels[static_cast<size_t> (y) * static_cast<size_t> (w) + static_cast<size_t> (x)] =
			    (a << 24) | (unpremultiply ((p >> 16) & 0xFF) << 16) | (unpremultiply ((p >> 8) & 0xFF) << 8) |
			    unpremultiply (p & 0xFF);
		}
	}
	return COffscreenImage (w, h, std::move (pixels));
}

// ---- PNG encoding ---------------------------------------------------------

namespace {

cairo_status_t appendBytes (void* closure, const unsigned char* data, unsigned int length)
{
	auto out = static_cast<std::vector<uint8_t>*> (closure);
	// Each chunk cairo writes is appended; this callback never reports a failure.
	out->insert (out->end (), data, data + length);
	return CAIRO_STATUS_SUCCESS;
}

} // namespace

std::vector<uint8_t> encodePNG (int32_t width, int32_t height, const uint32_t* argb)
{
	// Input is straight ARGB, width * height packed pixels, premultiplied below exactly as in
	// createFromPixels.
	if (!argb || width < 1 || height < 1 || width > COffscreenContext::kMaxSize || height > COffscreenContext::kMaxSize)
		return {};
	cairo_surface_t* s = cairo_image_surface_create (CAIRO_FORMAT_ARGB32, width, height);
	if (cairo_surface_status (s) != CAIRO_STATUS_SUCCESS)
	{
		cairo_surface_destroy (s);
		return {};
	}
	cairo_surface_flush (s);
	unsigned char* base = cairo_image_surface_get_data (s);
	int stride = cairo_image_surface_get_stride (s);
	for (int32_t y = 0; y < height; ++y)
	{
		auto row = reinterpret_cast<uint32_t*> (base + static_cast<size_t> (y) * static_cast<size_t> (stride));
		for (int32_t x = 0; x < width; ++x)
		{
			uint32_t p = argb[static_cast<size_t> (y) * static_cast<size_t> (width) + static_cast<size_t> (x)];
			uint32_t a = p >> 24;
			auto premultiply = [a] (uint32_t c) { return (c * a + 127) / 255; };
			row[x] = (a << 24) | (premultiply ((p >> 16) & 0xFF) << 16) | (premultiply ((p >> 8) & 0xFF) << 8) |
			         premultiply (p & 0xFF);
		}
	}
	cairo_surface_mark_dirty (s);
	std::vector<uint8_t> bytes;
	cairo_status_t status = cairo_surface_write_to_png_stream (s, appendBytes, &bytes);
	cairo_surface_destroy (s);
	// On a write error the partly filled bytes are dropped and an empty vector is returned.
	if (status != CAIRO_STATUS_SUCCESS)
		return {};
	return bytes;
}

} // namespace VSTGUI
