#pragma once
// The desktop's scale on X11. Desktops publish their DPI as the Xft.dpi
// resource in the display's resource database (the RESOURCE_MANAGER
// property of the root window, which Xlib reads when it connects); GTK's
// GDK_SCALE is the fallback. The scale is Xft.dpi / 96, within 1..3, and 1
// when neither says anything usable.

namespace VSTGUI {
namespace X11ScreenScale {

constexpr double kMinScale = 1.0;
constexpr double kMaxScale = 3.0;

// Xft.dpi / 96 from the text of a resource database ("Xft.dpi:\t192"
// lines), or 0 when it holds no positive, finite Xft.dpi. Not clamped.
double fromResources (const char* resources);
// The value of GDK_SCALE (an integer or a decimal number), or 0 when it is
// missing or not a positive, finite number. Not clamped.
double fromGdkScale (const char* value);
// The scale from what the display's resources and GDK_SCALE say, clamped
// to kMinScale..kMaxScale; 1 when neither says anything usable.
double decide (const char* resources, const char* gdkScale);
// The scale of the default display ($DISPLAY) and the environment: opens a
// connection for the moment it takes to read the resources. 1 without a
// display and without GDK_SCALE.
double ofDefaultDisplay ();

} // namespace X11ScreenScale
} // namespace VSTGUI
