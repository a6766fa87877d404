#include "VST3Editor.h"

#include "../lib/controls/CTextEdit.h"
#include "../platform/ResourceLookup.h"
#include "../uidescription/UIAttributeValues.h"
#include "HostText.h"

#include <base/source/updatehandler.h>

namespace VSTGUI {

using namespace Steinberg;

namespace {

// Parameter changes reach their bindings through the SDK's update handler;
// a plug-in that has none gets one for the life of the module.
void ensureUpdateHandler ()
{
	if (!FObject::getUpdateHandler ())
	{
		static UpdateHandler* handler = new UpdateHandler ();
		(void)handler;
	}
}

} // namespace

VST3Editor::VST3Editor (Vst::EditController* c, const std::string& name, const std::string& descriptionResource)
: VSTGUIEditor (c), delegate (dynamic_cast<VST3EditorDelegate*> (c)), templateName (name)
{
	ensureUpdateHandler ();
	description = std::make_unique<UIDescription> ();
	if (!description->parseResource (descriptionResource, lookupResource))
	{
		warnings.push_back ("the panel description \"" + descriptionResource +
		                    "\" cannot be used: " + description->getErrorMessage ());
		return;
	}
	warnings = description->getWarnings ();
	if (!description->getTemplate (templateName))
		warnings.push_back ("the panel description has no template \"" + templateName + "\"");
	factory = std::make_unique<UIViewFactory> (*description);
	setPanelSize (templateSize (templateName));
}

VST3Editor::~VST3Editor ()
{
	close ();
}

CPoint VST3Editor::templateSize (const std::string& name) const
{
	const auto* root = description ? description->getTemplate (name) : nullptr;
	const auto* text = root ? root->attribute ("size") : nullptr;
	if (!text)
		return {};
	const auto parsed = parseSize (*text);
	return parsed.ok () ? CPoint (parsed.value.x, parsed.value.y) : CPoint ();
}


bool VST3Editor::open (void* parent, const PlatformType& type)
{
	if (frame || !factory)
		return false;
	const CPoint size = templateSize (templateName);
	frame = new CFrame (CRect (0, 0, size.x, size.y), this);
	// The template's root view covers the frame and draws the background.
	frame->setTransparency (true);
	if (!buildPanel () || !openFrame (parent, type))
	{
		releasePanel ();
		frame->close ();
		frame = nullptr;
		return false;
	}
	// The panel's images for its scale, decoded side by side now rather
	// than one after another in the first paint.
	factory->getResources ().prepareBitmaps (frame->getZoom ());
	startIdleTimer ();
	if (delegate)
		delegate->didOpen (this);
	return true;
}

void VST3Editor::close ()
{
	if (!frame)
		return;
	if (delegate)
		delegate->willClose (this);
	frame->stopTimer ();
	releasePanel ();
	frame->close ();
	frame = nullptr;
	rebuildPending = false;
}

bool VST3Editor::buildPanel ()
{
	auto result = factory->createView (templateName, this);
	warnings.insert (warnings.end (), result.warnings.begin (), result.warnings.end ());
	subControllers = std::move (result.subControllers);
	if (!result.view)
		return false;
	CView* root = result.view.get ();
	CRect r = root->getViewSize ();
	r.moveTo (0, 0);
	root->setViewSize (r, false);
	// A panel of another size (a rebuild from another template) takes the
	// frame with it when the size change is agreed to. The new size is the
	// view's while the host is asked, so that its onSize finds the zoom
	// unchanged.
	const CRect oldSize = frame->getViewSize ();
	if (r != oldSize)
	{
		setPanelSize (r.getSize ());
		if (beforeSizeChange (r, oldSize))
			frame->setViewSize (r, false);
		else
			setPanelSize (oldSize.getSize ());
	}
	root->remember (); // the frame takes over this reference
	frame->addView (root);
	return true;
}

void VST3Editor::releasePanel ()
{
	for (auto& [id, binding] : bindings)
	{
		binding->detach ();
		binding->release ();
	}
	bindings.clear ();
	// A gesture the user could not finish (the panel closes under the
	// mouse) still ends for the host.
	for (auto& [id, count] : gestures)
	{
		if (count > 0 && controller)
			controller->endEdit (id);
	}
	gestures.clear ();
	if (frame)
	{
		frame->setFocusView (nullptr);
		frame->setModalView (nullptr);
		frame->removeAll ();
	}
	subControllers.clear ();
}

void VST3Editor::rebuild ()
{
	rebuildPending = false;
	releasePanel ();
	buildPanel ();
	frame->invalid ();
}

bool VST3Editor::beforeSizeChange (const CRect& newSize, const CRect&)
{
	if (!frame || !frame->getPlatformFrame () || !plugFrame)
		return true;
	ViewRect wanted = deviceSizeOf (newSize.getSize ());
	return plugFrame->resizeView (this, &wanted) == kResultTrue;
}

bool VST3Editor::exchangeView (const std::string& name)
{
	if (!description || !description->getTemplate (name))
		return false;
	templateName = name;
	rebuildPending = true;
	return true;
}

CMessageResult VST3Editor::notify (CBaseObject* sender, IdStringPtr message)
{
	if (message != kMsgTimer)
		return VSTGUIEditor::notify (sender, message);
	for (auto& [id, binding] : bindings)
		binding->applyPending ();
	if (rebuildPending && frame)
		rebuild ();
	return kMessageNotified;
}

ParameterBinding* VST3Editor::getBinding (Vst::ParamID id) const
{
	auto it = bindings.find (id);
	return it == bindings.end () ? nullptr : it->second;
}

ParameterBinding* VST3Editor::bindingFor (const CControl* control) const
{
	if (!control || control->getTag () < 0)
		return nullptr;
	auto binding = getBinding (static_cast<Vst::ParamID> (control->getTag ()));
	return binding && binding->hasControl (control) ? binding : nullptr;
}

void VST3Editor::controlBeginEdit (CControl* control)
{
	auto binding = bindingFor (control);
	if (!binding)
		return;
	const auto id = binding->getParameterID ();
	if (delegate && delegate->isPrivateParameter (id))
		return;
	if (gestures[id]++ == 0)
		controller->beginEdit (id);
}

void VST3Editor::controlEndEdit (CControl* control)
{
	auto binding = bindingFor (control);
	if (!binding)
		return;
	const auto id = binding->getParameterID ();
	auto it = gestures.find (id);
	if (it != gestures.end () && it->second > 0 && --it->second == 0)
	{
		gestures.erase (it);
		controller->endEdit (id);
	}
	// The control may show a value of its own making (typed text, a knob
	// between two steps); now that the gesture is over, it shows the
	// parameter's.
	binding->updateControls ();
}

void VST3Editor::valueChanged (CControl* control)
{
	performControlEdit (control);
}

bool VST3Editor::performControlEdit (CControl* control)
{
	auto binding = bindingFor (control);
	if (!binding)
		return false;
	const auto id = binding->getParameterID ();
	Vst::ParamValue normalized = control->getValueNormalized ();
	if (auto edit = dynamic_cast<CTextEdit*> (control))
	{
		Vst::String128 text {};
		HostText::toString128 (edit->getText (), text);
		if (controller->getParamValueByString (id, text, normalized) != kResultTrue)
		{
			binding->updateControls ();
			return false;
		}
	}
	if (delegate && delegate->isPrivateParameter (id))
	{
		controller->setParamNormalized (id, normalized);
		return true;
	}
	const bool framed = gestures.count (id) != 0;
	if (!framed)
		controller->beginEdit (id);
	controller->setParamNormalized (id, normalized);
	controller->performEdit (id, controller->getParamNormalized (id));
	if (!framed)
		controller->endEdit (id);
	return true;
}

CView* VST3Editor::createView (const UIAttributeMap& attributes, const UIDescription* d)
{
	auto it = attributes.find ("custom-view-name");
	if (!delegate || it == attributes.end () || it->second.empty ())
		return nullptr;
	return delegate->createCustomView (it->second, attributes, d, this);
}

CView* VST3Editor::verifyView (CView* view, const UIAttributeMap& attributes, const UIDescription* d)
{
	if (delegate)
		view = delegate->verifyView (view, attributes, d, this);
	auto control = dynamic_cast<CControl*> (view);
	if (!control || control->getTag () < 0 || !controller)
		return view;
	const auto id = static_cast<Vst::ParamID> (control->getTag ());
	auto parameter = controller->getParameterObject (id);
	if (!parameter)
		return view;
	auto& binding = bindings[id];
	if (!binding)
		binding = new ParameterBinding (controller, parameter);
	binding->addControl (control);
	return view;
}

IController* VST3Editor::createSubController (const std::string& name, const UIDescription* d)
{
	return delegate ? delegate->createSubController (name, d, this) : nullptr;
}

tresult PLUGIN_API VST3Editor::findParameter (int32 xPos, int32 yPos, Vst::ParamID& resultTag)
{
	if (!frame)
		return kResultFalse;
	// The host gives a position in the view's device pixels.
	const CPoint where = frame->deviceToFrame (CPoint (xPos, yPos));
	if (delegate && delegate->findParameter (where, resultTag, this))
		return kResultTrue;
	auto control = dynamic_cast<CControl*> (frame->getViewAt (where, true));
	if (!bindingFor (control))
		return kResultFalse;
	resultTag = static_cast<Vst::ParamID> (control->getTag ());
	return kResultTrue;
}

} // namespace VSTGUI
