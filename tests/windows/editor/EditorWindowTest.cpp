// The plug-in's panel in real Win32 windows, loaded from the Windows
// library as hosts load it: the VST 3 view attached to a host's HWND, a
// drag on "Gain" reaching the host as one edit gesture, removal leaving no
// window behind; the VST 2 editor opened in an HWND; and two copies of the
// library, or one loaded again, never tripping over each other's window
// class.
//
// ZELVAR_WINDOWS_SCREENSHOT=<file.png> saves what the screen shows of the
// opened panel.
#include "Vst2Host.h"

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

constexpr int kPanelWidth = 855;
constexpr int kPanelHeight = 325;
// The centre of the "Gain" knob, parameter 0.
constexpr int kGainX = 186;
constexpr int kGainY = 117;

// How many different colours the picture has: a drawn panel has many, an
// empty or unpainted window one or two.
size_t colourCount (const VSTGUI::COffscreenImage& image)
{
	std::set<uint32_t> colours (image.getPixels ().begin (), image.getPixels ().end ());
	return colours.size ();
}

void dragGainUp (VSTGUI::Win32HostWindow& host)
{
	host.mouseDown (kGainX, kGainY);
	for (int i = 1; i <= 6; ++i)
		host.mouseMove (kGainX, kGainY - 6 * i);
	host.mouseUp (kGainX, kGainY - 36);
}

std::string windowClassOf (void* window)
{
	char name[128] = {};
	GetClassNameA (static_cast<HWND> (window), name, sizeof (name));
	return name;
}

TEST (EditorWindow, OpensInTheHostsWindowTakesADragAndLeavesNothingBehind)
{
	zelvar::host::Module module (ZELVAR_BUNDLE);
	ASSERT_TRUE (module.ok ()) << module.error ();
	zelvar::host::PluginInstance instance (module);
	ASSERT_TRUE (instance.ok ()) << instance.error ();
	IPtr<IPlugView> view = owned (instance.controller ()->createView ("editor"));
	ASSERT_TRUE (view);
	EXPECT_EQ (view->isPlatformTypeSupported ("HWND"), kResultTrue);
	EXPECT_EQ (view->isPlatformTypeSupported ("X11EmbedWindowID"), kResultFalse);
	ViewRect size;
	ASSERT_EQ (view->getSize (&size), kResultOk);
	EXPECT_EQ (size.getWidth (), kPanelWidth);
	EXPECT_EQ (size.getHeight (), kPanelHeight);

	VSTGUI::Win32HostWindow host (size.getWidth (), size.getHeight ());
	ASSERT_TRUE (host.isValid ());
	auto& handler = instance.componentHandler ();
	const double gainBefore = instance.controller ()->getParamNormalized (0);
	// Attached, used and removed again, as hosts do when the window is
	// closed and opened.
	for (int round = 0; round < 3; ++round)
	{
		ASSERT_EQ (view->attached (host.getParentHandle (), "HWND"), kResultOk) << round;
		ASSERT_EQ (host.childWindows ().size (), 1u);
		// A second attach while attached is refused.
		EXPECT_NE (view->attached (host.getParentHandle (), "HWND"), kResultOk);
		host.pumpFor (250ms);
		if (round == 0)
		{
			const auto shot = host.screenshot ();
			ASSERT_TRUE (shot.isValid ());
			EXPECT_GT (colourCount (shot), 50u);
			if (const char* path = std::getenv ("ZELVAR_WINDOWS_SCREENSHOT"))
			{
				EXPECT_TRUE (shot.savePNG (path)) << path;
			}
		}

		handler.clear ();
		dragGainUp (host);
		const auto calls = handler.calls ();
		ASSERT_GE (calls.size (), 3u) << round;
		EXPECT_EQ (calls.front ().kind, Call::Kind::BeginEdit);
		EXPECT_EQ (calls.back ().kind, Call::Kind::EndEdit);
		for (const auto& call : calls)
		{
			EXPECT_EQ (call.id, 0u);
			if (&call != &calls.front () && &call != &calls.back ())
			{
				EXPECT_EQ (call.kind, Call::Kind::PerformEdit);
			}
		}

		EXPECT_EQ (view->removed (), kResultOk);
		EXPECT_TRUE (host.childWindows ().empty ());
		host.pumpFor (30ms);
	}
	EXPECT_GT (instance.controller ()->getParamNormalized (0), gainBefore);

	// Handles that are no window are refused without a window being made.
	for (void* parent : {reinterpret_cast<void*> (uintptr_t (0x4321)), static_cast<void*> (nullptr)})
		EXPECT_NE (view->attached (parent, "HWND"), kResultOk);
	EXPECT_TRUE (host.childWindows ().empty ());
}

