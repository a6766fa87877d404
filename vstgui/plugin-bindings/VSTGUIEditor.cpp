/*
 * Puts a CFrame into a VST 3 plug-in view and keeps three sizes in step: the panel's size in its
 * own units, the zoom it is shown at, and the view's size in device pixels that the host reads
 * through getSize. The zoom is recomputed as the screen's scale times the user's factor, clamped
 * to CFrame's limits, and the device size is the panel size times that zoom, rounded. Host calls
 * arrive through attached, removed, getSize, onSize, checkSizeConstraint and
 * setContentScaleFactor, and a platform frame reports screen changes through screenScaleChanged.
 * Key events are turned from the host's codes into VstKeyCode before they reach the frame, and the
 * frame's timer ticks back into notify.
 */
#include "VSTGUIEditor.h"

#include "HostPlatform.h"

#include <algorithm>
#include <cmath>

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

// The host's character is kept only for keys without a virtual code and for space; every other
// named key reaches the frame as a virtual code with character 0. Each host modifier bit is mapped
// on its own, so Shift plus Command gives MODIFIER_SHIFT | MODIFIER_COMMAND.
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

constexpr double kMinScreenScale = 1.0;
constexpr double kMaxScreenScale = 3.0;

double clampZoom (double z)
{
	return std::clamp (z, CFrame::kMinZoom, CFrame::kMaxZoom);
}

// Rounds to the nearest pixel, halves away from zero: a 333-unit side at zoom 1.5 is 499.5 and
// becomes 500.
int32 scaled (CCoord length, double zoom)
{
	return static_cast<int32> (std::round (length * zoom));
}

} // namespace

const IdStringPtr VSTGUIEditor::kMsgTimer = "VSTGUIEditor timer";

VSTGUIEditor::VSTGUIEditor (Vst::EditController* editController, ViewRect* size) : EditorView (editController, size)
{
	// The starting view size is taken as the panel's size in its own units, which matches the
	// starting zoom of 1.
	panelSize = CPoint (rect.getWidth (), rect.getHeight ());
}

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

// The base builds nothing and reports failure, so attached() turns the host's window down until a
// subclass overrides open.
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
	// Zero or a negative rate falls back to kDefaultIdleRate; a closed panel only stores the rate,
	// which startIdleTimer uses once the panel is open.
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
	// Any mode other than relative circular and linear, an unknown one included, becomes circular.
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
	// A null parent, a second attach and a platform string HostPlatform cannot map are all refused
	// before anything is opened.
	if (!parent || isAttached () || !HostPlatform::toPlatformType (type, platformType))
		return kResultFalse;
	// The host sized its window from getSize; the screen the window is
	// really on, and the user's factor as stored now, may say otherwise.
	const ViewRect told = rect;
	// Without a host scale, the scale is read again for the parent window, replacing whatever
	// ensureScreenScale found without a window.
	if (!hostGaveScale)
	{
		screenScale = HostPlatform::screenScale (parent);
		screenScaleKnown = true;
	}
	if (!open (parent, platformType))
		return kResultFalse;
	const tresult result = EditorView::attached (parent, type);
	// open() normally rereads the stored factor through openFrame, so rect can differ from what
	// getSize told the host; only then is the host asked to resize its window to rect.
	if (result == kResultTrue && plugFrame &&
	    (rect.getWidth () != told.getWidth () || rect.getHeight () != told.getHeight ()))
	{
		ViewRect wanted = rect;
		plugFrame->resizeView (this, &wanted);
	}
	return result;
}

tresult PLUGIN_API VSTGUIEditor::removed ()
{
	// The panel is closed first, then EditorView's own bookkeeping for the removal runs.
	close ();
	return EditorView::removed ();
}

