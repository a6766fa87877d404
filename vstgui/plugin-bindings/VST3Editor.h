#pragma once
// The panel of an edit controller, built from a UI description. The
// description is read from the named resource when the editor is made (so
// the host learns the panel's size from getSize before it opens a window);
// open() builds the frame from the template, asking the delegate (the edit
// controller, when it is a VST3EditorDelegate) for custom views and
// sub-controllers, and binds every control whose tag is a parameter of the
// controller:
// - controls show the parameter's value (ParameterBinding), from the start
//   and whenever the parameter changes;
// - a user change goes to the controller (setParamNormalized) and to the
//   host as performEdit, framed by beginEdit/endEdit; a change outside a
//   gesture is framed on its own;
// - typed text is turned into a value by the controller's
//   getParamValueByString, and text it cannot read puts the parameter's
//   value back on the control.
// The editor's timer (the idle rate) applies parameter changes that came
// from other threads and carries out a pending panel rebuild.

#include "../uidescription/UIDescription.h"
#include "../uidescription/UIViewFactory.h"
#include "ParameterBinding.h"
#include "VST3EditorDelegate.h"
#include "VSTGUIEditor.h"

#include <pluginterfaces/vst/ivstplugview.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace VSTGUI {

class VST3Editor : public VSTGUIEditor, public Steinberg::Vst::IParameterFinder, public IController
{
public:
	VST3Editor (Steinberg::Vst::EditController* editController, const std::string& templateName,
	            const std::string& descriptionResource);
	~VST3Editor () override;

	bool open (void* parent, const PlatformType& type) override;
	void close () override;
	CMessageResult notify (CBaseObject* sender, IdStringPtr message) override;

	// Rebuilds the panel from a template at the next timer tick (the
	// delegate is asked for its views again). False when the description
	// has no such template.
	bool exchangeView (const std::string& templateName);
	bool isRebuildPending () const { return rebuildPending; }

	const UIDescription* getUIDescription () const { return description.get (); }
	const std::string& getTemplateName () const { return templateName; }
	VST3EditorDelegate* getDelegate () const { return delegate; }
	// What the last description read and panel build skipped.
	const std::vector<std::string>& getWarnings () const { return warnings; }
	// The binding of a parameter, or null when no control shows it.
	ParameterBinding* getBinding (Steinberg::Vst::ParamID id) const;

	// Asked before a rebuilt panel changes the frame's size (sizes in panel
	// units); the default asks the host to resize its window to the new size
	// at the current zoom and agrees when the host does (or when there is no
	// window yet). False keeps the frame's size.
	virtual bool beforeSizeChange (const CRect& newSize, const CRect& oldSize);

	// ---- IControlListener / IController ----------------------------------
	void valueChanged (CControl* control) override;
	void controlBeginEdit (CControl* control) override;
	void controlEndEdit (CControl* control) override;
	CView* createView (const UIAttributeMap& attributes, const UIDescription* description) override;
	CView* verifyView (CView* view, const UIAttributeMap& attributes, const UIDescription* description) override;
	IController* createSubController (const std::string& name, const UIDescription* description) override;

	// ---- IParameterFinder ------------------------------------------------
	Steinberg::tresult PLUGIN_API findParameter (Steinberg::int32 xPos, Steinberg::int32 yPos,
	                                             Steinberg::Vst::ParamID& resultTag) override;

	OBJ_METHODS (VST3Editor, VSTGUIEditor)
	DEFINE_INTERFACES
		DEF_INTERFACE (Steinberg::Vst::IParameterFinder)
	END_DEFINE_INTERFACES (VSTGUIEditor)
	REFCOUNT_METHODS (VSTGUIEditor)

protected:
	// What valueChanged does: the control's value (or typed text, through
	// the controller's parser) goes to its parameter and to the host. False
	// when the control is not bound or its text could not be read (the
	// control then shows the parameter again).
	bool performControlEdit (CControl* control);

private:
	bool buildPanel ();
	void releasePanel ();
	void rebuild ();
	ParameterBinding* bindingFor (const CControl* control) const;
	// Size of a template from its "size" attribute; 0, 0 when it has none.
	CPoint templateSize (const std::string& name) const;

	VST3EditorDelegate* delegate;
	std::string templateName;
	std::unique_ptr<UIDescription> description;
	std::unique_ptr<UIViewFactory> factory;
	std::vector<std::string> warnings;
	std::map<Steinberg::Vst::ParamID, ParameterBinding*> bindings;
	std::vector<std::unique_ptr<IController>> subControllers;
	// Open begin/end edit gestures per parameter.
	std::map<Steinberg::Vst::ParamID, int32> gestures;
	bool rebuildPending {false};
};

} // namespace VSTGUI
