// The framework's vocabulary for panel descriptions: the custom-view names
// and sub-controller names the editor delegate answers itself, and the
// hand-over of every other custom-view name to the effect's editor hook.
// All of it runs on the user-interface thread while a panel is built.
#pragma once

#include "framework/EditorHook.h"
#include "vstgui/lib/IController.h"

#include <string>

class CPlugIn;

namespace Steinberg::Vst {
class EditController;
}

namespace VSTGUI {
class CPoint;
class CView;
class UIDescription;
class VST3Editor;
} // namespace VSTGUI

namespace Sock2VST3 {

// A point attribute: two base-10 integers separated by a comma, spaces
// allowed around either ("20 ,15"); no comma, or numbers that do not read,
// give 0, 0.
VSTGUI::CPoint parseCustomPoint(const std::string& text);

// The view for a "custom-view-name": the momentary buttons, XY pads, unit
// displays and meters by their names, else whatever the effect's hook
// answers to kCreateCustomView (filled into `message`, the adapter's
// reused record). Null for an empty name or without an effect.
VSTGUI::CView* createFrameworkView(const std::string& name, const VSTGUI::UIAttributeMap& attributes,
                                   const VSTGUI::UIDescription* description, VSTGUI::VST3Editor* editor,
                                   CPlugIn* effect, CEditorMessage& message);

// The sub-controller for a name: "VectorJoystick" (the joystick's two host
// parameters), "Joystick_X<x>_Y<y>" and "TrackPad_X<x>_Y<y>" (pads for two
// parameters); null for anything else.
VSTGUI::IController* createFrameworkSubController(const std::string& name, VSTGUI::VST3Editor* editor,
                                                  Steinberg::Vst::EditController* controller);

} // namespace Sock2VST3
