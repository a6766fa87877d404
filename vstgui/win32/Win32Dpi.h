#pragma once
// The scale of the screen a window is on, for panels in Win32 windows. The
// host process decides its DPI awareness: a per-monitor aware host's
// windows report their monitor's DPI (GetDpiForWindow, Windows 10 1607 and
// later, looked up at run time), older systems the system's (the screen's
// LOGPIXELSX). An unaware host's windows report 96, and Windows stretches
// them itself. The scale is the DPI / 96, within 1..3.

namespace VSTGUI {
namespace Win32Dpi {

constexpr double kMinScale = 1.0;
constexpr double kMaxScale = 3.0;

// The DPI of a window (an HWND), or the system's for null; 96 when nothing
// answers.
unsigned dpiOf (void* window);
// A DPI as a scale: DPI / 96, clamped to kMinScale..kMaxScale.
double scaleOf (unsigned dpi);

} // namespace Win32Dpi
} // namespace VSTGUI
