/*
 * Bitmaps become cairo ARGB32 image surfaces, either decoded from a PNG in memory or copied from
 * straight-alpha pixels, and each is handed to a CairoBitmap that owns its one reference. Both
 * factories return null rather than a surface that failed, is not an image, or has a side outside
 * 1..kMaxDimension.
 */
#include "CairoBitmap.h"

#include <cstring>

namespace VSTGUI {

CairoBitmap::CairoBitmap (cairo_surface_t* s) : surface (s) {}

CairoBitmap::~CairoBitmap ()
{
	if (surface)
		cairo_surface_destroy (surface);
}

CPoint CairoBitmap::getSize () const
{
	return {static_cast<CCoord> (cairo_image_surface_get_width (surface)),
	        static_cast<CCoord> (cairo_image_surface_get_height (surface))};
}

namespace {

// Cursor over the in-memory PNG for cairo's stream reader; position never passes size.
struct PngReader
{
	const uint8_t* data;
	size_t size;
	size_t position;
};

cairo_status_t readPng (void* closure, unsigned char* out, unsigned int length)
{
	auto reader = static_cast<PngReader*> (closure);
	// Compared against the remainder so position + length cannot wrap; a read past the end fails
	// the decode.
	if (length > reader->size - reader->position)
		return CAIRO_STATUS_READ_ERROR;
	std::memcpy (out, reader->data + reader->position, length);
	reader->position += length;
	return CAIRO_STATUS_SUCCESS;
}

bool usableImage (cairo_surface_t* s)
{
	if (cairo_surface_status (s) != CAIRO_STATUS_SUCCESS || cairo_surface_get_type (s) != CAIRO_SURFACE_TYPE_IMAGE)
		return false;
	int w = cairo_image_surface_get_width (s);
	int h = cairo_image_surface_get_height (s);
	return w > 0 && h > 0 && w <= CairoBitmap::kMaxDimension && h <= CairoBitmap::kMaxDimension;
}

} // namespace

std::unique_ptr<IPlatformBitmap> IPlatformBitmap::createFromPNG (const uint8_t* data, size_t size)
{
	static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
	// Null data, a buffer shorter than the signature or a wrong signature is refused before cairo
	// sees it.
	if (!data || size < sizeof (kSignature) || std::memcmp (data, kSignature, sizeof (kSignature)) != 0)
		return nullptr;
	PngReader reader {data, size, 0};
	cairo_surface_t* s = cairo_image_surface_create_from_png_stream (readPng, &reader);
	if (!usableImage (s))
	{
		cairo_surface_destroy (s);
		return nullptr;
	}
	// Drawing reads the surface through a pattern; make sure the decoded
	// pixels are in their final format.
	if (cairo_image_surface_get_format (s) != CAIRO_FORMAT_ARGB32)
	{
		int w = cairo_image_surface_get_width (s);
		int h = cairo_image_surface_get_height (s);
		cairo_surface_t* argb = cairo_image_surface_create (CAIRO_FORMAT_ARGB32, w, h);
		cairo_t* cr = cairo_create (argb);
		cairo_set_source_surface (cr, s, 0, 0);
		cairo_paint (cr);
		cairo_destroy (cr);
		cairo_surface_destroy (s);
		s = argb;
		// Creating the new surface can itself fail, so it is checked like the decoded one.
		if (!usableImage (s))
		{
			cairo_surface_destroy (s);
			return nullptr;
		}
	}
	return std::make_unique<CairoBitmap> (s);
}

std::unique_ptr<IPlatformBitmap> IPlatformBitmap::createFromPixels (int32_t width, int32_t height, const uint32_t* argb)
{
	if (!argb || width <= 0 || height <= 0 || width > CairoBitmap::kMaxDimension ||
	    height > CairoBitmap::kMaxDimension || static_cast<int64_t> (width) * height > (int64_t (1) << 28))
		return nullptr;
	cairo_surface_t* s = cairo_image_surface_create (CAIRO_FORMAT_ARGB32, width, height);
	if (!usableImage (s))
	{
		cairo_surface_destroy (s);
		return nullptr;
	}
	// Flushed before its memory is written and marked dirty afterwards, so cairo sees the new
	// pixels.
	cairo_surface_flush (s);
	unsigned char* base = cairo_image_surface_get_data (s);
	int stride = cairo_image_surface_get_stride (s);
	for (int32_t y = 0; y < height; ++y)
	{
		// Surface rows are stride bytes apart, while the input rows are packed width pixels each.
		auto row = reinterpret_cast<uint32_t*> (base + static_cast<size_t> (y) * static_cast<size_t> (stride));
		for (int32_t x = 0; x < width; ++x)
		{
			uint32_t p = argb[static_cast<size_t> (y) * static_cast<size_t> (width) + static_cast<size_t> (x)];
			uint32_t a = p >> 24;
			// Cairo stores colour premultiplied, rounded: red 255 at alpha 128 gives (255 * 128 +
			// 127) / 255 = 128.
			auto premultiply = [a] (uint32_t c) { return (c * a + 127) / 255; };
			row[x] = (a << 24) | (premultiply ((p >> 16) & 0xFF) << 16) | (premultiply ((p >> 8) & 0xFF) << 8) |
			         premultiply (p & 0xFF);
		}
	}
	cairo_surface_mark_dirty (s);
	return std::make_unique<CairoBitmap> (s);
}

} // namespace VSTGUI