TEST (EditorWindow, HostThatDestroysItsWindowBeforeRemovingTheViewIsSurvived)
{
	zelvar::host::Module module (ZELVAR_BUNDLE);
	ASSERT_TRUE (module.ok ()) << module.error ();
	zelvar::host::PluginInstance instance (module);
	ASSERT_TRUE (instance.ok ()) << instance.error ();
	IPtr<IPlugView> view = owned (instance.controller ()->createView ("editor"));
	ASSERT_TRUE (view);
	{
		VSTGUI::Win32HostWindow host (kPanelWidth, kPanelHeight);
		ASSERT_EQ (view->attached (host.getParentHandle (), "HWND"), kResultOk);
		host.pumpFor (100ms);
		host.mouseDown (kGainX, kGainY);
		host.destroyWindow ();
		// The editor's timer and host changes go on without a window.
		host.pumpFor (150ms);
		instance.controller ()->setParamNormalized (0, 0.25);
	}
	EXPECT_EQ (view->removed (), kResultOk);
	// And the view opens again in a new window.
	VSTGUI::Win32HostWindow host (kPanelWidth, kPanelHeight);
	ASSERT_EQ (view->attached (host.getParentHandle (), "HWND"), kResultOk);
	host.pumpFor (100ms);
	EXPECT_EQ (view->removed (), kResultOk);
}

TEST (EditorWindow, TwoCopiesOfTheLibraryAndAReloadedOneEachOpenTheirPanel)
{
	// The VST 2 copy (Zelvar.dll) and the bundle's library are two modules
	// with the same code in one process.
	zelvar::test::Vst2Host plugin (ZELVAR_VST2_LIBRARY);
	ASSERT_NE (plugin.effect (), nullptr) << plugin.error ();
	VSTGUI::Win32HostWindow vst2Window (kPanelWidth, kPanelHeight);
	ASSERT_EQ (plugin.dispatch (vst2::effEditOpen, 0, 0, vst2Window.getParentHandle ()), 1);
	ASSERT_EQ (vst2Window.childWindows ().size (), 1u);
	const std::string vst2Class = windowClassOf (vst2Window.childWindows ()[0]);

	for (int load = 0; load < 2; ++load)
	{
		zelvar::host::Module module (ZELVAR_BUNDLE);
		ASSERT_TRUE (module.ok ()) << module.error ();
		zelvar::host::PluginInstance instance (module);
		ASSERT_TRUE (instance.ok ()) << instance.error ();
		IPtr<IPlugView> view = owned (instance.controller ()->createView ("editor"));
		ASSERT_TRUE (view);
		VSTGUI::Win32HostWindow host (kPanelWidth, kPanelHeight);
		ASSERT_EQ (view->attached (host.getParentHandle (), "HWND"), kResultOk) << load;
		ASSERT_EQ (host.childWindows ().size (), 1u);
		EXPECT_NE (windowClassOf (host.childWindows ()[0]), vst2Class);
		host.pumpFor (100ms);
		EXPECT_GT (colourCount (host.screenshot ()), 50u);
		EXPECT_EQ (view->removed (), kResultOk);
		// The library is unloaded at the end of the round and loaded again.
	}
	vst2Window.pumpFor (50ms);
	EXPECT_GT (colourCount (vst2Window.screenshot ()), 50u);
	EXPECT_EQ (plugin.dispatch (vst2::effEditClose), 1);
}

TEST (Vst2EditorWindow, OpensInTheHostsHwndReportsADragAsAutomationAndCloses)
{
	zelvar::test::Vst2Host plugin (ZELVAR_VST2_LIBRARY);
	ASSERT_NE (plugin.effect (), nullptr) << plugin.error ();
	ASSERT_TRUE (plugin.effect ()->flags & vst2::effFlagsHasEditor);
	plugin.start ();
	vst2::ERect* rect = nullptr;
	ASSERT_EQ (plugin.dispatch (vst2::effEditGetRect, 0, 0, &rect), 1);
	ASSERT_NE (rect, nullptr);
	EXPECT_EQ (rect->right - rect->left, kPanelWidth);
	EXPECT_EQ (rect->bottom - rect->top, kPanelHeight);

	VSTGUI::Win32HostWindow host (rect->right - rect->left, rect->bottom - rect->top);
	EXPECT_EQ (plugin.dispatch (vst2::effEditOpen, 0, 0, reinterpret_cast<void*> (uintptr_t (0x4321))), 0);
	ASSERT_EQ (plugin.dispatch (vst2::effEditOpen, 0, 0, host.getParentHandle ()), 1);
	ASSERT_EQ (host.childWindows ().size (), 1u);
	host.pumpFor (200ms);
	EXPECT_GT (colourCount (host.screenshot ()), 50u);

	const size_t before = plugin.calls ().size ();
	dragGainUp (host);
	int begins = 0, automations = 0, ends = 0;
	for (size_t i = before; i < plugin.calls ().size (); ++i)
	{
		const auto& call = plugin.calls ()[i];
		if (call.index != 0)
			continue;
		begins += call.opcode == vst2::audioMasterBeginEdit ? 1 : 0;
		automations += call.opcode == vst2::audioMasterAutomate ? 1 : 0;
		ends += call.opcode == vst2::audioMasterEndEdit ? 1 : 0;
	}
	EXPECT_EQ (begins, 1);
	EXPECT_GE (automations, 1);
	EXPECT_EQ (ends, 1);

	EXPECT_EQ (plugin.dispatch (vst2::effEditClose), 1);
	EXPECT_TRUE (host.childWindows ().empty ());
	host.pumpFor (50ms);
}

} // namespace
