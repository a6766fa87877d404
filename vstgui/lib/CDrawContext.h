#pragma once
// The drawing seam. Views draw only through this interface; each platform
// supplies one implementation (cairo or GDI). Coordinates are in the current
// user space: translate() moves its origin, scaleBy() magnifies it,
// clipRect() narrows the drawing area, and saveGlobalState() and
// restoreGlobalState() bracket all of them together with the colours, line
// width and font.
//
// A user point maps to the device as  device = scale * (user + offset).
// Scaling divides the offset already accumulated, so a translate() before
// and after a scaleBy() both stay in the user units of their moment. The
// clip is kept in device pixels so that it survives any mix of the two.

#include "CColor.h"
#include "CFontDesc.h"
#include "CRect.h"

#include <string>
#include <vector>

namespace VSTGUI {

class CBitmap;

enum CDrawStyle
{
	kDrawStroked = 0,
	kDrawFilled,
	kDrawFilledAndStroked
};

enum CHoriTxtAlign
{
	kLeftText = 0,
	kCenterText,
	kRightText
};

class CDrawContext
{
public:
	virtual ~CDrawContext () = default;

	// ---- state -----------------------------------------------------------
	void saveGlobalState ();
	void restoreGlobalState ();
	void translate (CCoord dx, CCoord dy);
	// The accumulated translation from the device origin, in user units.
	CPoint getOffset () const { return state.offset; }
	// Scales user space by 'factor' (> 0, finite) from here on, like a
	// cairo_scale: after it one user unit is 'factor' times as large as
	// before. Saved and restored with the global state. Other factors are
	// ignored.
	void scaleBy (CCoord factor);
	// The accumulated scale from user space to device pixels (1 unless scaled).
	CCoord getScaleFactor () const { return state.scale; }
	// Intersects the clip area with r (in user space).
	void clipRect (const CRect& r);
	// The clip area in user space.
	CRect getClipRect () const;
	// Narrows the clip until the matching popClip (which also undoes any
	// translation and state change made in between).
	void pushClip (const CRect& r)
	{
		saveGlobalState ();
		clipRect (r);
	}
	void popClip () { restoreGlobalState (); }

	void setLineWidth (CCoord width) { state.lineWidth = width > 0 ? width : 1; }
	CCoord getLineWidth () const { return state.lineWidth; }
	void setFrameColor (const CColor& c) { state.frameColor = c; }
	const CColor& getFrameColor () const { return state.frameColor; }
	void setFillColor (const CColor& c) { state.fillColor = c; }
	const CColor& getFillColor () const { return state.fillColor; }
	void setFontColor (const CColor& c) { state.fontColor = c; }
	const CColor& getFontColor () const { return state.fontColor; }
	void setFont (const CFontDesc& f) { state.font = f; }
	const CFontDesc& getFont () const { return state.font; }
	void setAntialias (bool on) { state.antialias = on; }
	bool getAntialias () const { return state.antialias; }
	// Global alpha applied to everything drawn, 0..1.
	void setGlobalAlpha (float a) { state.globalAlpha = a >= 0.f && a <= 1.f ? a : (a > 1.f ? 1.f : 0.f); }
	float getGlobalAlpha () const { return state.globalAlpha; }

	// ---- primitives ------------------------------------------------------
	virtual void drawLine (const CPoint& from, const CPoint& to) = 0;
	virtual void drawRect (const CRect& r, CDrawStyle style = kDrawStroked) = 0;
	virtual void drawRoundRect (const CRect& r, CCoord radius, CDrawStyle style = kDrawStroked) = 0;
	virtual void drawEllipse (const CRect& r, CDrawStyle style = kDrawStroked) = 0;
	// An arc of the ellipse in r, angles in degrees, 0 at three o'clock and
	// growing clockwise on screen (y points down).
	virtual void drawArc (const CRect& r, double startAngle, double endAngle, CDrawStyle style = kDrawStroked) = 0;
	virtual void drawPolygon (const std::vector<CPoint>& points, CDrawStyle style = kDrawStroked) = 0;

	// UTF-8 text in the current font and font colour, vertically centred in r
	// and aligned horizontally as asked; clipped to r.
	virtual void drawString (const std::string& text, const CRect& r, CHoriTxtAlign align = kCenterText) = 0;
	virtual CCoord getStringWidth (const std::string& text) = 0;

	// Draws the part of the bitmap that starts at 'offset' into 'dest',
	// multiplied by alpha (and the global alpha). Nothing is drawn for a
	// bitmap without pixels.
	virtual void drawBitmap (CBitmap* bitmap, const CRect& dest, const CPoint& offset = CPoint (), float alpha = 1.f) = 0;

	// The device area this context draws on, in device pixels.
	virtual CRect getSurfaceRect () const = 0;

protected:
	struct State
	{
		CPoint offset;
		CCoord scale {1};
		CRect clip {-1e9, -1e9, 1e9, 1e9}; // device coordinates
		CCoord lineWidth {1};
		CColor frameColor {kBlackCColor};
		CColor fillColor {kWhiteCColor};
		CColor fontColor {kBlackCColor};
		CFontDesc font;
		bool antialias {true};
		float globalAlpha {1.f};
	};

	// Platform hooks for the state operations above; the base class keeps
	// the bookkeeping.
	virtual void platformSave () = 0;
	virtual void platformRestore () = 0;
	virtual void platformTranslate (CCoord dx, CCoord dy) = 0;
	// Called with a valid factor after the state's scale has changed.
	virtual void platformScale (CCoord factor) = 0;
	virtual void platformClip (const CRect& userRect) = 0;

	State state;

private:
	std::vector<State> stack;
};

} // namespace VSTGUI
