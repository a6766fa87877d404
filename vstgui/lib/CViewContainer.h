#pragma once
// A view that holds other views. Children are kept in drawing order (the
// last one lies on top), their rectangles are relative to the container's
// top-left corner, and mouse events go to the topmost child under the
// pointer. The container owns one reference to each child.

#include "CColor.h"
#include "CView.h"

#include <vector>

namespace VSTGUI {

class CViewContainer : public CView
{
public:
	explicit CViewContainer (const CRect& size);
	~CViewContainer () override;

	// Adds a view on top (or below 'before'), taking over the caller's
	// reference. Returns false (and releases the reference) for null or a
	// view that already has a parent.
	virtual bool addView (CView* view, CView* before = nullptr);
	// Removes a child; with 'withForget' the container's reference is
	// dropped, else it passes to the caller.
	virtual bool removeView (CView* view, bool withForget = true);
	virtual void removeAll (bool withForget = true);
	bool isChild (const CView* view) const;
	int32 getNbViews () const { return static_cast<int32> (children.size ()); }
	CView* getView (int32 index) const;
	// The topmost visible child under 'where' (container coordinates); with
	// 'deep' the search goes into child containers.
	CView* getViewAt (const CPoint& where, bool deep = false) const;

	void setBackgroundColor (const CColor& color);
	const CColor& getBackgroundColor () const { return backgroundColor; }
	void setBackgroundColorDrawStyle (CDrawStyle style);
	CDrawStyle getBackgroundColorDrawStyle () const { return backgroundColorDrawStyle; }
	// Where in the background bitmap the container's top-left corner lies.
	void setBackgroundOffset (const CPoint& offset);
	const CPoint& getBackgroundOffset () const { return backgroundOffset; }

	void draw (CDrawContext* context) override;
	void drawRect (CDrawContext* context, const CRect& updateRect) override;
	virtual void drawBackgroundRect (CDrawContext* context, const CRect& localRect);
	void invalidRect (const CRect& rect) override;

	CMouseEventResult onMouseDown (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult onMouseMoved (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult onMouseUp (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult onMouseExited (CPoint& where, const CButtonState& buttons) override;
	bool onWheel (const CPoint& where, CMouseWheelAxis axis, float distance, const CButtonState& buttons) override;

protected:
	std::vector<CView*> children;
	CView* mouseDownView {nullptr};
	CView* hoverView {nullptr};
	CColor backgroundColor {kBlackCColor};
	CDrawStyle backgroundColorDrawStyle {kDrawFilledAndStroked};
	CPoint backgroundOffset;
};

} // namespace VSTGUI
