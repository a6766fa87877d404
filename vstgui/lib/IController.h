#pragma once
// Controllers that the panel builder consults while it turns a panel
// description into views. A sub-controller takes charge of the views below
// the container that names it: the builder asks it for tags, listeners and
// custom views, and shows it every view it made (verifyView), so that it
// can hook itself in. DelegationController forwards everything to a parent
// controller, so that a sub-controller only overrides what it handles.

#include "controls/IControlListener.h"
#include "VSTGUIBase.h"

#include <map>
#include <string>

namespace VSTGUI {

class CView;
class UIDescription;

using UIAttributeMap = std::map<std::string, std::string>;

class IController : public IControlListener
{
public:
	// The tag for a control-tag name; registeredTag is what the description
	// says (-1 when it names no tag).
	virtual int32 getTagForName (const std::string& name, int32 registeredTag) const { return registeredTag; }
	virtual IControlListener* getControlListener (const std::string& controlTagName) { return this; }
	// A view for a custom-view name, or null to let the builder make the
	// declared class.
	virtual CView* createView (const UIAttributeMap& attributes, const UIDescription* description) { return nullptr; }
	// Sees each view made below this controller; returns the view to use.
	virtual CView* verifyView (CView* view, const UIAttributeMap& attributes, const UIDescription* description)
	{
		return view;
	}
	virtual IController* createSubController (const std::string& name, const UIDescription* description)
	{
		return nullptr;
	}
};

class DelegationController : public IController
{
public:
	explicit DelegationController (IController* parent) : controller (parent) {}

	void valueChanged (CControl* control) override
	{
		if (controller)
			controller->valueChanged (control);
	}
	void controlBeginEdit (CControl* control) override
	{
		if (controller)
			controller->controlBeginEdit (control);
	}
	void controlEndEdit (CControl* control) override
	{
		if (controller)
			controller->controlEndEdit (control);
	}
	int32 getTagForName (const std::string& name, int32 registeredTag) const override
	{
		return controller ? controller->getTagForName (name, registeredTag) : registeredTag;
	}
	IControlListener* getControlListener (const std::string& name) override
	{
		return controller ? controller->getControlListener (name) : nullptr;
	}
	CView* createView (const UIAttributeMap& attributes, const UIDescription* description) override
	{
		return controller ? controller->createView (attributes, description) : nullptr;
	}
	CView* verifyView (CView* view, const UIAttributeMap& attributes, const UIDescription* description) override
	{
		return controller ? controller->verifyView (view, attributes, description) : view;
	}
	IController* createSubController (const std::string& name, const UIDescription* description) override
	{
		return controller ? controller->createSubController (name, description) : nullptr;
	}
	IController* getParentController () const { return controller; }

protected:
	IController* controller;
};

} // namespace VSTGUI
