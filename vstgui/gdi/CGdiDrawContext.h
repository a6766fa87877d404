#pragma once
// The drawing context on GDI. It draws on a memory DC that has a top-down
// 32-bit DIB section selected (a GdiDibSection, or any DC set up the same
// way) and keeps the pixels premultiplied ARGB with a correct alpha byte.
//
// Plain GDI writes 0 into the alpha byte of whatever it touches, so shapes
// and text are not drawn on the target directly: GDI rasterises them in
// white into a scratch mask of the same size, and the mask is then used as
// coverage to blend the colour (with its alpha and the global alpha) over
// the target. Filled rectangles are written directly; bitmaps go through
// AlphaBlend, which handles premultiplied alpha itself.
//
// The translation and the scale are kept here: every coordinate, line width
// and font size is multiplied on its way to GDI, so GDI draws at the
// device's resolution (text with a font made at the scaled size, bitmaps
// from the representation for the scale, resampled once when none fits
// exactly). The clip is the DC's clip region, narrowed with
// IntersectClipRect and bracketed by SaveDC/RestoreDC, and the same
// rectangle bounds the blending.

#include "../lib/CDrawContext.h"

#include "GdiDibSection.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace VSTGUI {

class CGdiDrawContext : public CDrawContext
{
public:
	// 'dc' must have a 32-bit top-down DIB section selected; surfaceRect is
	// the device area to draw on (limited to the section's size). The
	// context leaves the DC's state as it found it when destroyed.
	CGdiDrawContext (HDC dc, const CRect& surfaceRect);
	~CGdiDrawContext () override;
	CGdiDrawContext (const CGdiDrawContext&) = delete;
	CGdiDrawContext& operator= (const CGdiDrawContext&) = delete;

	// False when the DC has no usable DIB section; such a context draws
	// nothing.
	bool isValid () const { return pixels != nullptr; }
	HDC getDC () const { return dc; }

	void drawLine (const CPoint& from, const CPoint& to) override;
	void drawRect (const CRect& r, CDrawStyle style = kDrawStroked) override;
	void drawRoundRect (const CRect& r, CCoord radius, CDrawStyle style = kDrawStroked) override;
	void drawEllipse (const CRect& r, CDrawStyle style = kDrawStroked) override;
	void drawArc (const CRect& r, double startAngle, double endAngle, CDrawStyle style = kDrawStroked) override;
	void drawPolygon (const std::vector<CPoint>& points, CDrawStyle style = kDrawStroked) override;
	void drawString (const std::string& text, const CRect& r, CHoriTxtAlign align = kCenterText) override;
	CCoord getStringWidth (const std::string& text) override;
	void drawBitmap (CBitmap* bitmap, const CRect& dest, const CPoint& offset = CPoint (), float alpha = 1.f) override;
	CRect getSurfaceRect () const override { return surfaceRect; }

protected:
	void platformSave () override;
	void platformRestore () override;
	void platformTranslate (CCoord dx, CCoord dy) override;
	void platformScale (CCoord factor) override;
	void platformClip (const CRect& userRect) override;

private:
	struct Box
	{
		int32_t left, top, right, bottom;
		bool empty () const { return right <= left || bottom <= top; }
	};

	// The current clip in device pixels, limited to the surface.
	Box deviceClip () const;
	// A user-space rectangle in device pixels (edges rounded).
	Box toDevice (const CRect& r) const;
	POINT toDevicePoint (const CPoint& p) const;
	// A user x or y in device pixels, not rounded.
	double deviceX (double x) const { return (x + state.offset.x) * state.scale; }
	double deviceY (double y) const { return (y + state.offset.y) * state.scale; }
	// Prepares the scratch mask for drawing inside 'area' (device pixels,
	// already clipped): clears it there and returns its DC, or null.
	HDC beginMask (const Box& area);
	// Blends 'color' over the target inside 'area' with the mask as coverage.
	void blendMask (const Box& area, const CColor& color);
	// Fills 'area' (device pixels, clipped) with 'color' without a mask.
	void fillBox (const Box& area, const CColor& color);
	HPEN strokePen ();
	HFONT currentFont ();
	// Runs 'rasterise' for the fill and/or the stroke of a shape whose
	// device bounds are 'bounds', blending the fill and frame colours.
	template <typename Rasterise>
	void drawShape (Box bounds, CDrawStyle style, Rasterise rasterise);

	HDC dc;
	CRect surfaceRect;
	Box surface {0, 0, 0, 0};
	uint32_t* pixels {nullptr};
	int32_t stride {0}; // in pixels
	int savedDC {0};
	std::unique_ptr<GdiDibSection> mask;
	std::vector<std::pair<int32_t, HPEN>> pens; // white geometric pens by width
	std::wstring wideText;                      // reused for UTF-16 conversions
	std::vector<POINT> fillPoints, strokePoints; // reused for polygons
	HFONT lastFont {nullptr};
	CFontDesc lastFontDesc;
	CCoord lastFontScale {1};
	bool lastFontAntialias {true};
	uint32_t lastFontGeneration {0};
};

} // namespace VSTGUI
