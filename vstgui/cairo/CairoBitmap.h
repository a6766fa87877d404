#pragma once
// Bitmap pixels as a cairo image surface (premultiplied ARGB32).

#include "../platform/IPlatformBitmap.h"

#include <cairo.h>

namespace VSTGUI {

class CairoBitmap : public IPlatformBitmap
{
public:
	// Takes over the surface reference.
	explicit CairoBitmap (cairo_surface_t* surface);
	~CairoBitmap () override;
	CairoBitmap (const CairoBitmap&) = delete;
	CairoBitmap& operator= (const CairoBitmap&) = delete;

	CPoint getSize () const override;
	cairo_surface_t* getSurface () const { return surface; }

	// The largest width or height accepted, in pixels.
	static constexpr int32_t kMaxDimension = 32767;

private:
	cairo_surface_t* surface;
};

} // namespace VSTGUI
