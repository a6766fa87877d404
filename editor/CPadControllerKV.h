#pragma once
// The sub-controller of "Joystick_X<id>_Y<id>" and "TrackPad_X<id>_Y<id>"
// containers: PadController for two parameters named by their IDs.

#include "vstgui/plugin-bindings/PadController.h"

namespace VSTGUI {

class CPadControllerKV : public PadController
{
public:
	CPadControllerKV (IController* baseController, Steinberg::Vst::EditController* editController,
	                  Steinberg::Vst::Parameter* xParam, Steinberg::Vst::Parameter* yParam)
	: PadController (baseController, editController, xParam, yParam)
	{
	}

	OBJ_METHODS (CPadControllerKV, PadController)
};

} // namespace VSTGUI
