/*
 * A top-level pop-up window that stands in for a plug-in host in tests. Its handle is the parent
 * for embedded panels. Mouse, wheel and key methods post messages to the window that would receive
 * them, then drain the queue, so their effects have happened by the time they return. pumpFor and
 * pumpUntil run the message loop for a time. keysReceived lists the key-down messages that reached
 * the host window itself, and screenshot copies the window's area from the screen. Impl holds the
 * handle, the size, the held-button mask and the state the window procedure reaches through
 * GWLP_USERDATA.
 */
#include "Win32HostWindow.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>

namespace VSTGUI {

namespace {

constexpr wchar_t kClassName[] = L"ZelvarTestHostWindow";

struct HostState
{
	std::vector<unsigned> keys;
};

LRESULT CALLBACK hostWindowProc (HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
	// The user data is zero until the constructor stores the state, and again after destroyWindow
	// clears it. Key messages in those times are not recorded.
	auto state = reinterpret_cast<HostState*> (GetWindowLongPtrW (hwnd, GWLP_USERDATA));
	if (message == WM_KEYDOWN && state)
		state->keys.push_back (static_cast<unsigned> (wParam));
	return DefWindowProcW (hwnd, message, wParam, lParam);
}

bool registerHostClass ()
{
	// Registered once per process. If registration fails, every later constructor leaves the
	// window uncreated, and isValid is false.
	static const bool registered = [] {
		WNDCLASSEXW wc {};
		wc.cbSize = sizeof (wc);
		wc.lpfnWndProc = hostWindowProc;
		wc.hInstance = GetModuleHandleW (nullptr);
		wc.hCursor = LoadCursorW (nullptr, reinterpret_cast<LPCWSTR> (IDC_ARROW));
		// Mid grey where the plug-in does not draw.
		wc.hbrBackground = static_cast<HBRUSH> (GetStockObject (GRAY_BRUSH));
		wc.lpszClassName = kClassName;
		return RegisterClassExW (&wc) != 0;
	}();
	return registered;
}

// Translates and dispatches what is queued, without waiting. Bounded, so
// a window that keeps posting to itself cannot keep the caller here.
void dispatchPending ()
{
	MSG message;
	// At most 10000 messages per call; anything beyond waits for the next call.
	for (int i = 0; i < 10000 && PeekMessageW (&message, nullptr, 0, 0, PM_REMOVE); ++i)
	{
		TranslateMessage (&message);
		DispatchMessageW (&message);
	}
}

// Keys whose lParam needs the extended-key flag, bit 24, in tapKey.
bool isExtendedKey (unsigned key)
{
	switch (key)
	{
		case VK_LEFT:
		case VK_UP:
		case VK_RIGHT:
		case VK_DOWN:
		case VK_HOME:
		case VK_END:
		case VK_PRIOR:
		case VK_NEXT:
		case VK_INSERT:
		case VK_DELETE: return true;
		default: return false;
	}
}

} // namespace

struct Win32HostWindow::Impl
{
	HWND hwnd {nullptr};
	int width {0};
	int height {0};
	HostState state;
	// MK_ bits of the buttons our mouse messages hold down.
	WPARAM buttons {0};

