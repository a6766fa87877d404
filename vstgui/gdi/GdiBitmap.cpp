/*
 * Turns PNG data or plain ARGB pixels into premultiplied GdiBitmap sections, and resamples part of
 * a bitmap to another size on request. PNG decoding goes through stb_image, with size checks
 * before and after, and each pixel is premultiplied with rounding into a fresh DIB section.
 * getResampled keeps one cached result keyed by part and target size. It builds that result by
 * computing per-axis taps with tapsFor, then running a two-pass separable filter in resample: rows
 * into a float buffer first, then columns.
 */
#include "GdiBitmap.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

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
void resample (const uint32_t* src, int32_t sw, int32_t sh, int32_t stride, uint32_t* dst, int32_t dw, int32_t dh);
bool usableSize (int64_t w, int64_t h);
} // namespace

const GdiDibSection* GdiBitmap::getResampled (int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t width, int32_t height)
{
	// The part must lie inside the section and be non-empty; anything else gives null without
	// touching the cache.
	if (x0 < 0 || y0 < 0 || x1 > section->getWidth () || y1 > section->getHeight () || x1 <= x0 || y1 <= y0)
		return nullptr;
	const int32_t part[4] = {x0, y0, x1, y1};
	// Only one resampled copy is kept: the same part and size returns it, and any other request
	// replaces it.
	if (resampled && resampled->getWidth () == width && resampled->getHeight () == height &&
	    std::equal (part, part + 4, resampledPart))
		return resampled.get ();
	// The old copy is dropped before the new one is allocated, so a failed request leaves the
	// cache empty.
	resampled.reset ();
	if (!usableSize (width, height))
		return nullptr;
	auto made = std::make_unique<GdiDibSection> (width, height);
	if (!made->isValid ())
		return nullptr;
	// Pending GDI drawing into the source section is flushed so the pixels read below are current.
	GdiFlush ();
	const int32_t stride = section->getWidth ();
	// The source pointer starts at the part's top-left pixel, while the stride stays the full
	// section width so each row steps over the rest of the section.
	resample (section->getPixels () + static_cast<size_t> (y0) * static_cast<size_t> (stride) + static_cast<size_t> (x0),
	          x1 - x0, y1 - y0, stride, made->getPixels (), width, height);
	resampled = std::move (made);
	std::copy (part, part + 4, resampledPart);
	return resampled.get ();
}