tresult PLUGIN_API VSTGUIEditor::onKeyDown (char16 key, int16 keyCode, int16 modifiers)
{
	if (!frame)
		return kResultFalse;
	VstKeyCode code = toKeyCode (key, keyCode, modifiers);
	// Only a frame result of 1 counts as handled; any other value lets the host deal with the key.
	return frame->onKeyDown (code) == 1 ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API VSTGUIEditor::onKeyUp (char16 key, int16 keyCode, int16 modifiers)
{
	if (!frame)
		return kResultFalse;
	VstKeyCode code = toKeyCode (key, keyCode, modifiers);
	return frame->onKeyUp (code) == 1 ? kResultTrue : kResultFalse;
}

double VSTGUIEditor::getScreenScale ()
{
	ensureScreenScale ();
	return screenScale;
}

void VSTGUIEditor::ensureScreenScale ()
{
	// The first answer sticks; afterwards only attached, screenScaleChanged and
	// setContentScaleFactor change screenScale.
	if (screenScaleKnown)
		return;
	screenScale = HostPlatform::screenScale (nullptr);
	screenScaleKnown = true;
}

void VSTGUIEditor::setPanelSize (const CPoint& size)
{
	panelSize = size;
	// rect follows at the current zoom: a 400x300 panel at zoom 1.5 gives a 600x450 view.
	rect = deviceSizeOf (size);
}

ViewRect VSTGUIEditor::deviceSizeOf (const CPoint& size) const
{
	return ViewRect (0, 0, scaled (size.x, zoom), scaled (size.y, zoom));
}

void VSTGUIEditor::takeStoredScale ()
{
	ensureScreenScale ();
	// getStoredUserScale is virtual; NaN, infinity, zero and negatives from it all fall back to a
	// factor of 1.
	const double stored = getStoredUserScale ();
	userFactor = std::isfinite (stored) && stored > 0 ? stored : 1.0;
	zoom = clampZoom (screenScale * userFactor);
	rect = deviceSizeOf (panelSize);
}

void VSTGUIEditor::applyZoom (bool askHost)
{
	zoom = clampZoom (screenScale * userFactor);
	rect = deviceSizeOf (panelSize);
	if (!frame)
		return;
	frame->setZoom (zoom);
	// Without askHost, or on a closed or detached panel, only rect and the frame's zoom change,
	// and the host sees the new size at its next getSize.
	if (askHost && plugFrame && isAttached ())
	{
		ViewRect wanted = rect;
		plugFrame->resizeView (this, &wanted);
	}
}

double VSTGUIEditor::zoomForSize (int32 width, int32 height) const
{
	// A zero or negative panel size would make the divisions below meaningless, so the current
	// zoom is kept.
	if (panelSize.x <= 0 || panelSize.y <= 0)
		return zoom;
	// The zoom whose rounded size hits the request exactly is preferred, so a size that
	// deviceSizeOf produced maps back to the same zoom. A 400x300 panel asked for 600x450 gives
	// byWidth 1.5, and 300 at 1.5 is 450, so 1.5 is taken; asked for 600x400, neither side matches
	// and the smaller zoom, 1.333, is used so the panel fits.
	const double byWidth = clampZoom (width / panelSize.x);
	const double byHeight = clampZoom (height / panelSize.y);
	if (scaled (panelSize.y, byWidth) == height)
		return byWidth;
	if (scaled (panelSize.x, byHeight) == width)
		return byHeight;
	return std::min (byWidth, byHeight);
}

void VSTGUIEditor::screenScaleChanged (double scale)
{
	// The host's scale, once given, is the one that counts.
	if (hostGaveScale || !std::isfinite (scale))
		return;
	// Comparing after clamping means a change that clamps to the current scale, such as 3.5 while
	// already at 3, causes no zoom and no resize request.
	const double clamped = std::clamp (scale, kMinScreenScale, kMaxScreenScale);
	if (clamped == screenScale)
		return;
	screenScale = clamped;
	screenScaleKnown = true;
	applyZoom (true);
}

tresult PLUGIN_API VSTGUIEditor::setContentScaleFactor (ScaleFactor factor)
{
	if (!std::isfinite (factor) || factor <= 0)
		return kInvalidArgument;
	// From here on screenScaleChanged ignores the desktop and attached no longer reads the parent
	// window's scale.
	hostGaveScale = true;
	screenScaleKnown = true;
	const double clamped = std::clamp (static_cast<double> (factor), kMinScreenScale, kMaxScreenScale);
	// An open panel already at this scale is left alone; a closed one always rereads the stored
	// factor so its next getSize reflects the new scale.
	if (clamped == screenScale && frame)
		return kResultTrue;
	screenScale = clamped;
	if (frame)
		applyZoom (true);
	else
		takeStoredScale ();
	return kResultTrue;
}

tresult PLUGIN_API VSTGUIEditor::getSize (ViewRect* size)
{
	if (!size)
		return kInvalidArgument;
	// An open panel has its size; a closed one is about to be sized from the
	// screen and the user's stored factor.
	if (!frame)
		takeStoredScale ();
	*size = rect;
	return kResultTrue;
}

tresult PLUGIN_API VSTGUIEditor::onSize (ViewRect* newSize)
{
	if (!newSize)
		return kInvalidArgument;
	const int32 width = newSize->getWidth ();
	const int32 height = newSize->getHeight ();
	// The host confirming the size the panel has (after a resizeView).
	if (width == rect.getWidth () && height == rect.getHeight ())
		return kResultTrue;
	// onSize may come before any getSize or attach, so the scale is settled before userFactor is
	// derived from it.
	ensureScreenScale ();
	// rect is rebuilt from the chosen zoom, so it may differ from the request by rounding or by
	// the zoom's limits.
	zoom = zoomForSize (width, height);
	rect = deviceSizeOf (panelSize);
	if (frame)
		frame->setZoom (zoom);
	// The user dragged the window to a size of their own.
	userFactor = zoom / screenScale;
	// The factor is stored relative to the screen: zoom 3 on a scale-2 screen stores 1.5, which
	// takeStoredScale multiplies back on the next open.
	storeUserScale (userFactor);
	// kResultFalse tells the host the panel settled on another size than the one it asked for.
	return rect.getWidth () == width && rect.getHeight () == height ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API VSTGUIEditor::checkSizeConstraint (ViewRect* r)
{
	if (!r)
		return kInvalidArgument;
	if (panelSize.x <= 0 || panelSize.y <= 0)
	{
		// Without a usable panel size the request is pinned to the current view size.
		r->right = r->left + rect.getWidth ();
		r->bottom = r->top + rect.getHeight ();
		return kResultTrue;
	}
	// A size already in the panel's proportions stays as it is: hosts ask
	// again with the answer they got, and it must not creep.
	const double byWidth = r->getWidth () / panelSize.x;
	const double byHeight = r->getHeight () / panelSize.y;
	for (const double z : {byWidth, byHeight})
		if (z == clampZoom (z) && scaled (panelSize.x, z) == r->getWidth () &&
		    scaled (panelSize.y, z) == r->getHeight ())
			return kResultTrue;
	// Otherwise the proportions follow the side the host moved more,
	// relative to the panel's size; the zoom's limits bound both.
	const double movedWidth = std::abs (r->getWidth () - rect.getWidth ()) / panelSize.x;
	const double movedHeight = std::abs (r->getHeight () - rect.getHeight ()) / panelSize.y;
	const double z = clampZoom (movedWidth >= movedHeight ? byWidth : byHeight);
	r->right = r->left + scaled (panelSize.x, z);
	r->bottom = r->top + scaled (panelSize.y, z);
	return kResultTrue;
}

bool VSTGUIEditor::openFrame (void* parent, const PlatformType& type)
{
	if (!frame)
		return false;
	// The stored factor is read before the frame is shown, so it opens at its final zoom instead
	// of being resized afterwards.
	takeStoredScale ();
	frame->setZoom (zoom);
	// Lets the platform frame report a move to a screen with another scale.
	frame->setScreenScaleHandler ([this] (double scale) { screenScaleChanged (scale); });
	// kNull opens on the in-memory platform, with no parent window and no platform frame from
	// HostPlatform.
	if (type == PlatformType::kNull)
		return frame->open (nullptr, PlatformType::kNull);
	// Made after setZoom, so it is handed the frame's device size at the stored zoom.
	auto platformFrame = HostPlatform::createFrame (type, frame, frame->getDeviceSize (), parent, plugFrame);
	if (!platformFrame)
		return false;
	frame->attachPlatformFrame (std::move (platformFrame));
	return true;
}

void VSTGUIEditor::startIdleTimer ()
{
	// The closure sends kMsgTimer itself, so notify overrides can tell timer ticks apart by
	// comparing the message pointer with kMsgTimer.
	if (frame)
		frame->startTimer (static_cast<uint32> (idleRate), [this] () { notify (nullptr, kMsgTimer); });
}

} // namespace VSTGUI