	// The window a mouse message at client point 'p' of the host goes to,
	// and the point in its coordinates: the capture holder, or the deepest
	// visible child under the point.
	HWND mouseTarget (POINT& p) const
	{
		HWND target = GetCapture ();
		// A capture window is used only when this thread owns it. Otherwise the target is found by
		// walking down from the host window.
		if (!target || GetWindowThreadProcessId (target, nullptr) != GetCurrentThreadId ())
		{
			target = hwnd;
			for (;;)
			{
				POINT local = p;
				// ChildWindowFromPointEx takes the parent's client coordinates and looks one level
				// down only, so the host point is mapped into each level in turn.
				MapWindowPoints (hwnd, target, &local, 1);
				HWND child = ChildWindowFromPointEx (target, local, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
				// It returns the window itself when no child holds the point, which ends the walk
				// at the deepest window.
				if (!child || child == target)
					break;
				target = child;
			}
		}
		MapWindowPoints (hwnd, target, &p, 1);
		return target;
	}

	void post (UINT message, WPARAM wParam, int x, int y)
	{
		POINT p {x, y};
		HWND target = mouseTarget (p);
		// Each coordinate goes in 16 bits. Negative values are kept as signed 16-bit numbers in
		// the low and high words.
		PostMessageW (target, message, wParam, MAKELPARAM (p.x, p.y));
		dispatchPending ();
	}
};

Win32HostWindow::Win32HostWindow (int width, int height) : impl (std::make_unique<Impl> ())
{
	impl->width = width;
	impl->height = height;
	if (!registerHostClass ())
		return;
	// A pop-up has no frame, so its client area is the window.
	impl->hwnd = CreateWindowExW (0, kClassName, L"Zelvar test host", WS_POPUP | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0,
	                              width, height, nullptr, nullptr, GetModuleHandleW (nullptr), nullptr);
	if (!impl->hwnd)
		return;
	// hostWindowProc reads this address. It stays fixed because Impl lives behind a unique_ptr.
	SetWindowLongPtrW (impl->hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR> (&impl->state));
	// Brings the window to the front and activates it before any test input is sent.
	SetForegroundWindow (impl->hwnd);
	SetActiveWindow (impl->hwnd);
	// The real pointer goes out of the way, so that no move of its own
	// comes between the messages a test sends.
	SetCursorPos (GetSystemMetrics (SM_CXSCREEN) - 1, GetSystemMetrics (SM_CYSCREEN) - 1);
	UpdateWindow (impl->hwnd);
	dispatchPending ();
}

Win32HostWindow::~Win32HostWindow ()
{
	destroyWindow ();
}

bool Win32HostWindow::isValid () const
{
	return impl->hwnd && IsWindow (impl->hwnd);
}

void* Win32HostWindow::getParentHandle () const
{
	return impl->hwnd;
}

std::vector<void*> Win32HostWindow::childWindows () const
{
	std::vector<void*> children;
	if (!isValid ())
		return children;
	for (HWND child = GetWindow (impl->hwnd, GW_CHILD); child; child = GetWindow (child, GW_HWNDNEXT))
		children.push_back (child);
	return children;
}

void Win32HostWindow::pumpFor (std::chrono::milliseconds duration)
{
	// A predicate that is never true keeps the loop going until the timeout.
	pumpUntil ([] { return false; }, duration);
}

bool Win32HostWindow::pumpUntil (const std::function<bool ()>& done, std::chrono::milliseconds timeout)
{
	using Clock = std::chrono::steady_clock;
	const auto deadline = Clock::now () + timeout;
	for (;;)
	{
		dispatchPending ();
		if (done ())
			return true;
		const auto now = Clock::now ();
		if (now >= deadline)
			return false;
		// Waits at most 10 ms at a time, so done is polled even when no message comes. For
		// example, with 25 ms left it waits 10. MWMO_INPUTAVAILABLE also wakes on input already
		// queued.
		const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - now).count ();
		MsgWaitForMultipleObjectsEx (0, nullptr, static_cast<DWORD> (std::min<long long> (left, 10)), QS_ALLINPUT,
		                             MWMO_INPUTAVAILABLE);
	}
}

namespace {

WPARAM buttonBit (int button)
{
	// Button 2 is middle, 3 is right, and any other value is left.
	return button == 2 ? MK_MBUTTON : button == 3 ? MK_RBUTTON : MK_LBUTTON;
}

UINT downMessage (int button)
{
	return button == 2 ? WM_MBUTTONDOWN : button == 3 ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
}

UINT upMessage (int button)
{
	return button == 2 ? WM_MBUTTONUP : button == 3 ? WM_RBUTTONUP : WM_LBUTTONUP;
}

} // namespace

void Win32HostWindow::mouseDown (int x, int y, int button, unsigned keys)
{
	// The mask is set before posting, so the down message already reports its own button as held.
	impl->buttons |= buttonBit (button);
	impl->post (downMessage (button), impl->buttons | keys, x, y);
}

void Win32HostWindow::mouseMove (int x, int y, unsigned keys)
{
	impl->post (WM_MOUSEMOVE, impl->buttons | keys, x, y);
}

void Win32HostWindow::mouseUp (int x, int y, int button, unsigned keys)
{
	// Cleared before posting, so the up message no longer lists the released button.
	impl->buttons &= ~buttonBit (button);
	impl->post (upMessage (button), impl->buttons | keys, x, y);
}

void Win32HostWindow::doubleClick (int x, int y)
{
	// What a window with CS_DBLCLKS sees: down, up, double click, up.
	mouseDown (x, y);
	mouseUp (x, y);
	// The double-click message reports the left button held again, and the final mouseUp clears
	// it.
	impl->buttons |= MK_LBUTTON;
	impl->post (WM_LBUTTONDBLCLK, impl->buttons, x, y);
	mouseUp (x, y);
}

void Win32HostWindow::wheel (int x, int y, int notches)
{
	POINT p {x, y};
	// The target is still found from the client point; only lParam carries screen coordinates.
	HWND target = impl->mouseTarget (p);
	// Wheel messages carry screen coordinates.
	POINT screen {x, y};
	ClientToScreen (impl->hwnd, &screen);
	// The delta goes in the high word of wParam. For example, 2 notches give 240, and -1 gives
	// -120.
	PostMessageW (target, WM_MOUSEWHEEL, MAKEWPARAM (impl->buttons, notches * WHEEL_DELTA),
	              MAKELPARAM (screen.x, screen.y));
	dispatchPending ();
}

void Win32HostWindow::tapKey (unsigned virtualKey)
{
	// The scan code goes in bits 16 to 23. Bit 0 of down sets a repeat count of 1.
	const LPARAM scan = static_cast<LPARAM> (MapVirtualKeyW (virtualKey, MAPVK_VK_TO_VSC)) << 16;
	const LPARAM extended = isExtendedKey (virtualKey) ? (1 << 24) : 0;
	const LPARAM down = 1 | scan | extended;
	// A key up also sets bit 30, the previous-state bit, and bit 31, the transition bit.
	const LPARAM up = down | (1 << 30) | (static_cast<LPARAM> (1) << 31);
	HWND focus = GetFocus ();
	PostMessageW (focus ? focus : impl->hwnd, WM_KEYDOWN, virtualKey, down);
	dispatchPending ();
	// Focus is read again, because handling the key down may have moved it.
	focus = GetFocus ();
	PostMessageW (focus ? focus : impl->hwnd, WM_KEYUP, virtualKey, up);
	dispatchPending ();
}

const std::vector<unsigned>& Win32HostWindow::keysReceived () const
{
	return impl->state.keys;
}

void Win32HostWindow::destroyWindow ()
{
	if (!impl->hwnd)
		return;
	if (IsWindow (impl->hwnd))
	{
		// Cleared before destruction, so messages sent while the window is being destroyed do not
		// touch state.
		SetWindowLongPtrW (impl->hwnd, GWLP_USERDATA, 0);
		DestroyWindow (impl->hwnd);
	}
	impl->hwnd = nullptr;
	// Drains whatever the destruction left queued.
	dispatchPending ();
}

COffscreenImage Win32HostWindow::screenshot () const
{
	if (!isValid ())
		return {};
	// Uses the size given at construction, not the window's current size.
	const int w = impl->width;
	const int h = impl->height;
	// From the screen, so the picture is what reached the display, not what
	// a window would paint if asked.
	POINT origin {0, 0};
	ClientToScreen (impl->hwnd, &origin);
	BITMAPINFO info {};
	info.bmiHeader.biSize = sizeof (info.bmiHeader);
	info.bmiHeader.biWidth = w;
	info.bmiHeader.biHeight = -h; // top-down
	info.bmiHeader.biPlanes = 1;
	info.bmiHeader.biBitCount = 32;
	info.bmiHeader.biCompression = BI_RGB;
	void* bits = nullptr;
	HDC screen = GetDC (nullptr);
	HDC memory = CreateCompatibleDC (screen);
	HBITMAP bitmap = CreateDIBSection (screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
	COffscreenImage image;
	if (memory && bitmap && bits)
	{
		HGDIOBJ old = SelectObject (memory, bitmap);
		// CAPTUREBLT also copies layered windows over the area.
		BitBlt (memory, 0, 0, w, h, screen, origin.x, origin.y, SRCCOPY | CAPTUREBLT);
		GdiFlush ();
		// w * h 32-bit pixels, one row after another. A 32-bit row is a multiple of 4 bytes, so no
		// padding comes between rows.
		std::vector<uint32_t> pixels (static_cast<const uint32_t*> (bits),
		                              static_cast<const uint32_t*> (bits) + static_cast<size_t> (w) * h);
		// The top byte of each pixel is set, so the image is fully opaque whatever GDI left there.
		for (auto& p : pixels)
			p |= 0xFF000000u;
		image = COffscreenImage (w, h, std::move (pixels));
		SelectObject (memory, old);
	}
	// Freed on every path, including when the DC or the bitmap could not be made, in which case
	// the image is empty.
	if (bitmap)
		DeleteObject (bitmap);
	if (memory)
		DeleteDC (memory);
	ReleaseDC (nullptr, screen);
	return image;
}

} // namespace VSTGUI
