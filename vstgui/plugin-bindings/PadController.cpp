/*
 * Keeps one CXYPad and two host parameters in step both ways. Parameter notifications pack both
 * normalized values into the pad's single value, and pad edits unpack it and set and perform both
 * parameters, with begin/end gestures framing both ids together. Calls about any other control, or
 * with a parameter missing, go to the base DelegationController.
 */
#include "PadController.h"

#include "../lib/controls/CXYPad.h"

namespace VSTGUI {

using namespace Steinberg;

PadController::PadController (IController* baseController, Vst::EditController* ec, Vst::Parameter* x,
                              Vst::Parameter* y)
: DelegationController (baseController), editController (ec), xParam (x), yParam (y)
{
	// Each parameter is retained and registered as a dependent so that update receives its
	// changes; the destructor undoes both.
	if (xParam)
	{
		xParam->addRef ();
		xParam->addDependent (this);
	}
	if (yParam)
	{
		yParam->addRef ();
		yParam->addDependent (this);
	}
}

PadController::~PadController ()
{
	// The listener is cleared only if it is still this controller, so a listener set since is left
	// in place.
	if (padControl && padControl->getListener () == this)
		padControl->setListener (nullptr);
	for (auto param : {xParam, yParam})
	{
		if (param)
		{
			param->removeDependent (this);
			param->release ();
		}
	}
}

CView* PadController::verifyView (CView* view, const UIAttributeMap& attributes, const UIDescription* description)
{
	// Only the first CXYPad seen is taken; later pads pass through without a binding.
	if (!padControl)
	{
		if (auto pad = dynamic_cast<CXYPad*> (view))
		{
			padControl.reset (pad);
			pad->setListener (this);
			updatePadFromParameters ();
		}
	}
	return DelegationController::verifyView (view, attributes, description);
}

void PadController::updatePadFromParameters ()
{
	// Both parameters are required because the pad's value packs x and y together.
	if (!padControl || !xParam || !yParam)
		return;
	float x = static_cast<float> (xParam->getNormalized ());
	float y = static_cast<float> (yParam->getNormalized ());
	padControl->setValue (CXYPad::calculateValue (x, y));
	padControl->invalid ();
}

void PadController::valueChanged (CControl* control)
{
	if (control != padControl.get () || !xParam || !yParam)
	{
		DelegationController::valueChanged (control);
		return;
	}
	float x = 0.f, y = 0.f;
	CXYPad::calculateXY (control->getValue (), x, y);
	// The values sent to the host are read back from the parameters after setNormalized, not the
	// raw pad coordinates.
	xParam->setNormalized (x);
	yParam->setNormalized (y);
	if (editController)
	{
		editController->performEdit (xParam->getInfo ().id, xParam->getNormalized ());
		editController->performEdit (yParam->getInfo ().id, yParam->getNormalized ());
	}
}

void PadController::controlBeginEdit (CControl* control)
{
	if (control != padControl.get () || !xParam || !yParam)
	{
		DelegationController::controlBeginEdit (control);
		return;
	}
	if (editController)
	{
		editController->beginEdit (xParam->getInfo ().id);
		editController->beginEdit (yParam->getInfo ().id);
	}
}

void PadController::controlEndEdit (CControl* control)
{
	if (control != padControl.get () || !xParam || !yParam)
	{
		DelegationController::controlEndEdit (control);
		return;
	}
	if (editController)
	{
		editController->endEdit (xParam->getInfo ().id);
		editController->endEdit (yParam->getInfo ().id);
	}
}

void PLUGIN_API PadController::update (FUnknown* changedUnknown, int32 message)
{
	if (message != IDependent::kChanged || !changedUnknown)
		return;
	auto isOurs = [&] (Vst::Parameter* p) { return p && changedUnknown == p->unknownCast (); };
	if (isOurs (xParam) || isOurs (yParam))
		updatePadFromParameters ();
}

} // namespace VSTGUI
