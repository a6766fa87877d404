#include "Win32PlatformFrame.h"

// GdiDibSection.h brings <windows.h> with NOMINMAX and WIN32_LEAN_AND_MEAN.
#include "../gdi/CGdiDrawContext.h"
#include "../gdi/GdiDibSection.h"
#include "Win32Dpi.h"
#include "Win32DropTarget.h"

#include <shellapi.h>
#include <windowsx.h>

#include <cmath>
#include <cwchar>
#include <mutex>

namespace VSTGUI {

namespace {

constexpr UINT_PTR kTimerId = 1;
constexpr uint32_t kOpaqueBlack = 0xFF000000u;

LRESULT CALLBACK frameWindowProc (HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The module this code lives in: the plug-in DLL (the same handle DllMain
// records), or the executable when the GUI layer is linked into one. Asked
// by address so that it needs no entry point to have run.
HINSTANCE thisModule ()
{
	HMODULE module = nullptr;
	GetModuleHandleExW (GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
	                    reinterpret_cast<LPCWSTR> (&frameWindowProc), &module);
	return module;
}

// The frames' window class. It is registered while windows of it exist and
// unregistered after the last one is gone, because Windows keeps a DLL's
// classes after the DLL is unloaded (with a window procedure pointing into
// freed code). The name carries the module handle and a count, so two
// copies of the library in one process, or a copy loaded again at the same
// address, never meet each other's class.
struct WindowClass
{
	std::mutex mutex;
	int users {0};
	unsigned generation {0};
	HINSTANCE module {nullptr};
	wchar_t name[64] {};
};

WindowClass& windowClass ()
{
	static WindowClass c;
	return c;
}

// The class name to create windows with, or null when it cannot be
// registered.
const wchar_t* acquireWindowClass ()
{
	auto& c = windowClass ();
	std::lock_guard<std::mutex> lock (c.mutex);
	if (c.users == 0)
	{
		c.module = thisModule ();
		++c.generation;
		std::swprintf (c.name, sizeof (c.name) / sizeof (c.name[0]), L"ZelvarFrame.%p.%u",
		               static_cast<void*> (c.module), c.generation);
		WNDCLASSEXW wc {};
		wc.cbSize = sizeof (wc);
		// Double clicks arrive as messages of their own.
		wc.style = CS_DBLCLKS;
		wc.lpfnWndProc = frameWindowProc;
		wc.hInstance = c.module;
		wc.hCursor = LoadCursorW (nullptr, reinterpret_cast<LPCWSTR> (IDC_ARROW));
		// No background brush: every pixel comes from the back buffer.
		wc.lpszClassName = c.name;
		if (!RegisterClassExW (&wc))
			return nullptr;
	}
	++c.users;
	return c.name;
}

void releaseWindowClass ()
{
	auto& c = windowClass ();
	std::lock_guard<std::mutex> lock (c.mutex);
	if (c.users > 0 && --c.users == 0)
		UnregisterClassW (c.name, c.module);
}

int32 mouseModifiers (WPARAM keyState)
{
	int32 m = 0;
	if (keyState & MK_SHIFT)
		m |= kShift;
	if (keyState & MK_CONTROL)
		m |= kControl;
	// Mouse messages do not carry Alt.
	if (GetKeyState (VK_MENU) < 0)
		m |= kAlt;
	return m;
}

int32 mouseButtons (WPARAM keyState)
{
	int32 b = 0;
	if (keyState & MK_LBUTTON)
		b |= kLButton;
	if (keyState & MK_MBUTTON)
		b |= kMButton;
	if (keyState & MK_RBUTTON)
		b |= kRButton;
	if (keyState & MK_XBUTTON1)
		b |= kButton4;
	if (keyState & MK_XBUTTON2)
		b |= kButton5;
	return b;
}

uint8_t keyModifiers ()
{
	uint8_t m = 0;
	if (GetKeyState (VK_SHIFT) < 0)
		m |= MODIFIER_SHIFT;
	if (GetKeyState (VK_MENU) < 0)
		m |= MODIFIER_ALTERNATE;
	if (GetKeyState (VK_CONTROL) < 0)
		m |= MODIFIER_CONTROL;
	return m;
}

// The virtual key of a Windows virtual-key code, VKEY_NONE for keys that
// are characters (or that the frame has no name for).
uint8_t virtualKeyOf (WPARAM key, LPARAM flags)
{
	switch (key)
	{
		case VK_BACK: return VKEY_BACK;
		case VK_TAB: return VKEY_TAB;
		// The keypad's Enter is Return with the extended-key bit.
		case VK_RETURN: return (flags & (1 << 24)) ? VKEY_ENTER : VKEY_RETURN;
		case VK_ESCAPE: return VKEY_ESCAPE;
		case VK_SPACE: return VKEY_SPACE;
		case VK_END: return VKEY_END;
		case VK_HOME: return VKEY_HOME;
		case VK_LEFT: return VKEY_LEFT;
		case VK_UP: return VKEY_UP;
		case VK_RIGHT: return VKEY_RIGHT;
		case VK_DOWN: return VKEY_DOWN;
		case VK_PRIOR: return VKEY_PAGEUP;
		case VK_NEXT: return VKEY_PAGEDOWN;
		case VK_DELETE: return VKEY_DELETE;
		default: return VKEY_NONE;
	}
}

// The scan code and extended bit of a key message, as an index.
size_t keyIndex (LPARAM flags)
{
	return (static_cast<size_t> (flags) >> 16) & 0x1FF;
}

bool isHighSurrogate (WPARAM c)
{
	return c >= 0xD800 && c <= 0xDBFF;
}

bool isLowSurrogate (WPARAM c)
{
	return c >= 0xDC00 && c <= 0xDFFF;
}

int32 combineSurrogates (WPARAM high, WPARAM low)
{
	return static_cast<int32> (0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00));
}

} // namespace

struct Win32PlatformFrame::Impl
{
	IPlatformFrameCallback* callback {nullptr};
	HWND parent {nullptr};
	HWND hwnd {nullptr};
	int width {0};
	int height {0};
	bool classHeld {false};
	// Set when the window was destroyed from outside (its parent went).
	bool windowGone {false};
	// Shared with a paint in progress, so a callback that closes the frame
	// cannot pull the surface from under the drawing context.
	std::shared_ptr<GdiDibSection> backBuffer;