namespace {

// The source pixels (and their weights) that make each output pixel along
// one axis: the covered span's area when shrinking, the two nearest pixel
// centres when growing.
struct Taps
{
	std::vector<int32_t> first; // per output pixel
	std::vector<int32_t> count;
	std::vector<float> weights; // count[o] weights per output pixel, packed
	std::vector<size_t> start;
};

Taps tapsFor (int32_t in, int32_t out)
{
	Taps t;
	const double step = static_cast<double> (in) / out;
	for (int32_t o = 0; o < out; ++o)
	{
		// start[o] is where output o's weights begin in the packed weights array.
		t.start.push_back (t.weights.size ());
		// A step of exactly 1 takes the growing branch, where every centre lands on a pixel (f is
		// 0), so pixels are copied one to one.
		if (step > 1.)
		{
			const double lo = o * step, hi = std::min<double> (in, (o + 1) * step);
			const auto i0 = static_cast<int32_t> (lo);
			// ceil(hi) includes a partly covered last pixel; capping at 'in' keeps the span inside
			// the part.
			const auto i1 = std::min (in, static_cast<int32_t> (std::ceil (hi)));
			for (int32_t i = i0; i < i1; ++i)
				t.weights.push_back (static_cast<float> ((std::min<double> (hi, i + 1) - std::max<double> (lo, i)) / step));
			t.first.push_back (i0);
			t.count.push_back (i1 - i0);
		}
		else
		{
			// The output centre mapped into source coordinates, clamped to [0, in - 1] so edge
			// outputs repeat the edge pixel instead of reading outside the part.
			const double c = std::max (0., std::min (in - 1., (o + 0.5) * step - 0.5));
			const auto i0 = static_cast<int32_t> (c);
			const auto f = static_cast<float> (c - i0);
			t.first.push_back (i0);
			// A single tap when the centre sits exactly on a pixel or on the last pixel, so no
			// weight reaches past the part.
			if (i0 + 1 < in && f > 0.f)
			{
				t.weights.push_back (1.f - f);
				t.weights.push_back (f);
				t.count.push_back (2);
			}
			else
			{
				t.weights.push_back (1.f);
				t.count.push_back (1);
			}
		}
	}
	return t;
}

// Resamples premultiplied pixels: rows first into floats, then columns.
void resample (const uint32_t* src, int32_t sw, int32_t sh, int32_t stride, uint32_t* dst, int32_t dw, int32_t dh)
{
	const Taps tx = tapsFor (sw, dw), ty = tapsFor (sh, dh);
	// Intermediate buffer of dw x sh pixels, four float channels each, filtered horizontally only.
	std::vector<float> rows (static_cast<size_t> (dw) * static_cast<size_t> (sh) * 4);
	for (int32_t y = 0; y < sh; ++y)
	{
		const uint32_t* in = src + static_cast<size_t> (y) * static_cast<size_t> (stride);
		float* out = rows.data () + static_cast<size_t> (y) * static_cast<size_t> (dw) * 4;
		for (int32_t x = 0; x < dw; ++x)
		{
			float acc[4] = {0, 0, 0, 0};
			const float* w = tx.weights.data () + tx.start[static_cast<size_t> (x)];
			for (int32_t k = 0; k < tx.count[static_cast<size_t> (x)]; ++k)
			{
				const uint32_t p = in[tx.first[static_cast<size_t> (x)] + k];
				// Channel c is byte c of the pixel (0 blue up to 3 alpha); all four are filtered
				// alike because the pixels are premultiplied.
				for (int c = 0; c < 4; ++c)
					acc[c] += w[k] * static_cast<float> ((p >> (8 * c)) & 0xFF);
			}
			std::copy (acc, acc + 4, out + static_cast<size_t> (x) * 4);
		}
	}
	// Vertical pass: each output row mixes count[y] rows of the intermediate buffer, with the same
	// weights for every column.
	for (int32_t y = 0; y < dh; ++y)
	{
		uint32_t* out = dst + static_cast<size_t> (y) * static_cast<size_t> (dw);
		const float* w = ty.weights.data () + ty.start[static_cast<size_t> (y)];
		for (int32_t x = 0; x < dw; ++x)
		{
			float acc[4] = {0, 0, 0, 0};
			for (int32_t k = 0; k < ty.count[static_cast<size_t> (y)]; ++k)
			{
				const float* p = rows.data () +
				                 (static_cast<size_t> (ty.first[static_cast<size_t> (y)] + k) * static_cast<size_t> (dw) +
				                  static_cast<size_t> (x)) * 4;
				for (int c = 0; c < 4; ++c)
					acc[c] += w[k] * p[c];
			}
			uint32_t v[4];
			// Rounded and clamped to 0..255, since accumulated float error can stray slightly
			// outside that range.
			for (int c = 0; c < 4; ++c)
				v[c] = static_cast<uint32_t> (std::lround (std::max (0.f, std::min (255.f, acc[c]))));
			// Premultiplied: no colour channel above the alpha.
			for (int c = 0; c < 3; ++c)
				v[c] = std::min (v[c], v[3]);
			out[x] = v[0] | (v[1] << 8) | (v[2] << 16) | (v[3] << 24);
		}
	}
}

bool usableSize (int64_t w, int64_t h)
{
	// Both sides must be in 1..kMaxDimension and the area at most 2^28 pixels (1 GiB at four bytes
	// each); int64 keeps the product from overflowing.
	return w > 0 && h > 0 && w <= GdiBitmap::kMaxDimension && h <= GdiBitmap::kMaxDimension && w * h <= (int64_t (1) << 28);
}

inline uint32_t premultiply (uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
	// Rounds to nearest: c = 255 with a = 128 gives (32640 + 127) / 255 = 128.
	auto mul = [a] (uint32_t c) { return (c * a + 127) / 255; };
	return (a << 24) | (mul (r) << 16) | (mul (g) << 8) | mul (b);
}

std::unique_ptr<IPlatformBitmap> wrap (std::unique_ptr<GdiDibSection> section)
{
	// A section whose allocation failed gives null rather than an empty bitmap.
	if (!section->isValid ())
		return nullptr;
	return std::make_unique<GdiBitmap> (std::move (section));
}

} // namespace

std::unique_ptr<IPlatformBitmap> IPlatformBitmap::createFromPNG (const uint8_t* data, size_t size)
{
	static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
	// Data without the PNG signature is refused before stb_image sees it; sizes above INT_MAX are
	// refused because stb_image takes an int length.
	if (!data || size < sizeof (kSignature) || size > INT_MAX || std::memcmp (data, kSignature, sizeof (kSignature)) != 0)
		return nullptr;
	int w = 0, h = 0, channels = 0;
	const int length = static_cast<int> (size);
	// Only the header is read here, so oversized images are refused before the full decode
	// allocates anything.
	if (!stbi_info_from_memory (data, length, &w, &h, &channels) || !usableSize (w, h))
		return nullptr;
	// Asking for 4 channels makes the output RGBA whatever the source's channel count.
	stbi_uc* rgba = stbi_load_from_memory (data, length, &w, &h, &channels, 4);
	if (!rgba)
		return nullptr;
	std::unique_ptr<IPlatformBitmap> result;
	// Checked again because the load writes w and h afresh.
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
				// stb_image gives R, G, B, A bytes; they are reordered into premultiplied
				// 0xAARRGGBB.
				out[i] = premultiply (p[3], p[0], p[1], p[2]);
			}
			result = wrap (std::move (section));
		}
	}
	// The decoded buffer is freed on every path after a successful load, whether or not a bitmap
	// was made.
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
		// Input is straight 0xAARRGGBB; only the colour bytes are scaled by alpha.
		out[i] = premultiply (p >> 24, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
	}
	return wrap (std::move (section));
}

} // namespace VSTGUI
