#pragma once
// What a VST3Editor asks of its edit controller while it builds and runs a
// panel. The editor finds the delegate by casting its edit controller, so an
// edit controller that wants a say derives from this class too. Every
// answer has a default that leaves the panel as the description says.

#include "../lib/CPoint.h"
#include "../lib/IController.h"

#include <pluginterfaces/vst/vsttypes.h>

#include <string>

namespace VSTGUI {

class CView;
class UIDescription;
class VST3Editor;

class VST3EditorDelegate
{
public:
	virtual ~VST3EditorDelegate () = default;

	// A view for a "custom-view-name", or null to build the declared class.
	// The editor applies the declared class's attributes to it afterwards.
	virtual CView* createCustomView (const std::string& name, const UIAttributeMap& attributes,
	                                 const UIDescription* description, VST3Editor* editor)
	{
		return nullptr;
	}
	// Sees every view the editor built; returns the view to use.
	virtual CView* verifyView (CView* view, const UIAttributeMap& attributes, const UIDescription* description,
	                           VST3Editor* editor)
	{
		return view;
	}
	// A controller for the views below a container that names a
	// "sub-controller"; the editor deletes it when the panel closes.
	virtual IController* createSubController (const std::string& name, const UIDescription* description,
	                                          VST3Editor* editor)
	{
		return nullptr;
	}
	// The parameter under a point of the panel, for the host's "parameter
	// under the mouse" query; false lets the editor look for a bound control.
	virtual bool findParameter (const CPoint& pos, Steinberg::Vst::ParamID& paramID, VST3Editor* editor)
	{
		return false;
	}
	// A private parameter belongs to the panel and the controller alone:
	// user changes set it but are not reported to the host as edits.
	virtual bool isPrivateParameter (Steinberg::Vst::ParamID paramID) { return false; }
	// After the panel was opened, and before it closes.
	virtual void didOpen (VST3Editor* editor) {}
	virtual void willClose (VST3Editor* editor) {}
};

} // namespace VSTGUI
