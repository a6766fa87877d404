#pragma once
// A view with a value in a range, bound by its tag to a parameter and
// reporting user changes to its listener.

#include "../CView.h"
#include "IControlListener.h"

namespace VSTGUI {

// Orientation and direction styles of sliders and meters.
enum CControlOrientation : int32
{
	kHorizontal = 1 << 0,
	kVertical = 1 << 1,
	kLeft = 1 << 2,
	kRight = 1 << 3,
	kTop = 1 << 4,
	kBottom = 1 << 5
};

class CControl : public CView
{
public:
	CControl (const CRect& size, IControlListener* listener = nullptr, int32 tag = -1, CBitmap* background = nullptr);
	CControl (const CControl& other);

	// ---- value -----------------------------------------------------------
	// Stores the value limited to the range; NaN is ignored. A change marks
	// the view dirty (it is redrawn on the next invalidation).
	virtual void setValue (float value);
	float getValue () const { return value; }
	// The value mapped onto 0..1 (0 for an empty range).
	virtual float getValueNormalized () const;
	virtual void setValueNormalized (float normalized);
	// Limits min and max to finite values; min above max swaps them.
	virtual void setMin (float v);
	float getMin () const { return vmin; }
	virtual void setMax (float v);
	float getMax () const { return vmax; }
	float getRange () const { return vmax - vmin; }
	virtual void setDefaultValue (float v);
	float getDefaultValue () const { return defaultValue; }
	void setWheelInc (float v) { wheelInc = v; }
	float getWheelInc () const { return wheelInc; }
	// Brings the value back into the range.
	virtual void bounceValue ();
	// Remembers the value that the current gesture started from.
	void setOldValue (float v) { oldValue = v; }
	float getOldValue () const { return oldValue; }

	// ---- binding ---------------------------------------------------------
	virtual void setTag (int32 t) { tag = t; }
	int32 getTag () const { return tag; }
	virtual void setListener (IControlListener* l) { listener = l; }
	IControlListener* getListener () const { return listener; }

	// ---- gestures --------------------------------------------------------
	// Reports the current value to the listener.
	virtual void valueChanged ();
	virtual void beginEdit ();
	virtual void endEdit ();
	bool isEditing () const { return editing > 0; }
	// With the default-value modifier held: sets the default value as one
	// complete gesture and answers true.
	bool checkDefaultValue (const CButtonState& buttons);

	// The wheel moves the value by the wheel increment per notch (a tenth of
	// it with the zoom modifier) as one gesture.
	bool onWheel (const CPoint& where, CMouseWheelAxis axis, float distance, const CButtonState& buttons) override;
	void draw (CDrawContext* context) override;

protected:
	IControlListener* listener;
	int32 tag;
	float value {0.f};
	float oldValue {1.f};
	float vmin {0.f};
	float vmax {1.f};
	float defaultValue {0.5f};
	float wheelInc {0.1f};
	int32 editing {0};
};

} // namespace VSTGUI
