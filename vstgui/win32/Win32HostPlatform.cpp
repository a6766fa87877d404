// The plug-in view's platform half on Windows: the host embeds panels in an
// HWND, and the window's messages come through the host's own message loop,
// so nothing is needed from its IPlugFrame. The screen's scale is the DPI
// of the host's window.
#include "../plugin-bindings/HostPlatform.h"
#include "Win32Dpi.h"
#include "Win32PlatformFrame.h"

#include <pluginterfaces/gui/iplugview.h>

#include <cstring>

namespace VSTGUI {
namespace HostPlatform {

using namespace Steinberg;

bool toPlatformType (FIDString hostType, PlatformType& type)
{
	if (!hostType || std::strcmp (hostType, kPlatformTypeHWND) != 0)
		return false;
	type = PlatformType::kHWND;
	return true;
}

std::unique_ptr<IPlatformFrame> createFrame (PlatformType type, IPlatformFrameCallback* callback, const CRect& size,
                                             void* parent, IPlugFrame*)
{
	if (type != PlatformType::kHWND)
		return nullptr;
	return Win32PlatformFrame::create (callback, size, parent);
}

double screenScale (void* parent)
{
	return Win32Dpi::scaleOf (Win32Dpi::dpiOf (parent));
}

} // namespace HostPlatform
} // namespace VSTGUI
