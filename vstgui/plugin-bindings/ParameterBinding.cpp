/*
 * Binds one host parameter to any number of controls. The constructor retains the parameter and
 * subscribes to it; addControl sets up a control's range, menu items and text hook and shows the
 * current value. update pushes later changes to idle controls, directly on the making thread or
 * through the pending flag. detach unsubscribes and clears the display hooks, which capture this
 * binding.
 */
#include "ParameterBinding.h"

#include "../lib/controls/COptionMenu.h"
#include "../lib/controls/CTextLabel.h"
#include "../lib/controls/CXYPad.h"
#include "HostText.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI {

using namespace Steinberg;

ParameterBinding::ParameterBinding (Vst::EditController* c, Vst::Parameter* p)
: controller (c)
, parameter (p)
, id (p->getInfo ().id)
, stepCount (std::max<int32> (0, p->getInfo ().stepCount))
, uiThread (std::this_thread::get_id ())
{
	parameter->addRef ();
	parameter->addDependent (this);
	// attached makes detach safe to repeat; the destructor calls it again after any explicit
	// detach.
	attached = true;
}

ParameterBinding::~ParameterBinding ()
{
	detach ();
	parameter->release ();
}

void ParameterBinding::detach ()
{
	if (attached)
	{
		parameter->removeDependent (this);
		attached = false;
	}
	for (auto& control : controls)
	{
		if (auto display = dynamic_cast<CParamDisplay*> (control.get ()))
			display->setValueToStringFunction (nullptr);
	}
	controls.clear ();
}

bool ParameterBinding::hasControl (const CControl* control) const
{
	return std::any_of (controls.begin (), controls.end (),
	                    [control] (const SharedPointer<CControl>& c) { return c.get () == control; });
}

void ParameterBinding::addControl (CControl* control)
{
	// Null and duplicates are ignored, so a control is never set up twice.
	if (!control || hasControl (control))
		return;
	controls.emplace_back (control);
	setupControl (control);
	showValue (control, parameter->getNormalized ());
}

std::string ParameterBinding::valueText (Vst::ParamValue normalized) const
{
	Vst::String128 text {};
	if (controller->getParamStringByValue (id, normalized, text) != kResultTrue)
		return {};
	return HostText::fromString128 (text);
}

void ParameterBinding::setupControl (CControl* control)
{
	const bool pad = dynamic_cast<CXYPad*> (control) != nullptr;
	const double defaultNormalized = parameter->getInfo ().defaultNormalizedValue;
	if (isDiscrete () && !pad)
	{
		// A menu with more than kMaxMenuItems steps keeps its existing entries; the range below is
		// still set.
		if (auto menu = dynamic_cast<COptionMenu*> (control); menu && stepCount <= kMaxMenuItems)
		{
			menu->removeAllEntry ();
			for (int32 step = 0; step <= stepCount; ++step)
				menu->addEntry (valueText (static_cast<double> (step) / stepCount));
		}
		control->setMin (0.f);
		control->setMax (static_cast<float> (stepCount));
		// Example: a default of 0.6 with 4 steps rounds 2.4 to step 2.
		control->setDefaultValue (static_cast<float> (std::round (defaultNormalized * stepCount)));
	}
	else
	{
		// A continuous control keeps its own min and max and the default maps into them, e.g.
		// range 0..10 with default 0.25 gives 2.5.
		control->setDefaultValue (
		    static_cast<float> (static_cast<double> (control->getMin ()) + defaultNormalized * static_cast<double> (control->getRange ())));
	}

	// Labels get their text from showValue and pads hold packed values, so neither gets the
	// value-to-string hook.
	if (dynamic_cast<CTextLabel*> (control) || pad)
		return;
	if (auto display = dynamic_cast<CParamDisplay*> (control))
	{
		display->setValueToStringFunction ([this] (float value, std::string& result, CParamDisplay* d) {
			const double range = static_cast<double> (d->getRange ());
			// Maps the drawn value back to 0..1, clamped; a zero range shows the text for 0.
			const double normalized = range > 0. ? (static_cast<double> (value - d->getMin ())) / range : 0.;
			result = valueText (std::min (1., std::max (0., normalized)));
			return true;
		});
	}
}

void ParameterBinding::showValue (CControl* control, Vst::ParamValue normalized)
{
	// Discrete controls take the rounded step index, matching the 0..stepCount range set in
	// setupControl.
	if (isDiscrete () && !dynamic_cast<CXYPad*> (control))
		control->setValue (static_cast<float> (std::round (normalized * stepCount)));
	else
		control->setValueNormalized (static_cast<float> (normalized));
	if (auto label = dynamic_cast<CTextLabel*> (control))
		label->setText (valueText (normalized));
	if (control->isDirty ())
		control->invalid ();
}

void ParameterBinding::updateControls ()
{
	const Vst::ParamValue normalized = parameter->getNormalized ();
	// A control may drop out of the list while it is updated (never here,
	// but a copy costs nothing next to a redraw).
	auto current = controls;
	for (auto& control : current)
	{
		if (!control->isEditing ())
			showValue (control.get (), normalized);
	}
}

bool ParameterBinding::applyPending ()
{
	// exchange clears the flag atomically, so a change marked after this point sets it again and
	// is applied next tick.
	if (!pending.exchange (false))
		return false;
	updateControls ();
	return true;
}

void PLUGIN_API ParameterBinding::update (FUnknown* changedUnknown, int32 message)
{
	if (message != IDependent::kChanged || !changedUnknown || changedUnknown != parameter->unknownCast ())
		return;
	// Off the UI thread only the flag is set; applyPending touches the views later.
	if (std::this_thread::get_id () == uiThread)
		updateControls ();
	else
		pending.store (true);
}

} // namespace VSTGUI
