#pragma once
// Bitmap pixels as a premultiplied 32-bit DIB section in a memory DC of its
// own, ready to be the source of AlphaBlend.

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

	// The largest width or height accepted, in pixels.
	static constexpr int32_t kMaxDimension = 32767;

private:
	std::unique_ptr<GdiDibSection> section;
};

} // namespace VSTGUI
