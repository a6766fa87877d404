#pragma once
// The plug-in view that carries a panel: the SDK's EditorView (an IPlugView
// tied to its edit controller) with a CFrame inside. attached() opens the
// panel in the host's window, removed() closes it; subclasses build the
// panel in open() and tear it down in close(). The frame's timer ticks at
// the idle rate and arrives in notify() as kMsgTimer.
//
// The view has a fixed size: canResize answers false and getSize reports
// the size the subclass set.

#include "../lib/CFrame.h"
#include "../lib/VSTGUIEditorInterface.h"

#include <public.sdk/source/vst/vsteditcontroller.h>

namespace VSTGUI {

class VSTGUIEditor : public Steinberg::Vst::EditorView, public VSTGUIEditorInterface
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

	// ---- IPlugView -----------------------------------------------------
	Steinberg::tresult PLUGIN_API isPlatformTypeSupported (Steinberg::FIDString type) override;
	Steinberg::tresult PLUGIN_API attached (void* parent, Steinberg::FIDString type) override;
	Steinberg::tresult PLUGIN_API removed () override;
	Steinberg::tresult PLUGIN_API onKeyDown (Steinberg::char16 key, Steinberg::int16 keyCode,
	                                         Steinberg::int16 modifiers) override;
	Steinberg::tresult PLUGIN_API onKeyUp (Steinberg::char16 key, Steinberg::int16 keyCode,
	                                       Steinberg::int16 modifiers) override;
	Steinberg::tresult PLUGIN_API onSize (Steinberg::ViewRect* newSize) override;
	Steinberg::tresult PLUGIN_API canResize () override { return Steinberg::kResultFalse; }
	Steinberg::tresult PLUGIN_API checkSizeConstraint (Steinberg::ViewRect* rect) override;

	OBJ_METHODS (VSTGUIEditor, EditorView)

protected:
	// Puts the frame on a platform frame: the host's window through the
	// platform back end, or the in-memory one for kNull. False when the
	// platform cannot make one.
	bool openFrame (void* parent, const PlatformType& type);
	// Starts the frame's timer at the idle rate, ticking into notify().
	void startIdleTimer ();

	CFrame* frame {nullptr};

private:
	int32 idleRate {kDefaultIdleRate};
};

} // namespace VSTGUI
