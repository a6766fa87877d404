#pragma once
// The XY pad of panel descriptions, in two modes. As a joystick the handle
// goes anywhere in the square; as a track pad it stays inside the diamond
// through the four edge midpoints and keeps its last point inside when the
// pointer leaves it. The parameter's y grows upward, the pad's downward:
// values are flipped on the way out and back in.

#include "vstgui/lib/controls/CXYPad.h"

namespace VSTGUI {

class CXYPadKV : public CXYPad
{
public:
	explicit CXYPadKV (const CRect& size);
	CXYPadKV (const CXYPadKV& other) = default;

	void setTrackPadMode (bool state) { trackPadMode = state; setDirty (); }
	bool isTrackPadMode () const { return trackPadMode; }
	// Whether pad coordinates lie inside the track-pad diamond.
	bool insideDiamond (float x, float y) const;

	void draw (CDrawContext* context) override;
	CMouseEventResult onMouseDown (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult onMouseMoved (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult onMouseUp (CPoint& where, const CButtonState& buttons) override;
	void setValue (float value) override;
	CView* newCopy () const override { return new CXYPadKV (*this); }

	bool dragging {false};
	bool trackPadMode {false};
	float diamondX[4] {0.f, 0.5f, 1.f, 0.5f};
	float diamondY[4] {0.5f, 0.f, 0.5f, 1.f};
	float lastX {0.f};
	float lastY {0.f};

private:
	static bool onlyLeftButton (const CButtonState& buttons);
};

} // namespace VSTGUI
