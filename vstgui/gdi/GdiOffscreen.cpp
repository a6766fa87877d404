/*
 * Gives COffscreenContext a GDI back end. The constructor builds a DIB section of the asked size
 * and a CGdiDrawContext on its DC, and keeps neither if either fails, so a null surface marks a
 * context that cannot be used. clear() and snapshot() flush GDI, then work on the pixel memory
 * directly. snapshot() turns the stored premultiplied pixels into straight ARGB. encodePNG()
 * reorders straight ARGB words into RGBA bytes and has stb_image_write collect the PNG in memory.
 */
#include "../lib/COffscreenContext.h"

#include "CGdiDrawContext.h"
#include "GdiDibSection.h"

#include <algorithm>
#include <cstring>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#pragma GCC diagnostic ignored "-Wcast-align"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace VSTGUI {

// ---- COffscreenContext on a DIB section -----------------------------------

struct COffscreenContext::Surface
{
	Surface (int32_t w, int32_t h) : section (w, h) {}
	GdiDibSection section;
};

COffscreenContext::COffscreenContext (int32_t width, int32_t height)
{
	// Sizes outside 1..kMaxSize are refused before anything is allocated; surface stays null,
	// which the other members read as unusable.
	if (width < 1 || height < 1 || width > kMaxSize || height > kMaxSize)
		return;
	surface = std::make_unique<Surface> (width, height);
	if (!surface->section.isValid ())
	{
		surface.reset ();
		return;
	}
	// The draw context draws into the section's DC, so the section must outlive it; failure of
	// either drops both.
	auto gdi = std::make_unique<CGdiDrawContext> (surface->section.getDC (), CRect (0, 0, width, height));
	if (!gdi->isValid ())
	{
		surface.reset ();
		return;
	}
	context = std::move (gdi);
}

COffscreenContext::~COffscreenContext ()
{
	// The draw context goes first, while the DC it draws on still exists.
	context.reset ();
	surface.reset ();
}

void COffscreenContext::clear ()
{
	if (!surface)
		return;
	// GDI may still hold batched drawing for this DC; flushing first keeps it from landing after
	// the pixels are cleared or copied.
	GdiFlush ();
	const auto& s = surface->section;
	// The memory is treated as width * height packed 32-bit pixels; all-zero bytes are fully
	// transparent.
	std::memset (s.getPixels (), 0, static_cast<size_t> (s.getWidth ()) * static_cast<size_t> (s.getHeight ()) * 4);
}

COffscreenImage COffscreenContext::snapshot () const
{
	if (!surface)
		return {};
	GdiFlush ();
	const auto& s = surface->section;
	const int32_t w = s.getWidth (), h = s.getHeight ();
	const uint32_t* data = s.getPixels ();
	std::vector<uint32_t> pixels (static_cast<size_t> (w) * static_cast<size_t> (h));
	for (size_t i = 0; i < pixels.size (); ++i)
	{
		uint32_t p = data[i];
		uint32_t a = p >> 24;
		// Each channel is scaled back up with rounding and clamped to 255: a = 128, c = 64 gives
		// (16320 + 64) / 128 = 128; a = 0 gives 0.
		auto unpremultiply = [a] (uint32_t c) { return a ? std::min<uint32_t> (255, (c * 255 + a / 2) / a) : 0; };
		pixels[i] = (a << 24) | (unpremultiply ((p >> 16) & 0xFF) << 16) | (unpremultiply ((p >> 8) & 0xFF) << 8) |
		            unpremultiply (p & 0xFF);
	}
	return COffscreenImage (w, h, std::move (pixels));
}

// ---- PNG encoding ---------------------------------------------------------

namespace {

void appendBytes (void* closure, void* data, int length)
{
	auto out = static_cast<std::vector<uint8_t>*> (closure);
	auto bytes = static_cast<const uint8_t*> (data);
	if (length > 0)
		out->insert (out->end (), bytes, bytes + length);
}

} // namespace

std::vector<uint8_t> encodePNG (int32_t width, int32_t height, const uint32_t* argb)
{
	// Returns no bytes for a null buffer, an out-of-range size or a failed encode; argb must hold
	// width * height straight pixels.
	if (!argb || width < 1 || height < 1 || width > COffscreenContext::kMaxSize || height > COffscreenContext::kMaxSize)
		return {};
	// stb_image_write takes RGBA bytes in memory order.
	std::vector<uint8_t> rgba (static_cast<size_t> (width) * static_cast<size_t> (height) * 4);
	for (size_t i = 0; i < rgba.size () / 4; ++i)
	{
		uint32_t p = argb[i];
		rgba[i * 4] = static_cast<uint8_t> (p >> 16);
		rgba[i * 4 + 1] = static_cast<uint8_t> (p >> 8);
		rgba[i * 4 + 2] = static_cast<uint8_t> (p);
		// 0x80FF0000 becomes the bytes FF 00 00 80.
		rgba[i * 4 + 3] = static_cast<uint8_t> (p >> 24);
	}
	std::vector<uint8_t> bytes;
	if (!stbi_write_png_to_func (appendBytes, &bytes, width, height, 4, rgba.data (), width * 4))
		return {};
	return bytes;
}

} // namespace VSTGUI
