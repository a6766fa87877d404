#pragma once
// One host parameter and the panel controls that show it. The binding
// listens to the parameter (through the SDK's update handler) and sets its
// controls from the parameter's value:
// - a parameter with steps (a list or a switch) gives its controls the range
//   0 .. step count and the step index as value; an option menu gets one
//   item per step, named by the controller's text for that step;
// - a continuous parameter sets its controls' normalized value;
// - text labels (and text edits) show the controller's text for the value;
//   other parameter displays turn their value into that text when drawn.
// Controls in the middle of an edit gesture are left alone: the user owns
// them until the gesture ends.
//
// Changes arriving on another thread than the one that made the binding
// (the UI thread) only mark the binding; the editor applies them on its next
// timer tick, so views are only ever touched on the UI thread.

#include "../lib/controls/CControl.h"

#include <base/source/fobject.h>
#include <public.sdk/source/vst/vsteditcontroller.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace VSTGUI {

class ParameterBinding : public Steinberg::FObject
{
public:
	// Option menus get items only up to this many steps.
	static constexpr Steinberg::int32 kMaxMenuItems = 1024;

	ParameterBinding (Steinberg::Vst::EditController* controller, Steinberg::Vst::Parameter* parameter);
	~ParameterBinding () override;

	Steinberg::Vst::ParamID getParameterID () const { return id; }
	Steinberg::Vst::Parameter* getParameter () const { return parameter; }
	bool isDiscrete () const { return stepCount > 0; }

	// Takes a reference to the control, sets it up for the parameter and
	// shows the current value.
	void addControl (CControl* control);
	bool hasControl (const CControl* control) const;
	const std::vector<SharedPointer<CControl>>& getControls () const { return controls; }

	// Shows the parameter's current value on every control.
	void updateControls ();
	// The controller's text for a normalized value.
	std::string valueText (Steinberg::Vst::ParamValue normalized) const;
	// Applies a change that arrived on another thread; false when none did.
	bool applyPending ();
	// Stops listening and lets go of the controls (and of the display hooks
	// that refer to the controller).
	void detach ();

	void PLUGIN_API update (Steinberg::FUnknown* changedUnknown, Steinberg::int32 message) override;

	OBJ_METHODS (ParameterBinding, FObject)

private:
	void setupControl (CControl* control);
	void showValue (CControl* control, Steinberg::Vst::ParamValue normalized);

	Steinberg::Vst::EditController* controller;
	Steinberg::Vst::Parameter* parameter;
	Steinberg::Vst::ParamID id;
	Steinberg::int32 stepCount;
	std::vector<SharedPointer<CControl>> controls;
	std::thread::id uiThread;
	std::atomic<bool> pending {false};
	bool attached {false};
};

} // namespace VSTGUI
