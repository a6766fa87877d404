#pragma once
// A linear fader: a handle bitmap moving over a background. Vertical
// sliders have their minimum at the bottom unless the kTop style is set,
// horizontal ones at the left unless kRight is set. In free-click mode a
// click moves the handle's centre to the pointer; in touch mode only a drag
// that starts on the handle moves it; in relative touch mode a drag anywhere
// moves the handle by the distance dragged. Holding the zoom modifier
// divides the movement by the zoom factor.

#include "CControl.h"

namespace VSTGUI {

class CSlider : public CControl
{
public:
	enum Mode
	{
		kTouchMode,
		kRelativeTouchMode,
		kFreeClickMode
	};
	enum DrawStyle : int32
	{
		kDrawFrame = 1 << 0,
		kDrawBack = 1 << 1,
		kDrawValue = 1 << 2,
		kDrawValueFromCenter = 1 << 3,
		kDrawInverted = 1 << 4
	};

	CSlider (const CRect& size, IControlListener* listener, int32 tag, CBitmap* handle, CBitmap* background,
	         int32 style = kVertical | kBottom);
	CSlider (const CSlider& other) = default;

	void setMode (Mode m) { mode = m; }
	Mode getMode () const { return mode; }
	void setStyle (int32 s);
	int32 getStyle () const { return style; }
	void setHandle (CBitmap* bitmap);
	CBitmap* getHandle () const { return handle.get (); }
	// Where the background bitmap starts (bitmap-offset).
	void setOffset (const CPoint& p) { offset = p; }
	const CPoint& getOffset () const { return offset; }
	// Margin of the handle's travel from the view's edges (handle-offset).
	void setOffsetHandle (const CPoint& p);
	const CPoint& getOffsetHandle () const { return offsetHandle; }
	void setZoomFactor (double f);
	double getZoomFactor () const { return zoomFactor; }
	void setDrawStyle (int32 s) { drawStyle = s; }
	int32 getDrawStyle () const { return drawStyle; }
	void setBackColor (const CColor& c) { backColor = c; }
	void setFrameColor (const CColor& c) { frameColor = c; }
	void setValueColor (const CColor& c) { valueColor = c; }

	// The handle's rectangle for the current value (parent coordinates).
	CRect getHandleRect () const;

	void draw (CDrawContext* context) override;
	CMouseEventResult onMouseDown (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult onMouseMoved (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult onMouseUp (CPoint& where, const CButtonState& buttons) override;
	CView* newCopy () const override { return new CSlider (*this); }

private:
	bool isVertical () const { return (style & kHorizontal) == 0; }
	CPoint handleSize () const;
	// Pixels the handle can travel.
	CCoord travel () const;
	// The normalized value for a handle whose leading edge sits at the pointer
	// minus 'grab'.
	float normalizedFromPoint (const CPoint& where, CCoord grab) const;

	SharedPointer<CBitmap> handle;
	CPoint offset;
	CPoint offsetHandle;
	Mode mode {kFreeClickMode};
	int32 style;
	int32 drawStyle {0};
	double zoomFactor {10.};
	CColor backColor {kBlackCColor};
	CColor frameColor {kWhiteCColor};
	CColor valueColor {kWhiteCColor};

	struct MouseState
	{
		CCoord grab {0};
		CPoint anchorPoint;
		float anchorValue {0.f};
		int32 modifiers {0};
		bool active {false};
	} mouse;
};

} // namespace VSTGUI
