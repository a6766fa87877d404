#pragma once
// The plug-in view that carries a panel: the SDK's EditorView (an IPlugView
// tied to its edit controller) with a CFrame inside. attached() opens the
// panel in the host's window, removed() closes it; subclasses build the
// panel in open() and tear it down in close(). The frame's timer ticks at
// the idle rate and arrives in notify() as kMsgTimer.
//
// The panel has a size in its own units (the subclass sets it) and is
// shown at a zoom: the screen's scale times the user's size factor, within
// CFrame's 0.75..3. The view's size (getSize, the host's window) is the
// panel's size times the zoom in device pixels. The screen's scale is the
// host's when it gives one (IPlugViewContentScaleSupport), else the
// desktop's (HostPlatform::screenScale), decided when the host first asks
// for the size and checked again against the host's window in attached().
// The host may resize the view: checkSizeConstraint keeps the panel's
// proportions within the zoom's limits, and onSize zooms the panel to the
// new size and remembers the user's factor (storeUserScale).

#include "../lib/CFrame.h"
#include "../lib/VSTGUIEditorInterface.h"

#include <pluginterfaces/gui/iplugviewcontentscalesupport.h>
#include <public.sdk/source/vst/vsteditcontroller.h>

namespace VSTGUI {

class VSTGUIEditor : public Steinberg::Vst::EditorView,
                     public Steinberg::IPlugViewContentScaleSupport,
                     public VSTGUIEditorInterface
{
public:
	// The message of every timer tick. Messages are compared by address,
	// so this is the one definition (in VSTGUIEditor.cpp).
	static const IdStringPtr kMsgTimer;
	static constexpr int32 kDefaultIdleRate = 100;

	VSTGUIEditor (Steinberg::Vst::EditController* editController, Steinberg::ViewRect* size = nullptr);
	~VSTGUIEditor () override;

	// Builds the panel and opens it in the parent window (kNull opens it on
	// the in-memory platform, without a window). False leaves nothing open.
	virtual bool open (void* parent, const PlatformType& type);
	// Closes whatever open() opened; safe when nothing is open.
	virtual void close ();
	bool isOpen () const { return frame != nullptr; }
	CFrame* getFrame () const { return frame; }

	// Milliseconds between timer ticks; applies at once to an open panel.
	void setIdleRate (int32 milliseconds);
	int32 getIdleRate () const { return idleRate; }

	virtual CMessageResult notify (CBaseObject* sender, IdStringPtr message);

	// The host's knob mode (kCircularMode, kRelativCircularMode, kLinearMode).
	int32 getKnobMode () const override;

	// ---- size and scale --------------------------------------------------
	// The size factor the user chose, relative to the screen's scale (1 when never chosen).
	virtual double getStoredUserScale () const { return 1.0; }
	// The user resized the panel: the factor relative to the screen's scale.
	virtual void storeUserScale (double userScale) {}

	// The panel's size in its own units.
	CPoint getPanelSize () const { return panelSize; }
	// The screen's scale (the host's or the desktop's), 1..3.
	double getScreenScale ();
	// What the panel is shown at: the screen's scale times the user's factor,
	// within CFrame::kMinZoom..kMaxZoom.
	double getZoom () const { return zoom; }

	// ---- IPlugViewContentScaleSupport ------------------------------------
	// The host's scale wins over the desktop's from now on; clamped to 1..3.
	// An open panel is zoomed at once and the host asked for the new size.
	Steinberg::tresult PLUGIN_API setContentScaleFactor (ScaleFactor factor) override;

	// ---- IPlugView -----------------------------------------------------
	Steinberg::tresult PLUGIN_API isPlatformTypeSupported (Steinberg::FIDString type) override;
	Steinberg::tresult PLUGIN_API attached (void* parent, Steinberg::FIDString type) override;
	Steinberg::tresult PLUGIN_API removed () override;
	Steinberg::tresult PLUGIN_API onKeyDown (Steinberg::char16 key, Steinberg::int16 keyCode,
	                                         Steinberg::int16 modifiers) override;
	Steinberg::tresult PLUGIN_API onKeyUp (Steinberg::char16 key, Steinberg::int16 keyCode,
	                                       Steinberg::int16 modifiers) override;
	Steinberg::tresult PLUGIN_API getSize (Steinberg::ViewRect* size) override;
	Steinberg::tresult PLUGIN_API onSize (Steinberg::ViewRect* newSize) override;
	Steinberg::tresult PLUGIN_API canResize () override { return Steinberg::kResultTrue; }
	Steinberg::tresult PLUGIN_API checkSizeConstraint (Steinberg::ViewRect* rect) override;

	OBJ_METHODS (VSTGUIEditor, EditorView)
	DEFINE_INTERFACES
		DEF_INTERFACE (Steinberg::IPlugViewContentScaleSupport)
	END_DEFINE_INTERFACES (EditorView)
	REFCOUNT_METHODS (EditorView)

protected:
	// Puts the frame on a platform frame: the host's window through the
	// platform back end, or the in-memory one for kNull. False when the
	// platform cannot make one.
	bool openFrame (void* parent, const PlatformType& type);
	// Starts the frame's timer at the idle rate, ticking into notify().
	void startIdleTimer ();
	// Sets the panel's size in its own units; the view's size follows at the
	// current zoom (an open frame is resized by whoever changes its views).
	void setPanelSize (const CPoint& size);
	// The view's size in device pixels for a panel size at the current zoom.
	Steinberg::ViewRect deviceSizeOf (const CPoint& size) const;

	CFrame* frame {nullptr};

private:
	// Decides the desktop's scale once (unless the host gave its own).
	void ensureScreenScale ();
	// The user's factor as stored now, and the zoom and view size from it.
	void takeStoredScale ();
	// The zoom from the screen's scale and the user's factor, applied to the
	// view's size and an open frame; with 'askHost' an open panel asks the
	// host to resize its window.
	void applyZoom (bool askHost);
	// The zoom that shows the panel at a device size: the one whose rounded
	// size it is, else the largest that fits; clamped.
	double zoomForSize (int32 width, int32 height) const;
	// The window's screen changed its scale (a platform frame tells).
	void screenScaleChanged (double scale);

	int32 idleRate {kDefaultIdleRate};
	CPoint panelSize;
	double screenScale {1.0};
	bool screenScaleKnown {false};
	bool hostGaveScale {false};
	double userFactor {1.0};
	double zoom {1.0};
};

} // namespace VSTGUI
