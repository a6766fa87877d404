// The plug-in view's platform half on Linux: the host embeds panels by X11
// window ID and lends its run loop through the IPlugFrame it sets; the
// desktop's scale comes from the display's resources.
#include "../plugin-bindings/HostPlatform.h"
#include "X11PlatformFrame.h"
#include "X11ScreenScale.h"

#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/gui/iplugview.h>

#include <cstring>

namespace VSTGUI {
namespace HostPlatform {

using namespace Steinberg;

bool toPlatformType (FIDString hostType, PlatformType& type)
{
	if (!hostType || std::strcmp (hostType, kPlatformTypeX11EmbedWindowID) != 0)
		return false;
	type = PlatformType::kX11EmbedWindowID;
	return true;
}

std::unique_ptr<IPlatformFrame> createFrame (PlatformType type, IPlatformFrameCallback* callback, const CRect& size,
                                             void* parent, IPlugFrame* plugFrame)
{
	if (type != PlatformType::kX11EmbedWindowID || !plugFrame)
		return nullptr;
	FUnknownPtr<Linux::IRunLoop> runLoop (plugFrame);
	if (!runLoop)
		return nullptr;
	const auto parentWindow = static_cast<uint32_t> (reinterpret_cast<uintptr_t> (parent));
	return X11PlatformFrame::create (callback, size, parentWindow, runLoop);
}

double screenScale (void*)
{
	// The resources belong to the display, so every window on it has the
	// same scale.
	return X11ScreenScale::ofDefaultDisplay ();
}

} // namespace HostPlatform
} // namespace VSTGUI
