#include "VSTGUIEditor.h"

#include "HostPlatform.h"

namespace VSTGUI {

using namespace Steinberg;

namespace {

// The host's virtual key codes and modifier bits of IPlugView::onKeyDown
// (the SDK's keycodes.h, which Debian's subset leaves out).
enum HostKey : int16
{
	kHostKeyBack = 1,
	kHostKeyTab = 2,
	kHostKeyReturn = 4,
	kHostKeyEscape = 6,
	kHostKeySpace = 7,
	kHostKeyEnd = 9,
	kHostKeyHome = 10,
	kHostKeyLeft = 11,
	kHostKeyUp = 12,
	kHostKeyRight = 13,
	kHostKeyDown = 14,
	kHostKeyPageUp = 15,
	kHostKeyPageDown = 16,
	kHostKeyEnter = 19,
	kHostKeyDelete = 22
};

enum HostModifier : int16
{
	kHostShift = 1 << 0,
	kHostAlternate = 1 << 1,
	kHostCommand = 1 << 2,
	kHostControl = 1 << 3
};

VstKeyCode toKeyCode (char16 key, int16 keyCode, int16 modifiers)
{
	VstKeyCode code;
	code.character = key;
	switch (keyCode)
	{
		case kHostKeyBack: code.virt = VKEY_BACK; break;
		case kHostKeyTab: code.virt = VKEY_TAB; break;
		case kHostKeyReturn: code.virt = VKEY_RETURN; break;
		case kHostKeyEscape: code.virt = VKEY_ESCAPE; break;
		case kHostKeySpace: code.virt = VKEY_SPACE; break;
		case kHostKeyEnd: code.virt = VKEY_END; break;
		case kHostKeyHome: code.virt = VKEY_HOME; break;
		case kHostKeyLeft: code.virt = VKEY_LEFT; break;
		case kHostKeyUp: code.virt = VKEY_UP; break;
		case kHostKeyRight: code.virt = VKEY_RIGHT; break;
		case kHostKeyDown: code.virt = VKEY_DOWN; break;
		case kHostKeyPageUp: code.virt = VKEY_PAGEUP; break;
		case kHostKeyPageDown: code.virt = VKEY_PAGEDOWN; break;
		case kHostKeyEnter: code.virt = VKEY_ENTER; break;
		case kHostKeyDelete: code.virt = VKEY_DELETE; break;
		default: break;
	}
	if (code.virt != VKEY_NONE && code.virt != VKEY_SPACE)
		code.character = 0;
	if (modifiers & kHostShift)
		code.modifier |= MODIFIER_SHIFT;
	if (modifiers & kHostAlternate)
		code.modifier |= MODIFIER_ALTERNATE;
	if (modifiers & kHostCommand)
		code.modifier |= MODIFIER_COMMAND;
	if (modifiers & kHostControl)
		code.modifier |= MODIFIER_CONTROL;
	return code;
}

} // namespace

const IdStringPtr VSTGUIEditor::kMsgTimer = "VSTGUIEditor timer";

VSTGUIEditor::VSTGUIEditor (Vst::EditController* editController, ViewRect* size) : EditorView (editController, size) {}

VSTGUIEditor::~VSTGUIEditor ()
{
	// Subclasses close in their own destructor; this catches a frame that a
	// subclass left behind.
	if (frame)
	{
		frame->close ();
		frame = nullptr;
	}
}

bool VSTGUIEditor::open (void*, const PlatformType&)
{
	return false;
}

void VSTGUIEditor::close ()
{
	if (frame)
	{
		frame->close ();
		frame = nullptr;
	}
}

void VSTGUIEditor::setIdleRate (int32 milliseconds)
{
	idleRate = milliseconds > 0 ? milliseconds : kDefaultIdleRate;
	if (frame)
		startIdleTimer ();
}

CMessageResult VSTGUIEditor::notify (CBaseObject*, IdStringPtr)
{
	return kMessageUnknown;
}

int32 VSTGUIEditor::getKnobMode () const
{
	switch (Vst::EditController::getHostKnobMode ())
	{
		case Vst::kRelativCircularMode: return kRelativCircularMode;
		case Vst::kLinearMode: return kLinearMode;
		default: return kCircularMode;
	}
}

tresult PLUGIN_API VSTGUIEditor::isPlatformTypeSupported (FIDString type)
{
	PlatformType platformType;
	return HostPlatform::toPlatformType (type, platformType) ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API VSTGUIEditor::attached (void* parent, FIDString type)
{
	PlatformType platformType;
	if (!parent || isAttached () || !HostPlatform::toPlatformType (type, platformType))
		return kResultFalse;
	if (!open (parent, platformType))
		return kResultFalse;
	return EditorView::attached (parent, type);
}

tresult PLUGIN_API VSTGUIEditor::removed ()
{
	close ();
	return EditorView::removed ();
}

tresult PLUGIN_API VSTGUIEditor::onKeyDown (char16 key, int16 keyCode, int16 modifiers)
{
	if (!frame)
		return kResultFalse;
	VstKeyCode code = toKeyCode (key, keyCode, modifiers);
	return frame->onKeyDown (code) == 1 ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API VSTGUIEditor::onKeyUp (char16 key, int16 keyCode, int16 modifiers)
{
	if (!frame)
		return kResultFalse;
	VstKeyCode code = toKeyCode (key, keyCode, modifiers);
	return frame->onKeyUp (code) == 1 ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API VSTGUIEditor::onSize (ViewRect* newSize)
{
	// The panel keeps its size whatever the host asks; the host learns it
	// from getSize.
	if (!newSize)
		return kInvalidArgument;
	return newSize->getWidth () == rect.getWidth () && newSize->getHeight () == rect.getHeight () ? kResultTrue
	                                                                                                : kResultFalse;
}

tresult PLUGIN_API VSTGUIEditor::checkSizeConstraint (ViewRect* r)
{
	if (!r)
		return kInvalidArgument;
	r->right = r->left + rect.getWidth ();
	r->bottom = r->top + rect.getHeight ();
	return kResultTrue;
}

bool VSTGUIEditor::openFrame (void* parent, const PlatformType& type)
{
	if (!frame)
		return false;
	if (type == PlatformType::kNull)
		return frame->open (nullptr, PlatformType::kNull);
	auto platformFrame =
	    HostPlatform::createFrame (type, frame, CRect (0, 0, frame->getWidth (), frame->getHeight ()), parent, plugFrame);
	if (!platformFrame)
		return false;
	frame->attachPlatformFrame (std::move (platformFrame));
	return true;
}

void VSTGUIEditor::startIdleTimer ()
{
	if (frame)
		frame->startTimer (static_cast<uint32> (idleRate), [this] () { notify (nullptr, kMsgTimer); });
}

} // namespace VSTGUI
