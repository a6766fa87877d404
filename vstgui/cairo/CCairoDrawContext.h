#pragma once
// The drawing context on cairo. Made from any cairo_t: an image surface for
// off-screen rendering, an Xlib surface for a window. The context takes its
// own reference to the cairo_t and leaves the caller's state as it found it.
// Under scaleBy() cairo's matrix carries the scale: paths are filled at the
// device's resolution, fonts are made for the scaled matrix, and bitmaps
// are drawn from the representation that suits the device scale.

#include "../lib/CDrawContext.h"

#include <cairo.h>

namespace VSTGUI {

class CCairoDrawContext : public CDrawContext
{
public:
	// The surface area is taken from the cairo_t's clip extents.
	explicit CCairoDrawContext (cairo_t* cr);
	CCairoDrawContext (cairo_t* cr, const CRect& surfaceRect);
	~CCairoDrawContext () override;
	CCairoDrawContext (const CCairoDrawContext&) = delete;
	CCairoDrawContext& operator= (const CCairoDrawContext&) = delete;

	cairo_t* getCairo () const { return cr; }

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
	void setSourceColor (const CColor& c);
	// Fills and/or strokes the current path.
	void finishPath (CDrawStyle style);
	void applyAntialias ();

	cairo_t* cr;
	CRect surfaceRect;
};

} // namespace VSTGUI
