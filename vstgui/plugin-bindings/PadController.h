#pragma once
// Joins two host parameters to one XY pad: the pad's packed value is split
// into x and y and performed on the two parameters, and a change of either
// parameter (from the host or elsewhere) moves the pad. It hooks itself in
// as the listener of the first CXYPad it is shown through verifyView.
// Parameter changes arrive through the SDK's dependency mechanism, so the
// edit controller side must have an UpdateHandler.

#include "../lib/IController.h"
#include "../lib/VSTGUIBase.h"

#include <base/source/fobject.h>
#include <public.sdk/source/vst/vsteditcontroller.h>

namespace VSTGUI {

class CXYPad;

class PadController : public Steinberg::FObject, public DelegationController
{
public:
	PadController (IController* baseController, Steinberg::Vst::EditController* editController,
	               Steinberg::Vst::Parameter* xParam, Steinberg::Vst::Parameter* yParam);
	~PadController () override;

	CView* verifyView (CView* view, const UIAttributeMap& attributes, const UIDescription* description) override;
	void valueChanged (CControl* control) override;
	void controlBeginEdit (CControl* control) override;
	void controlEndEdit (CControl* control) override;

	void PLUGIN_API update (Steinberg::FUnknown* changedUnknown, Steinberg::int32 message) override;

	CXYPad* getPad () const { return padControl.get (); }

	OBJ_METHODS (PadController, FObject)

private:
	void updatePadFromParameters ();

	Steinberg::Vst::EditController* editController;
	Steinberg::Vst::Parameter* xParam;
	Steinberg::Vst::Parameter* yParam;
	SharedPointer<CXYPad> padControl;
};

} // namespace VSTGUI
