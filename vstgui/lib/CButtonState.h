#pragma once
// Mouse buttons, keyboard modifiers, keys and the answers of mouse handlers.

#include "VSTGUIBase.h"

namespace VSTGUI {

enum CButton : int32
{
	kLButton = 1 << 1,
	kMButton = 1 << 2,
	kRButton = 1 << 3,
	kShift = 1 << 4,
	kControl = 1 << 5,
	kAlt = 1 << 6,
	kApple = 1 << 7,
	kDoubleClick = 1 << 8,
	kButton4 = 1 << 9,
	kButton5 = 1 << 10,
	kMouseWheelInverted = 1 << 11
};

// The modifier that slows a drag down for fine adjustment, and the one that
// sets a control to its default value on click.
constexpr int32 kZoomModifier = kShift;
constexpr int32 kDefaultValueModifier = kControl;

class CButtonState
{
public:
	constexpr CButtonState (int32 s = 0) : state (s) {}
	int32 getButtonState () const { return state & (kLButton | kMButton | kRButton | kButton4 | kButton5); }
	int32 getModifierState () const { return state & (kShift | kControl | kAlt | kApple); }
	bool isLeftButton () const { return (state & kLButton) != 0; }
	bool isRightButton () const { return (state & kRButton) != 0; }
	bool isDoubleClick () const { return (state & kDoubleClick) != 0; }
	int32 operator& (int32 mask) const { return state & mask; }
	bool operator== (const CButtonState& o) const { return state == o.state; }
	bool operator!= (const CButtonState& o) const { return state != o.state; }
	operator int32 () const { return state; }

private:
	int32 state;
};

enum CMouseEventResult
{
	kMouseEventNotImplemented = 0,
	kMouseEventHandled,
	kMouseEventNotHandled,
	kMouseDownEventHandledButDontNeedMovedOrUpEvents,
	kMouseMoveEventHandledButDontNeedMoreEvents
};

enum CMouseWheelAxis
{
	kMouseWheelAxisX,
	kMouseWheelAxisY
};

// Keys without a character.
enum VirtualKey : uint8_t
{
	VKEY_NONE = 0,
	VKEY_BACK,
	VKEY_TAB,
	VKEY_RETURN,
	VKEY_ENTER,
	VKEY_ESCAPE,
	VKEY_SPACE,
	VKEY_END,
	VKEY_HOME,
	VKEY_LEFT,
	VKEY_UP,
	VKEY_RIGHT,
	VKEY_DOWN,
	VKEY_PAGEUP,
	VKEY_PAGEDOWN,
	VKEY_DELETE
};

enum KeyModifier : uint8_t
{
	MODIFIER_SHIFT = 1 << 0,
	MODIFIER_ALTERNATE = 1 << 1,
	MODIFIER_COMMAND = 1 << 2,
	MODIFIER_CONTROL = 1 << 3
};

// One key event: a Unicode character (0 when the key has none), a virtual
// key and the modifiers.
struct VstKeyCode
{
	int32 character {0};
	uint8_t virt {VKEY_NONE};
	uint8_t modifier {0};
};

} // namespace VSTGUI
