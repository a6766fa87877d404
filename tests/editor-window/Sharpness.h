#pragma once
// Whether a picture drawn at twice the size is really drawn at that
// resolution or only stretched. The measure is the high-frequency energy:
// the sum of squared differences between neighbouring pixels. Stretching a
// picture smoothly (as a bitmap drawn at 2x is filtered) spreads every edge
// over two pixels at half the step, which leaves the sum about where it was
// at 1x; a picture drawn at 2x keeps its edges one pixel sharp along twice
// the length, which about doubles it. So the 2x picture is compared with
// the 1x picture stretched to 2x: about 1 means stretched, about 2 sharp.

#include "vstgui/lib/COffscreenContext.h"

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace PanelTest {

// The sum of squared differences of the colour channels between each pixel
// and its right and lower neighbours.
inline double highFrequencyEnergy (const VSTGUI::COffscreenImage& image)
{
	double energy = 0;
	auto channel = [] (uint32_t p, int shift) { return static_cast<double> ((p >> shift) & 0xFF); };
	for (int32_t y = 0; y < image.getHeight (); ++y)
	{
		for (int32_t x = 0; x < image.getWidth (); ++x)
		{
			const uint32_t p = image.getPixel (x, y);
			for (const auto& [dx, dy] : {std::pair<int, int> {1, 0}, std::pair<int, int> {0, 1}})
			{
				if (x + dx >= image.getWidth () || y + dy >= image.getHeight ())
					continue;
				const uint32_t q = image.getPixel (x + dx, y + dy);
				for (int shift : {0, 8, 16})
				{
					const double d = channel (p, shift) - channel (q, shift);
					energy += d * d;
				}
			}
		}
	}
	return energy;
}

// The picture stretched to twice its size with bilinear filtering, as a
// bitmap drawn at 2x is (pixel centres line up as cairo's do).
inline VSTGUI::COffscreenImage stretchTwice (const VSTGUI::COffscreenImage& image)
{
	const int32_t w = image.getWidth (), h = image.getHeight ();
	std::vector<uint32_t> pixels (static_cast<size_t> (4 * w * h));
	auto at = [&] (int32_t x, int32_t y) {
		x = x < 0 ? 0 : (x >= w ? w - 1 : x);
		y = y < 0 ? 0 : (y >= h ? h - 1 : y);
		return image.getPixel (x, y);
	};
	for (int32_t y = 0; y < 2 * h; ++y)
	{
		for (int32_t x = 0; x < 2 * w; ++x)
		{
			// The source position of the pixel's centre.
			const double sx = (x + 0.5) / 2 - 0.5, sy = (y + 0.5) / 2 - 0.5;
			const int32_t x0 = static_cast<int32_t> (std::floor (sx)), y0 = static_cast<int32_t> (std::floor (sy));
			const double fx = sx - x0, fy = sy - y0;
			uint32_t out = 0xFF000000u;
			for (int shift : {0, 8, 16})
			{
				auto c = [&] (uint32_t p) { return static_cast<double> ((p >> shift) & 0xFF); };
				const double top = c (at (x0, y0)) * (1 - fx) + c (at (x0 + 1, y0)) * fx;
				const double bottom = c (at (x0, y0 + 1)) * (1 - fx) + c (at (x0 + 1, y0 + 1)) * fx;
				out |= static_cast<uint32_t> (std::lround (top * (1 - fy) + bottom * fy)) << shift;
			}
			pixels[static_cast<size_t> (y * 2 * w + x)] = out;
		}
	}
	return VSTGUI::COffscreenImage (2 * w, 2 * h, std::move (pixels));
}

// The 2x picture's energy over that of the 1x picture stretched to 2x.
inline double sharpnessRatio (const VSTGUI::COffscreenImage& at2x, const VSTGUI::COffscreenImage& at1x)
{
	const double stretched = highFrequencyEnergy (stretchTwice (at1x));
	return stretched > 0 ? highFrequencyEnergy (at2x) / stretched : 0;
}

// Below this the 2x picture counts as stretched.
constexpr double kSharpRatio = 1.5;

} // namespace PanelTest
