#pragma once
// The top view of a panel. It sits on a platform frame (a native window or
// the in-memory one), collects invalid areas and hands them to it, routes
// mouse and keyboard events (a view that took a mouse down gets the moves
// and the up even outside itself; keys go to the focus view; a modal view,
// such as an open pop-up menu, gets every event), and runs one timer.
// Files dragged onto the panel go to the drop handler its owner sets.
//
// The frame has a zoom: its views stay in frame units (the panel's own
// size), while the platform frame is zoom times as large in device pixels.
// The frame converts at the seam: event positions from the platform are
// divided by the zoom, invalid areas multiplied by it (rounded outward, with
// a pixel to spare for antialiased edges), and each paint scales the draw
// context by the zoom and draws the frame units that cover the device area.
// At zoom 1 nothing is converted, so drawing stays exactly what it was.

#include "../platform/IPlatformFrame.h"
#include "CViewContainer.h"
#include "VSTGUIEditorInterface.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace VSTGUI {

// Takes files dragged onto a frame from a file manager. The frame asks it
// as the pointer moves during the drag, then hands it the files dropped.
// Coordinates are the frame's.
class IFileDropHandler
{
public:
	virtual ~IFileDropHandler () = default;

	// Whether files dropped at 'where' would be taken (the drag's cursor
	// shows the answer).
	virtual bool wantsFilesAt (const CPoint& where) = 0;
	// The files dropped at 'where', all of them, as local paths in UTF-8:
	// the handler picks what it can use. True when it took them.
	virtual bool dropFiles (const CPoint& where, const std::vector<std::string>& paths) = 0;
	// The drag left the frame (or was given up) without a drop.
	virtual void dragLeft () {}
};

class CFrame : public CViewContainer, public IPlatformFrameCallback
{
public:
	// The frame's rectangle always starts at 0, 0.
	CFrame (const CRect& size, VSTGUIEditorInterface* editor = nullptr);
	~CFrame () override;

	// Creates the platform frame inside a native parent. False when the
	// platform type has no back end or creation failed.
	bool open (void* parent, PlatformType type = PlatformType::kNull);
	// Takes a platform frame made by the caller (which must call back into
	// this frame).
	void attachPlatformFrame (std::unique_ptr<IPlatformFrame> platformFrame);
	// Removes every view, destroys the platform frame and releases the
	// reference the frame was created with.
	void close ();
	IPlatformFrame* getPlatformFrame () const { return platformFrame.get (); }
	VSTGUIEditorInterface* getEditor () const { return editor; }
	void setEditor (VSTGUIEditorInterface* e) { editor = e; }
	// The editor's knob mode, or circular mode without an editor.
	int32 getKnobMode () const;

	// ---- zoom ------------------------------------------------------------
	static constexpr double kMinZoom = 0.75;
	static constexpr double kMaxZoom = 3.0;
	// Sets the zoom (clamped to kMinZoom..kMaxZoom; not a finite number
	// leaves it as it is), resizes the platform frame to the device size and
	// repaints everything.
	void setZoom (double zoom);
	double getZoom () const { return zoom; }
	// The frame's size in device pixels at the current zoom (the frame's
	// width and height times the zoom, rounded).
	CRect getDeviceSize () const;
	// A device position in frame units, and an area in frame units as the
	// device pixels that show it (rounded outward, with a pixel of margin
	// when zoomed, bounded by the device size).
	CPoint deviceToFrame (const CPoint& device) const;
	CRect frameToDevice (const CRect& rect) const;
	// The screen's scale changed under the platform frame (a window moved to
	// a monitor of another DPI). The owner decides the new zoom.
	void setScreenScaleHandler (std::function<void (double)> handler) { screenScaleHandler = std::move (handler); }

	// ---- invalidation ----------------------------------------------------
	void invalid () override { invalidRect (CRect (0, 0, getWidth (), getHeight ())); }
	void invalidRect (const CRect& rect) override;
	// The union of what was invalidated since the last paint.
	const CRect& getInvalidArea () const { return invalidArea; }
	void setViewSize (const CRect& rect, bool invalidate = true) override;

	// ---- focus and modality ----------------------------------------------
	void setFocusView (CView* view);
	CView* getFocusView () const { return focusView; }
	// Puts a view on top of everything and sends it every event until it is
	// removed with setModalView(nullptr). The frame takes over the caller's
	// reference.
	bool setModalView (CView* view);
	CView* getModalView () const { return modalView; }
	// Called by views as they leave the hierarchy.
	void onViewRemoved (CView* view);

	// ---- dropped files ---------------------------------------------------
	// The handler of files dragged onto the frame; null refuses them all.
	// It must stay alive while set: the frame forgets it when it closes, and
	// when the handler is a view, when that view leaves the frame.
	void setFileDropHandler (IFileDropHandler* handler);
	IFileDropHandler* getFileDropHandler () const { return fileDropHandler; }

	// ---- timer -----------------------------------------------------------
	// Calls onTick every intervalMs while the platform frame runs it.
	bool startTimer (uint32 intervalMs, std::function<void ()> onTick);
	void stopTimer ();

	// ---- events (frame coordinates) --------------------------------------
	CMouseEventResult onMouseDown (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult onMouseMoved (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult onMouseUp (CPoint& where, const CButtonState& buttons) override;
	bool onWheel (const CPoint& where, CMouseWheelAxis axis, float distance, const CButtonState& buttons) override;
	int32 onKeyDown (VstKeyCode& key) override;
	int32 onKeyUp (VstKeyCode& key) override;

	// ---- IPlatformFrameCallback (device pixels) -------------------------
	// Paints the device area 'rect': the context is scaled by the zoom for
	// the drawing and left as it was.
	void platformDrawRect (CDrawContext* context, const CRect& rect) override;
	CMouseEventResult platformOnMouseDown (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult platformOnMouseMoved (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult platformOnMouseUp (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult platformOnMouseExited (CPoint& where, const CButtonState& buttons) override;
	bool platformOnMouseWheel (const CPoint& where, CMouseWheelAxis axis, float distance,
	                           const CButtonState& buttons) override;
	int32 platformOnKeyDown (VstKeyCode& key) override;
	int32 platformOnKeyUp (VstKeyCode& key) override;
	void platformOnActivate (bool active) override;
	void platformOnTimer () override;
	bool platformOnDragFilesOver (const CPoint& where) override;
	bool platformOnDropFiles (const CPoint& where, const std::vector<std::string>& paths) override;
	void platformOnDragLeave () override;
	void platformOnScreenScaleChanged (double scale) override;

private:
	VSTGUIEditorInterface* editor;
	std::unique_ptr<IPlatformFrame> platformFrame;
	CRect invalidArea;
	CView* focusView {nullptr};
	CView* modalView {nullptr};
	bool modalHasMouse {false};
	IFileDropHandler* fileDropHandler {nullptr};
	// Whether the handler was asked during the drag in progress (it then
	// hears how the drag ends).
	bool dragOffered {false};
	std::function<void ()> timerCallback;
	uint32 timerInterval {0};
	double zoom {1.0};
	std::function<void (double)> screenScaleHandler;
};

} // namespace VSTGUI
