#pragma once
// Bitmap pixels as a premultiplied 32-bit DIB section in a memory DC of its
// own, ready to be the source of AlphaBlend. For a device scale that no
// representation of a bitmap was drawn for, the pixels are resampled once
// to the size needed (area-averaged when shrinking, bilinear when growing)
// and that copy is kept, so AlphaBlend always copies pixel for pixel.

#include "../platform/IPlatformBitmap.h"

#include "GdiDibSection.h"

#include <memory>

namespace VSTGUI {

class GdiBitmap : public IPlatformBitmap
{
public:
	explicit GdiBitmap (std::unique_ptr<GdiDibSection> pixels);

	CPoint getSize () const override;
	const GdiDibSection& getSection () const { return *section; }
	// The part [x0, x1) x [y0, y1) of these pixels resampled to width x
	// height, its edges padded so that nothing outside the part is mixed
	// in (a filmstrip frame takes nothing from its neighbours). Made on
	// first use and kept until another part or size is asked for; null
	// when it cannot be made.
	const GdiDibSection* getResampled (int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t width, int32_t height);

	// The largest width or height accepted, in pixels.
	static constexpr int32_t kMaxDimension = 32767;

private:
	std::unique_ptr<GdiDibSection> section;
	std::unique_ptr<GdiDibSection> resampled;
	int32_t resampledPart[4] {0, 0, 0, 0};
};

} // namespace VSTGUI
