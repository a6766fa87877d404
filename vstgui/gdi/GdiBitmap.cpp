#include "GdiBitmap.h"

#include <climits>
#include <cstring>

// stb_image, PNG only, with its dimension limit at ours so that an absurd
// header is refused before anything is allocated.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#define STBI_MAX_DIMENSIONS 32767
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#pragma GCC diagnostic ignored "-Wcast-align"
#pragma GCC diagnostic ignored "-Wshadow"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace VSTGUI {

GdiBitmap::GdiBitmap (std::unique_ptr<GdiDibSection> s) : section (std::move (s)) {}

CPoint GdiBitmap::getSize () const
{
	return {static_cast<CCoord> (section->getWidth ()), static_cast<CCoord> (section->getHeight ())};
}

namespace {

bool usableSize (int64_t w, int64_t h)
{
	return w > 0 && h > 0 && w <= GdiBitmap::kMaxDimension && h <= GdiBitmap::kMaxDimension && w * h <= (int64_t (1) << 28);
}

inline uint32_t premultiply (uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
	auto mul = [a] (uint32_t c) { return (c * a + 127) / 255; };
	return (a << 24) | (mul (r) << 16) | (mul (g) << 8) | mul (b);
}

std::unique_ptr<IPlatformBitmap> wrap (std::unique_ptr<GdiDibSection> section)
{
	if (!section->isValid ())
		return nullptr;
	return std::make_unique<GdiBitmap> (std::move (section));
}

} // namespace

std::unique_ptr<IPlatformBitmap> IPlatformBitmap::createFromPNG (const uint8_t* data, size_t size)
{
	static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
	if (!data || size < sizeof (kSignature) || size > INT_MAX || std::memcmp (data, kSignature, sizeof (kSignature)) != 0)
		return nullptr;
	int w = 0, h = 0, channels = 0;
	const int length = static_cast<int> (size);
	if (!stbi_info_from_memory (data, length, &w, &h, &channels) || !usableSize (w, h))
		return nullptr;
	stbi_uc* rgba = stbi_load_from_memory (data, length, &w, &h, &channels, 4);
	if (!rgba)
		return nullptr;
	std::unique_ptr<IPlatformBitmap> result;
	if (usableSize (w, h))
	{
		auto section = std::make_unique<GdiDibSection> (w, h);
		if (section->isValid ())
		{
			uint32_t* out = section->getPixels ();
			const size_t count = static_cast<size_t> (w) * static_cast<size_t> (h);
			for (size_t i = 0; i < count; ++i)
			{
				const stbi_uc* p = rgba + i * 4;
				out[i] = premultiply (p[3], p[0], p[1], p[2]);
			}
			result = wrap (std::move (section));
		}
	}
	stbi_image_free (rgba);
	return result;
}

std::unique_ptr<IPlatformBitmap> IPlatformBitmap::createFromPixels (int32_t width, int32_t height, const uint32_t* argb)
{
	if (!argb || !usableSize (width, height))
		return nullptr;
	auto section = std::make_unique<GdiDibSection> (width, height);
	if (!section->isValid ())
		return nullptr;
	uint32_t* out = section->getPixels ();
	const size_t count = static_cast<size_t> (width) * static_cast<size_t> (height);
	for (size_t i = 0; i < count; ++i)
	{
		uint32_t p = argb[i];
		out[i] = premultiply (p >> 24, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
	}
	return wrap (std::move (section));
}

} // namespace VSTGUI
