#pragma once
// The sub-controller of "Joystick_X<id>_Y<id>" and "TrackPad_X<id>_Y<id>"
// containers: PadController for two parameters named by their IDs.

#include "vstgui/plugin-bindings/PadController.h"

namespace VSTGUI {

class CPadControllerKV : public PadController
{
public:
	CPadControllerKV (IController* baseController, Steinberg::Vst::EditController* ec, Steinberg::Vst::Parameter* x,
	                  Steinberg::Vst::Parameter* y)
	: PadController (baseController, ec, x, y)
	{
	}

	OBJ_METHODS (CPadControllerKV, PadController)
};

} // namespace VSTGUI
