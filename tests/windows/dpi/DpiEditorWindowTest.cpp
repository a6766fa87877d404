// The plug-in's panel on a screen of 192 DPI, loaded from the Windows
// library by a host that is per-monitor DPI aware (as HiDPI hosts are):
// the view reports twice the panel's size before it is attached, opens
// its window at that size, and a drag on the "Gain" knob where it shows at
// that size reaches the host as one edit gesture.
//
// ZELVAR_WINDOWS_SCREENSHOT=<file.png> saves what the screen shows of the
// opened panel.
#include "host/Module.h"
#include "host/PluginInstance.h"
#include "vstgui/win32/Win32HostWindow.h"

#include "pluginterfaces/gui/iplugview.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <set>

namespace {

using namespace Steinberg;
using namespace std::chrono_literals;
using Call = zelvar::host::ComponentHandler::Call;

// The panel at 2x, and the centre of the "Gain" knob (186, 117 on the
// panel) on it.
constexpr int kWidth = 1710;
constexpr int kHeight = 650;
constexpr int kGainX = 372;
constexpr int kGainY = 234;

// What a DPI-aware host declares before it makes any window: per-monitor
// (version 2, else 1) where the system has it, looked up as such hosts do
// since older systems lack it, else aware of the system's DPI. (Wine 8
// takes only the last two.)
bool declareDpiAwareness ()
{
	using SetContext = BOOL (WINAPI*) (HANDLE);
	const auto setContext = reinterpret_cast<SetContext> (
	    reinterpret_cast<void*> (GetProcAddress (GetModuleHandleW (L"user32.dll"), "SetProcessDpiAwarenessContext")));
	// DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2, then _PER_MONITOR_AWARE
	for (const intptr_t context : {intptr_t (-4), intptr_t (-3)})
		if (setContext && setContext (reinterpret_cast<HANDLE> (context)))
			return true;
	return SetProcessDPIAware () != FALSE;
}

unsigned screenDpi ()
{
	HDC screen = GetDC (nullptr);
	const int dpi = GetDeviceCaps (screen, LOGPIXELSX);
	ReleaseDC (nullptr, screen);
	return static_cast<unsigned> (dpi);
}

TEST (DpiEditorWindow, OpensAtTwiceThePanelsSizeAndTakesADragOnTheScaledKnob)
{
	ASSERT_TRUE (declareDpiAwareness ());
	ASSERT_EQ (screenDpi (), 192u) << "the Wine prefix's LogPixels (run-with-dpi.sh)";

	zelvar::host::Module module (ZELVAR_BUNDLE);
	ASSERT_TRUE (module.ok ()) << module.error ();
	zelvar::host::PluginInstance instance (module);
	ASSERT_TRUE (instance.ok ()) << instance.error ();
	IPtr<IPlugView> view = owned (instance.controller ()->createView ("editor"));
	ASSERT_TRUE (view);
	ViewRect size;
	ASSERT_EQ (view->getSize (&size), kResultOk);
	EXPECT_EQ (size.getWidth (), kWidth);
	EXPECT_EQ (size.getHeight (), kHeight);

	VSTGUI::Win32HostWindow host (size.getWidth (), size.getHeight ());
	ASSERT_TRUE (host.isValid ());
	ASSERT_EQ (view->attached (host.getParentHandle (), "HWND"), kResultOk);
	const auto children = host.childWindows ();
	ASSERT_EQ (children.size (), 1u);
	RECT client {};
	GetClientRect (static_cast<HWND> (children[0]), &client);
	EXPECT_EQ (client.right - client.left, kWidth);
	EXPECT_EQ (client.bottom - client.top, kHeight);
	host.pumpFor (300ms);
	const auto shot = host.screenshot ();
	ASSERT_TRUE (shot.isValid ());
	const std::set<uint32_t> colours (shot.getPixels ().begin (), shot.getPixels ().end ());
	EXPECT_GT (colours.size (), 50u) << "the panel is drawn";
	if (const char* path = std::getenv ("ZELVAR_WINDOWS_SCREENSHOT"))
	{
		EXPECT_TRUE (shot.savePNG (path)) << path;
	}

	auto& handler = instance.componentHandler ();
	handler.clear ();
	const double before = instance.controller ()->getParamNormalized (0);
	host.mouseDown (kGainX, kGainY);
	for (int i = 1; i <= 6; ++i)
		host.mouseMove (kGainX, kGainY - 12 * i);
	host.mouseUp (kGainX, kGainY - 72);
	const auto calls = handler.calls ();
	ASSERT_GE (calls.size (), 3u);
	EXPECT_EQ (calls.front ().kind, Call::Kind::BeginEdit);
	EXPECT_EQ (calls.front ().id, 0u);
	EXPECT_EQ (calls.back ().kind, Call::Kind::EndEdit);
	EXPECT_GT (instance.controller ()->getParamNormalized (0), before);

	EXPECT_EQ (view->removed (), kResultOk);
	EXPECT_TRUE (host.childWindows ().empty ());
}

} // namespace
