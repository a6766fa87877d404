/*
 * Finds a window's DPI by asking, in turn, GetDpiForWindow, GetDpiForSystem and the screen's
 * LOGPIXELSX, falling through on a missing function or a zero answer. Both functions are looked up
 * in user32 at run time, so the code also loads where they do not exist. scaleOf turns a DPI into
 * a clamped scale.
 */
#include "Win32Dpi.h"

#include <windows.h>

#include <algorithm>

namespace VSTGUI {
namespace Win32Dpi {

namespace {

using DpiForWindow = UINT (WINAPI*) (HWND);
using DpiForSystem = UINT (WINAPI*) ();

// user32 is loaded in every process with windows; the functions are looked
// up once.
template <typename F>
F user32Function (const char* name)
{
	HMODULE user32 = GetModuleHandleW (L"user32.dll");
	return user32 ? reinterpret_cast<F> (reinterpret_cast<void*> (GetProcAddress (user32, name))) : nullptr;
}

unsigned screenDpi ()
{
	HDC screen = GetDC (nullptr);
	if (!screen)
		return USER_DEFAULT_SCREEN_DPI;
	const int dpi = GetDeviceCaps (screen, LOGPIXELSX);
	ReleaseDC (nullptr, screen);
	return dpi > 0 ? static_cast<unsigned> (dpi) : USER_DEFAULT_SCREEN_DPI;
}

} // namespace

unsigned dpiOf (void* window)
{
	// Function-local statics, so each lookup runs once, on the first call.
	static const auto forWindow = user32Function<DpiForWindow> ("GetDpiForWindow");
	static const auto forSystem = user32Function<DpiForSystem> ("GetDpiForSystem");
	const HWND hwnd = static_cast<HWND> (window);
	if (hwnd && IsWindow (hwnd) && forWindow)
	{
		const UINT dpi = forWindow (hwnd);
		if (dpi > 0)
			return dpi;
	}
	if (forSystem)
	{
		const UINT dpi = forSystem ();
		if (dpi > 0)
			return dpi;
	}
	return screenDpi ();
}

double scaleOf (unsigned dpi)
{
	if (dpi == 0)
		return kMinScale;
	// For example, 144 DPI gives 1.5, 72 gives 0.75 which is raised to 1, and 480 gives 5 which is
	// cut to 3.
	return std::clamp (dpi / static_cast<double> (USER_DEFAULT_SCREEN_DPI), kMinScale, kMaxScale);
}

} // namespace Win32Dpi
} // namespace VSTGUI
