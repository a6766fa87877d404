#pragma once
// The platform half of the plug-in view: which of the host's window types
// this build can embed a panel into, and how a platform frame is made inside
// the host's window with the services the host offers through its
// IPlugFrame (on Linux, the run loop that carries the window's events and
// timers). Each platform build links exactly one implementation; the X11 one
// lives in vstgui/x11/.

#include "../platform/IPlatformFrame.h"

#include <pluginterfaces/base/ftypes.h>

#include <memory>

namespace Steinberg {
class IPlugFrame;
}

namespace VSTGUI {
namespace HostPlatform {

// The platform type for the host's name of a window type ("X11EmbedWindowID",
// "HWND", ...); false for window types this build cannot embed into.
bool toPlatformType (Steinberg::FIDString hostType, PlatformType& type);

// A platform frame inside the host's window 'parent', or null when it cannot
// be made (no display, a host without the services the platform needs, a
// window type of another platform).
std::unique_ptr<IPlatformFrame> createFrame (PlatformType type, IPlatformFrameCallback* callback, const CRect& size,
                                             void* parent, Steinberg::IPlugFrame* plugFrame);

// The desktop's scale for a panel inside the host's window 'parent' (null
// before the host has given one: the default screen's), as device pixels
// per pixel at 96 DPI, within 1..3; 1 when the desktop does not say. On X11
// it comes from the display's resources (Xft.dpi), then GDK_SCALE; on
// Windows from the DPI of the window (or of the system).
double screenScale (void* parent);

} // namespace HostPlatform
} // namespace VSTGUI