	bool timerRunning {false};

	// The buttons pressed in our window: the mouse is captured while any is
	// down, and each gets its up even when something takes the capture.
	int32 pressedButtons {0};
	CPoint lastMouse;
	bool trackingLeave {false};

	// The character each key (by scan code) produced at its key down, for
	// its key up.
	int32 keyCharacters[512] {};
	// Whether the last key down went unused (its character messages then
	// go to the host too).
	bool lastKeyUnused {false};
	WPARAM pendingHighSurrogate {0};
	// Set while a message is being handed to the parent, so a host that
	// hands it back to the focus window does not make us loop.
	bool forwarding {false};

	// Files dropped on the window (Win32DropTarget.h); registered with OLE
	// when the thread has it.
	Win32DropTarget* dropTarget {nullptr};
	bool dropTargetRegistered {false};

	// Cleared when the frame is destroyed: a handler that called out checks
	// it before touching the frame again.
	std::shared_ptr<bool> alive {std::make_shared<bool> (true)};

	~Impl ();
	bool usable () const { return hwnd && !windowGone; }
	LRESULT handle (UINT message, WPARAM wParam, LPARAM lParam);
	void paint (HDC target, RECT area);
	LRESULT mouseDown (int32 button, bool doubleClick, WPARAM wParam, LPARAM lParam);
	LRESULT mouseUp (int32 button, WPARAM wParam, LPARAM lParam);
	void captureLost ();
	LRESULT keyDown (UINT message, WPARAM wParam, LPARAM lParam);
	LRESULT keyUp (UINT message, WPARAM wParam, LPARAM lParam);
	LRESULT character (UINT message, WPARAM wParam, LPARAM lParam);
	// Gives a key the panel did not use to the host's window.
	LRESULT passOn (UINT message, WPARAM wParam, LPARAM lParam);
	void windowDestroyed ();
	void acceptDrops ();
	// Unregisters and lets go of the drop target (before the window goes).
	void refuseDrops ();
	void droppedFiles (HDROP drop);
};

namespace {

LRESULT CALLBACK frameWindowProc (HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
	if (message == WM_NCCREATE)
	{
		auto create = reinterpret_cast<CREATESTRUCTW*> (lParam);
		auto impl = static_cast<Win32PlatformFrame::Impl*> (create->lpCreateParams);
		// Messages come before CreateWindowEx returns.
		impl->hwnd = hwnd;
		SetWindowLongPtrW (hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR> (impl));
		return DefWindowProcW (hwnd, message, wParam, lParam);
	}
	auto impl = reinterpret_cast<Win32PlatformFrame::Impl*> (GetWindowLongPtrW (hwnd, GWLP_USERDATA));
	if (!impl)
		return DefWindowProcW (hwnd, message, wParam, lParam);
	return impl->handle (message, wParam, lParam);
}

} // namespace

Win32PlatformFrame::Impl::~Impl ()
{
	*alive = false;
	if (hwnd && !windowGone)
	{
		// From here on the window procedure no longer finds the frame: the
		// focus, capture and destruction messages DestroyWindow sends go to
		// the default handling.
		SetWindowLongPtrW (hwnd, GWLP_USERDATA, 0);
		KillTimer (hwnd, kTimerId);
		refuseDrops ();
		DestroyWindow (hwnd);
	}
	refuseDrops ();
	hwnd = nullptr;
	backBuffer.reset ();
	if (classHeld)
		releaseWindowClass ();
}

void Win32PlatformFrame::Impl::windowDestroyed ()
{
	// The host destroyed its window with ours inside before removing the
	// view. The handle may be reused by another window from now on.
	refuseDrops ();
	SetWindowLongPtrW (hwnd, GWLP_USERDATA, 0);
	windowGone = true;
	timerRunning = false;
	pressedButtons = 0;
	hwnd = nullptr;
	backBuffer.reset ();
}

LRESULT Win32PlatformFrame::Impl::handle (UINT message, WPARAM wParam, LPARAM lParam)
{
	switch (message)
	{
		case WM_ERASEBKGND: return 1; // the paint covers everything
		case WM_PAINT:
		{
			const HWND window = hwnd;
			PAINTSTRUCT ps;
			HDC dc = BeginPaint (window, &ps);
			if (dc)
			{
				auto token = alive;
				paint (dc, ps.rcPaint);
				if (!*token)
				{
					EndPaint (window, &ps);
					return 0;
				}
			}
			EndPaint (window, &ps);
			return 0;
		}
		case WM_PRINTCLIENT:
			// PrintWindow and its kind: the whole panel into their DC.
			paint (reinterpret_cast<HDC> (wParam), RECT {0, 0, width, height});
			return 0;
		case WM_DPICHANGED_AFTERPARENT:
			// The host's window moved to a screen of another DPI (a child
			// window hears it after its parent): the owner decides the new
			// zoom and asks the host for the size.
			callback->platformOnScreenScaleChanged (Win32Dpi::scaleOf (Win32Dpi::dpiOf (hwnd)));
			return 0;
		case WM_DPICHANGED:
			// Only top-level windows get it; the new DPI comes with it.
			callback->platformOnScreenScaleChanged (Win32Dpi::scaleOf (LOWORD (wParam)));
			return 0;
		case WM_TIMER:
			if (wParam != kTimerId)
				break;
			// A tick already queued when the timer was stopped is dropped.
			if (timerRunning)
				callback->platformOnTimer ();
			return 0;

		case WM_LBUTTONDOWN: return mouseDown (kLButton, false, wParam, lParam);
		case WM_LBUTTONDBLCLK: return mouseDown (kLButton, true, wParam, lParam);
		case WM_RBUTTONDOWN: return mouseDown (kRButton, false, wParam, lParam);
		case WM_RBUTTONDBLCLK: return mouseDown (kRButton, true, wParam, lParam);
		case WM_MBUTTONDOWN: return mouseDown (kMButton, false, wParam, lParam);
		case WM_MBUTTONDBLCLK: return mouseDown (kMButton, true, wParam, lParam);
		case WM_XBUTTONDOWN:
		case WM_XBUTTONDBLCLK:
			mouseDown (GET_XBUTTON_WPARAM (wParam) == XBUTTON1 ? kButton4 : kButton5, message == WM_XBUTTONDBLCLK,
			           wParam, lParam);
			return TRUE;
		case WM_LBUTTONUP: return mouseUp (kLButton, wParam, lParam);
		case WM_RBUTTONUP: return mouseUp (kRButton, wParam, lParam);
		case WM_MBUTTONUP: return mouseUp (kMButton, wParam, lParam);
		case WM_XBUTTONUP:
			mouseUp (GET_XBUTTON_WPARAM (wParam) == XBUTTON1 ? kButton4 : kButton5, wParam, lParam);
			return TRUE;
		case WM_MOUSEMOVE:
		{
			CPoint where (GET_X_LPARAM (lParam), GET_Y_LPARAM (lParam));
			lastMouse = where;
			if (!trackingLeave)
			{
				TRACKMOUSEEVENT track {};
				track.cbSize = sizeof (track);
				track.dwFlags = TME_LEAVE;
				track.hwndTrack = hwnd;
				trackingLeave = TrackMouseEvent (&track) != FALSE;
			}
			callback->platformOnMouseMoved (where, CButtonState (mouseButtons (wParam) | mouseModifiers (wParam)));
			return 0;
		}
		case WM_MOUSELEAVE:
		{
			trackingLeave = false;
			POINT p {};
			GetCursorPos (&p);
			ScreenToClient (hwnd, &p);
			CPoint where (p.x, p.y);
			callback->platformOnMouseExited (where, CButtonState (mouseModifiers (0)));
			return 0;
		}
		case WM_CAPTURECHANGED:
			if (reinterpret_cast<HWND> (lParam) != hwnd)
				captureLost ();
			return 0;
		case WM_MOUSEWHEEL:
		case WM_MOUSEHWHEEL:
		{
			// Wheel messages carry screen coordinates; a high-resolution
			// wheel sends fractions of a notch.
			POINT p {GET_X_LPARAM (lParam), GET_Y_LPARAM (lParam)};
			ScreenToClient (hwnd, &p);
			const WPARAM keyState = GET_KEYSTATE_WPARAM (wParam);
			const float notches = static_cast<float> (GET_WHEEL_DELTA_WPARAM (wParam)) / WHEEL_DELTA;
			const auto axis = message == WM_MOUSEWHEEL ? kMouseWheelAxisY : kMouseWheelAxisX;
			auto token = alive;
			const bool used = callback->platformOnMouseWheel (CPoint (p.x, p.y), axis, notches,
			                                                  CButtonState (mouseButtons (keyState) | mouseModifiers (keyState)));
			if (used || !*token)
				return 0;
			// The default handling hands the wheel to the parent (the host
			// scrolls its own view).
			break;
		}

		case WM_KEYDOWN: return keyDown (message, wParam, lParam);
		case WM_KEYUP: return keyUp (message, wParam, lParam);
		case WM_CHAR: return character (message, wParam, lParam);
		case WM_GETDLGCODE:
			// A host that shows the panel in a dialog hands it every key
			// instead of using Tab, Return and the arrows itself.
			return DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB;
		case WM_DROPFILES: droppedFiles (reinterpret_cast<HDROP> (wParam)); return 0;
		case WM_SETFOCUS: callback->platformOnActivate (true); return 0;
		case WM_KILLFOCUS: callback->platformOnActivate (false); return 0;

		case WM_NCDESTROY:
		{
			const HWND window = hwnd;
			windowDestroyed ();
			return DefWindowProcW (window, message, wParam, lParam);
		}
		default: break;
	}
	return DefWindowProcW (hwnd, message, wParam, lParam);
}

void Win32PlatformFrame::Impl::paint (HDC target, RECT area)
{
	area.left = std::max<LONG> (area.left, 0);
	area.top = std::max<LONG> (area.top, 0);
	area.right = std::min<LONG> (area.right, width);
	area.bottom = std::min<LONG> (area.bottom, height);
	if (area.right <= area.left || area.bottom <= area.top)
		return;
	if (!backBuffer || backBuffer->getWidth () != width || backBuffer->getHeight () != height)
		backBuffer = std::make_shared<GdiDibSection> (width, height);
	auto buffer = backBuffer;
	if (!buffer->isValid ())
	{
		// No memory for the buffer: at least no garbage on screen.
		FillRect (target, &area, static_cast<HBRUSH> (GetStockObject (BLACK_BRUSH)));
		return;
	}
	// Opaque black under the panel, as an X11 window shows where nothing
	// is drawn.
	GdiFlush ();
	uint32_t* pixels = buffer->getPixels ();
	for (LONG y = area.top; y < area.bottom; ++y)
		std::fill (pixels + y * width + area.left, pixels + y * width + area.right, kOpaqueBlack);
	const CRect dirty (area.left, area.top, area.right, area.bottom);
	{
		auto token = alive;
		CGdiDrawContext context (buffer->getDC (), CRect (0, 0, width, height));
		context.clipRect (dirty);
		callback->platformDrawRect (&context, dirty);
		if (!*token)
			return;
	}
	GdiFlush ();
	BitBlt (target, area.left, area.top, area.right - area.left, area.bottom - area.top, buffer->getDC (), area.left,
	        area.top, SRCCOPY);
}

LRESULT Win32PlatformFrame::Impl::mouseDown (int32 button, bool doubleClick, WPARAM wParam, LPARAM lParam)
{
	CPoint where (GET_X_LPARAM (lParam), GET_Y_LPARAM (lParam));
	lastMouse = where;
	auto token = alive;
	// Keys follow the panel once it is clicked (the focus change calls
	// back, so look again afterwards).
	if (GetFocus () != hwnd)
		SetFocus (hwnd);
	if (!*token || !usable ())
		return 0;
	// The grab: moves and the up come to us even outside the window.
	pressedButtons |= button;
	if (GetCapture () != hwnd)
		SetCapture (hwnd);
	int32 state = mouseButtons (wParam) | button | mouseModifiers (wParam);
	if (doubleClick)
		state |= kDoubleClick;
	callback->platformOnMouseDown (where, CButtonState (state));
	return 0;
}

LRESULT Win32PlatformFrame::Impl::mouseUp (int32 button, WPARAM wParam, LPARAM lParam)
{
	CPoint where (GET_X_LPARAM (lParam), GET_Y_LPARAM (lParam));
	lastMouse = where;
	pressedButtons &= ~button;
	auto token = alive;
	callback->platformOnMouseUp (where, CButtonState (button | mouseModifiers (wParam)));
	if (!*token || !usable ())
		return 0;
	// Our own release sends WM_CAPTURECHANGED, which finds nothing pressed.
	if (pressedButtons == 0 && GetCapture () == hwnd)
		ReleaseCapture ();
	return 0;
}

void Win32PlatformFrame::Impl::captureLost ()
{
	// Something else took the mouse in the middle of a press (a menu, a
	// dialog, the host): the press still ends with its up.
	auto token = alive;
	for (int32 button : {kLButton, kRButton, kMButton, kButton4, kButton5})
	{
		if (!(pressedButtons & button))
			continue;
		pressedButtons &= ~button;
		CPoint where (lastMouse);
		callback->platformOnMouseUp (where, CButtonState (button | mouseModifiers (0)));
		if (!*token)
			return;
	}
}

LRESULT Win32PlatformFrame::Impl::keyDown (UINT message, WPARAM wParam, LPARAM lParam)
{
	VstKeyCode code;
	code.modifier = keyModifiers ();
	code.virt = virtualKeyOf (wParam, lParam);
	MSG typed {};
	bool hasCharacter = false;
	if (code.virt == VKEY_SPACE)
	{
		code.character = ' ';
	}
	else if (code.virt == VKEY_NONE)
	{
		// The host's message loop translated the key before dispatching it,
		// so its character is already queued: take it now and deliver key
		// and character as one event, whose answer then covers both.
		if (PeekMessageW (&typed, hwnd, WM_CHAR, WM_CHAR, PM_REMOVE | PM_NOYIELD))
		{
			hasCharacter = true;
			WPARAM c = typed.wParam;
			MSG low {};
			if (isHighSurrogate (c) && PeekMessageW (&low, hwnd, WM_CHAR, WM_CHAR, PM_REMOVE | PM_NOYIELD) &&
			    isLowSurrogate (low.wParam))
				code.character = combineSurrogates (c, low.wParam);
			else if (c >= 0x20 && c != 0x7F)
				code.character = static_cast<int32> (c);
		}
		// Control with a letter or digit types a control code or nothing;
		// the frame gets the key's own character, as shortcuts expect.
		if (!code.character && (code.modifier & MODIFIER_CONTROL) && !(code.modifier & MODIFIER_ALTERNATE) &&
		    ((wParam >= 'A' && wParam <= 'Z') || (wParam >= '0' && wParam <= '9')))
			code.character = static_cast<int32> (wParam >= 'A' ? wParam - 'A' + 'a' : wParam);
	}
	keyCharacters[keyIndex (lParam)] = code.character;
	if (code.virt == VKEY_NONE && code.character == 0)
	{
		// A key the frame has no name for (function keys, modifiers alone).
		lastKeyUnused = true;
		return passOn (message, wParam, lParam);
	}
	auto token = alive;
	const int32 used = callback->platformOnKeyDown (code);
	if (!*token)
		return 0;
	lastKeyUnused = used != 1;
	if (used == 1)
		return 0;
	const LRESULT result = passOn (message, wParam, lParam);
	if (hasCharacter && *token && usable ())
		passOn (WM_CHAR, typed.wParam, typed.lParam);
	return result;
}

LRESULT Win32PlatformFrame::Impl::keyUp (UINT message, WPARAM wParam, LPARAM lParam)
{
	VstKeyCode code;
	code.modifier = keyModifiers ();
	code.virt = virtualKeyOf (wParam, lParam);
	int32& remembered = keyCharacters[keyIndex (lParam)];
	code.character = code.virt == VKEY_SPACE ? ' ' : remembered;
	remembered = 0;
	if (code.virt == VKEY_NONE && code.character == 0)
		return passOn (message, wParam, lParam);
	auto token = alive;
	const int32 used = callback->platformOnKeyUp (code);
	if (!*token || used == 1)
		return 0;
	return passOn (message, wParam, lParam);
}

LRESULT Win32PlatformFrame::Impl::character (UINT message, WPARAM wParam, LPARAM lParam)
{
	// The characters of Backspace, Tab, Return, Escape and Space (and
	// control codes) belong to key downs that were already delivered: they
	// follow those keys' fate.
	if (wParam < 0x20 || wParam == 0x7F || (wParam == ' ' && keyCharacters[keyIndex (lParam)] == ' '))
		return lastKeyUnused ? passOn (message, wParam, lParam) : 0;
	// A character without a key down of ours: typed through an input
	// method, or posted by someone. It is a key press of its own.
	if (isHighSurrogate (wParam))
	{
		pendingHighSurrogate = wParam;
		return 0;
	}
	VstKeyCode code;
	code.modifier = keyModifiers ();
	if (isLowSurrogate (wParam))
	{
		if (!pendingHighSurrogate)
			return 0;
		code.character = combineSurrogates (pendingHighSurrogate, wParam);
	}
	else
	{
		code.character = static_cast<int32> (wParam);
	}
	pendingHighSurrogate = 0;
	auto token = alive;
	const int32 used = callback->platformOnKeyDown (code);
	if (!*token || used == 1)
		return 0;
	return passOn (message, wParam, lParam);
}

void Win32PlatformFrame::Impl::acceptDrops ()
{
	DragAcceptFiles (hwnd, TRUE);
	dropTarget = new Win32DropTarget (hwnd, callback);
	// Fails without OLE on the thread; WM_DROPFILES then still comes.
	dropTargetRegistered = RegisterDragDrop (hwnd, dropTarget) == S_OK;
}

void Win32PlatformFrame::Impl::refuseDrops ()
{
	if (!dropTarget)
		return;
	if (dropTargetRegistered && hwnd)
		RevokeDragDrop (hwnd);
	dropTargetRegistered = false;
	dropTarget->disconnect ();
	dropTarget->Release ();
	dropTarget = nullptr;
}

void Win32PlatformFrame::Impl::droppedFiles (HDROP drop)
{
	DroppedFiles files;
	// Only a block that is one is ours to free.
	if (!readDroppedFiles (reinterpret_cast<HGLOBAL> (drop), files))
		return;
	DragFinish (drop);
	if (files.nonClient)
		ScreenToClient (hwnd, &files.where);
	if (!files.paths.empty ())
		callback->platformOnDropFiles (CPoint (files.where.x, files.where.y), files.paths);
}

LRESULT Win32PlatformFrame::Impl::passOn (UINT message, WPARAM wParam, LPARAM lParam)
{
	const HWND window = hwnd;
	if (forwarding || !parent || !IsWindow (parent))
		return DefWindowProcW (window, message, wParam, lParam);
	// The host's window may close the panel in answer (Escape): nothing of
	// the frame is touched after the call unless it is still alive.
	auto token = alive;
	forwarding = true;
	SendMessageW (parent, message, wParam, lParam);
	if (*token)
		forwarding = false;
	return 0;
}

// ---------------------------------------------------------------------------

std::unique_ptr<Win32PlatformFrame> Win32PlatformFrame::create (IPlatformFrameCallback* callback, const CRect& size,
                                                                void* parent)
{
	const HWND parentWindow = static_cast<HWND> (parent);
	const int w = static_cast<int> (std::lround (size.getWidth ()));
	const int h = static_cast<int> (std::lround (size.getHeight ()));
	if (!callback || !parentWindow || !IsWindow (parentWindow) || w < 1 || h < 1 || w > kMaxSize || h > kMaxSize)
		return nullptr;
	auto impl = std::make_unique<Impl> ();
	impl->callback = callback;
	impl->parent = parentWindow;
	impl->width = w;
	impl->height = h;
	const wchar_t* className = acquireWindowClass ();
	if (!className)
		return nullptr;
	impl->classHeld = true;
	const HWND window =
	    CreateWindowExW (0, className, L"", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, w, h,
	                     parentWindow, nullptr, windowClass ().module, impl.get ());
	if (!window)
	{
		impl->hwnd = nullptr;
		return nullptr;
	}
	impl->hwnd = window;
	impl->acceptDrops ();
	return std::unique_ptr<Win32PlatformFrame> (new Win32PlatformFrame (std::move (impl)));
}

Win32PlatformFrame::Win32PlatformFrame (std::unique_ptr<Impl> i) : impl (std::move (i)) {}

Win32PlatformFrame::~Win32PlatformFrame () = default;

bool Win32PlatformFrame::getSize (CRect& size) const
{
	size = CRect (0, 0, impl->width, impl->height);
	return true;
}

bool Win32PlatformFrame::setSize (const CRect& newSize)
{
	const int w = static_cast<int> (std::lround (newSize.getWidth ()));
	const int h = static_cast<int> (std::lround (newSize.getHeight ()));
	if (w < 1 || h < 1 || w > kMaxSize || h > kMaxSize)
		return false;
	if (w == impl->width && h == impl->height)
		return true;
	if (!impl->usable ())
		return false;
	impl->width = w;
	impl->height = h;
	// The back buffer follows at the next paint.
	SetWindowPos (impl->hwnd, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
	if (impl->usable ())
		InvalidateRect (impl->hwnd, nullptr, FALSE);
	return true;
}

bool Win32PlatformFrame::invalidRect (const CRect& rect)
{
	if (!impl->usable ())
		return true;
	RECT r;
	r.left = std::max<LONG> (0, static_cast<LONG> (std::floor (rect.left)));
	r.top = std::max<LONG> (0, static_cast<LONG> (std::floor (rect.top)));
	r.right = std::min<LONG> (impl->width, static_cast<LONG> (std::ceil (rect.right)));
	r.bottom = std::min<LONG> (impl->height, static_cast<LONG> (std::ceil (rect.bottom)));
	if (r.right <= r.left || r.bottom <= r.top)
		return true;
	// Windows unites it with the update region and paints when the queue is
	// idle.
	InvalidateRect (impl->hwnd, &r, FALSE);
	return true;
}

bool Win32PlatformFrame::startTimer (uint32 intervalMs)
{
	if (!impl->usable ())
		return false;
	// Setting the same timer again changes its interval.
	const UINT interval = std::max<UINT> (intervalMs, USER_TIMER_MINIMUM);
	impl->timerRunning = SetTimer (impl->hwnd, kTimerId, interval, nullptr) != 0;
	return impl->timerRunning;
}

void Win32PlatformFrame::stopTimer ()
{
	if (impl->timerRunning && impl->usable ())
		KillTimer (impl->hwnd, kTimerId);
	impl->timerRunning = false;
}

void* Win32PlatformFrame::getPlatformRepresentation () const
{
	return impl->hwnd;
}

bool Win32PlatformFrame::isWindowGone () const
{
	return impl->windowGone;
}

IDropTarget* Win32PlatformFrame::getDropTarget () const
{
	return impl->dropTargetRegistered ? impl->dropTarget : nullptr;
}

int Win32PlatformFrame::liveWindowCount ()
{
	auto& c = windowClass ();
	std::lock_guard<std::mutex> lock (c.mutex);
	return c.users;
}

namespace {

// Linking the frame makes it the factory of HWND frames.
const bool factoryRegistered = [] {
	registerPlatformFrameFactory (PlatformType::kHWND,
	                              [] (IPlatformFrameCallback* callback, const CRect& size, void* parent) {
		                              return std::unique_ptr<IPlatformFrame> (
		                                  Win32PlatformFrame::create (callback, size, parent));
	                              });
	return true;
}();

} // namespace

} // namespace VSTGUI
