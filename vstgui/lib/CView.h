#pragma once
// The base of everything on a panel. A view's rectangle is in the
// coordinates of its parent container, and so are the points of the mouse
// events it receives.

#include "CBitmap.h"
#include "CButtonState.h"
#include "CDrawContext.h"
#include "CRect.h"
#include "VSTGUIBase.h"

#include <map>
#include <string>

namespace VSTGUI {

class CFrame;
class CViewContainer;

class CView : public CBaseObject
{
public:
	explicit CView (const CRect& size);
	CView (const CView& other);
	~CView () override;

	// ---- drawing ---------------------------------------------------------
	// Draws the whole view; the default draws the background bitmap.
	virtual void draw (CDrawContext* context);
	// Draws the part of the view inside updateRect (parent coordinates).
	virtual void drawRect (CDrawContext* context, const CRect& updateRect);
	// Asks for the view to be redrawn.
	virtual void invalid () { invalidRect (size); }
	virtual void invalidRect (const CRect& rect);
	virtual void setDirty (bool state = true) { dirty = state; }
	bool isDirty () const { return dirty; }

	// ---- mouse and keyboard ----------------------------------------------
	virtual CMouseEventResult onMouseDown (CPoint& where, const CButtonState& buttons);
	virtual CMouseEventResult onMouseMoved (CPoint& where, const CButtonState& buttons);
	virtual CMouseEventResult onMouseUp (CPoint& where, const CButtonState& buttons);
	virtual CMouseEventResult onMouseExited (CPoint& where, const CButtonState& buttons);
	virtual bool onWheel (const CPoint& where, CMouseWheelAxis axis, float distance, const CButtonState& buttons);
	// 1 when the key was used, -1 when not.
	virtual int32 onKeyDown (VstKeyCode& key);
	virtual int32 onKeyUp (VstKeyCode& key);
	virtual bool hitTest (const CPoint& where, const CButtonState& buttons = CButtonState ());

	// Keyboard focus, given by the frame.
	virtual void takeFocus () {}
	virtual void looseFocus () {}
	void setWantsFocus (bool state) { wantsFocus = state; }
	bool getWantsFocus () const { return wantsFocus; }

	// ---- geometry --------------------------------------------------------
	// Sets the rectangle. NaN edges become 0, edges are limited to
	// +-kMaxCoord and a rectangle turned inside out becomes empty.
	virtual void setViewSize (const CRect& rect, bool invalidate = true);
	const CRect& getViewSize () const { return size; }
	CCoord getWidth () const { return size.getWidth (); }
	CCoord getHeight () const { return size.getHeight (); }
	CRect& getViewSize (CRect& r) const { return r = size; }
	// Converts a point from this view's (parent) coordinates to frame
	// coordinates and back.
	CPoint& localToFrame (CPoint& point) const;
	CPoint& frameToLocal (CPoint& point) const;

	static constexpr CCoord kMaxCoord = 100000.;

	// ---- flags -----------------------------------------------------------
	virtual void setMouseEnabled (bool state) { mouseEnabled = state; }
	bool getMouseEnabled () const { return mouseEnabled; }
	virtual void setTransparency (bool state);
	bool getTransparency () const { return transparent; }
	virtual void setVisible (bool state);
	bool isVisible () const { return visible && alphaValue > 0.f; }
	void setAlphaValue (float alpha);
	float getAlphaValue () const { return alphaValue; }

	// ---- bitmaps ---------------------------------------------------------
	virtual void setBackground (CBitmap* bitmap);
	CBitmap* getBackground () const { return background.get (); }
	// The bitmap shown while the view is not mouse-enabled, if any.
	virtual void setDisabledBackground (CBitmap* bitmap);
	CBitmap* getDisabledBackground () const { return disabledBackground.get (); }
	// The background when drawing: the disabled one for a view that is not
	// mouse-enabled, when there is one.
	CBitmap* getDrawBackground () const;

	// ---- attributes ------------------------------------------------------
	// Free-form named values that the editor and the description reader
	// keep with a view (for example its custom-view name).
	void setAttribute (const std::string& name, const std::string& value) { attributes[name] = value; }
	bool getAttribute (const std::string& name, std::string& value) const;
	bool removeAttribute (const std::string& name) { return attributes.erase (name) != 0; }

	// ---- hierarchy -------------------------------------------------------
	virtual void attached (CViewContainer* parent);
	virtual void removed (CViewContainer* parent);
	bool isAttached () const { return parentView != nullptr; }
	CViewContainer* getParentView () const { return parentView; }
	CFrame* getFrame () const;
	// A copy of the view of the same class, or null when the class cannot
	// be copied.
	virtual CView* newCopy () const { return nullptr; }

protected:
	CRect size;
	CViewContainer* parentView {nullptr};
	SharedPointer<CBitmap> background;
	SharedPointer<CBitmap> disabledBackground;
	std::map<std::string, std::string> attributes;
	float alphaValue {1.f};
	bool dirty {false};
	bool mouseEnabled {true};
	bool transparent {false};
	bool visible {true};
	bool wantsFocus {false};
};

} // namespace VSTGUI
