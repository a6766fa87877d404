// The editor in a real X11 window on a virtual display (Xvfb): a test host
// with a run loop of its own opens the view in its window, the pointer
// clicks and drags through XTest, the host sees the edits, a screenshot
// shows the panel, and removing the view leaves no window or handler behind.
// Without Xvfb the tests are skipped.

#include "PanelResources.h"
#include "TestEditController.h"
#include "TestRunLoop.h"
#include "XvfbServer.h"
#include "host/ComponentHandler.h"
#include "vstgui/lib/CViewContainer.h"
#include "vstgui/x11/X11HostWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

using namespace VSTGUI;
using namespace PanelTest;
using namespace std::chrono_literals;
using Call = zelvar::host::ComponentHandler::Call;

constexpr int kWidth = 240;
constexpr int kHeight = 140;

class X11Window : public ::testing::Test
{
protected:
	static void SetUpTestSuite () { server = new XvfbServer (); }
	static void TearDownTestSuite ()
	{
		delete server;
		server = nullptr;
	}

	void SetUp () override
	{
		if (!server->isRunning ())
			GTEST_SKIP () << "no virtual display: " << server->error ();
		// The plug-in's window connects to the display the host runs on.
		setenv ("DISPLAY", server->displayName ().c_str (), 1);
		registerPanelResources ();
		host = std::make_unique<X11HostWindow> (kWidth, kHeight, server->displayName ().c_str ());
		ASSERT_TRUE (host->isValid ());
		controller = new TestEditController ();
		controller->initialize (nullptr);
		controller->setComponentHandler (&handler);
		editor = new VST3Editor (controller, "Panel", kPanelResource);
		editor->setFrame (&runLoop);
	}

	void TearDown () override
	{
		if (editor)
		{
			editor->removed ();
			editor->release ();
		}
		if (controller)
		{
			controller->setKnobMode (Steinberg::Vst::kCircularMode);
			controller->setComponentHandler (nullptr);
			controller->terminate ();
			controller->release ();
		}
		host.reset ();
	}

	// Attaches the view and waits until its window is on screen and painted.
	void attach ()
	{
		ASSERT_EQ (editor->attached (host->getParentHandle (), "X11EmbedWindowID"), Steinberg::kResultTrue);
		const auto children = host->childWindows ();
		ASSERT_EQ (children.size (), 1u);
		child = children[0];
		ASSERT_TRUE (runLoop.pumpUntil ([this] { return host->isViewable (child); }, 5s));
		settle ();
	}

	// Lets the run loop deliver what the server sent and the panel repaint.
	void settle ()
	{
		host->sync ();
		runLoop.pumpFor (150ms);
	}

	bool waitForEndEdit (Steinberg::Vst::ParamID id)
	{
		return runLoop.pumpUntil (
		    [&] {
			    const auto calls = handler.calls ();
			    return !calls.empty () && calls.back ().kind == Call::Kind::EndEdit && calls.back ().id == id;
		    },
		    5s);
	}

	static XvfbServer* server;
	std::unique_ptr<X11HostWindow> host;
	TestRunLoop runLoop;
	zelvar::host::ComponentHandler handler;
	TestEditController* controller {nullptr};
	VST3Editor* editor {nullptr};
	uint32_t child {0};
};

XvfbServer* X11Window::server = nullptr;

TEST_F (X11Window, OpensInTheHostWindowTakesClicksAndDragsAndShowsThePanel)
{
	attach ();
	// One descriptor and one timer (the editor's) go through the host.
	EXPECT_EQ (runLoop.eventHandlerCount (), 1u);
	EXPECT_EQ (runLoop.timerCount (), 1u);
	EXPECT_GT (runLoop.timerCalls, 0);

	auto shot = host->screenshot ();
	ASSERT_TRUE (shot.isValid ());
	shot.savePNG (std::string (ZELVAR_EDITOR_OUTPUT) + "/editor-window-opened.png");
	EXPECT_EQ (shot.getColor (5, 5), kGreyCColor);
	// "Gain" starts at -20 dB of -60..0: frame floor(2/3 * 79) = 52.
	EXPECT_EQ (shot.getColor (20, 20), GuiTest::frameColor (52));
	EXPECT_EQ (shot.getColor (66, 16), kSwitchOffColor);

	// A click on the switch.
	handler.clear ();
	ASSERT_TRUE (host->movePointer (66, 16));
	ASSERT_TRUE (host->pressButton (1));
	ASSERT_TRUE (host->releaseButton (1));
	ASSERT_TRUE (waitForEndEdit (kSwitchId));
	auto calls = handler.calls ();
	ASSERT_EQ (calls.size (), 3u);
	EXPECT_EQ (calls[0].kind, Call::Kind::BeginEdit);
	EXPECT_EQ (calls[1].kind, Call::Kind::PerformEdit);
	EXPECT_EQ (calls[1].id, kSwitchId);
	EXPECT_DOUBLE_EQ (calls[1].value, 1.0);

	// A straight drag up on the knob, in linear mode.
	controller->setKnobMode (Steinberg::Vst::kLinearMode);
	handler.clear ();
	ASSERT_TRUE (host->movePointer (20, 20));
	ASSERT_TRUE (host->pressButton (1));
	for (int i = 1; i <= 4; ++i)
	{
		ASSERT_TRUE (host->movePointer (20, 20 - 5 * i));
		settle ();
	}
	ASSERT_TRUE (host->releaseButton (1));
	ASSERT_TRUE (waitForEndEdit (kGainId));
	calls = handler.calls ();
	ASSERT_GE (calls.size (), 3u);
	EXPECT_EQ (calls.front ().kind, Call::Kind::BeginEdit);
	EXPECT_EQ (calls.front ().id, kGainId);
	// 20 of the 200 pixels that sweep the whole range.
	EXPECT_NEAR (controller->getParamNormalized (kGainId), 2. / 3. + 0.1, 1e-6);

	// A host change shows on screen too.
	controller->setParamNormalized (kGainId, 1.0);
	settle ();
	shot = host->screenshot ();
	shot.savePNG (std::string (ZELVAR_EDITOR_OUTPUT) + "/editor-window-edited.png");
	EXPECT_EQ (shot.getColor (66, 16), kSwitchOnColor);
	EXPECT_EQ (shot.getColor (20, 20), GuiTest::frameColor (79));

	// Removing the view leaves nothing behind.
	EXPECT_EQ (editor->removed (), Steinberg::kResultOk);
	EXPECT_EQ (runLoop.eventHandlerCount (), 0u);
	EXPECT_EQ (runLoop.timerCount (), 0u);
	host->sync ();
	EXPECT_TRUE (host->childWindows ().empty ());
	// And the view can be attached again.
	attach ();
	EXPECT_EQ (host->childWindows ().size (), 1u);
}

TEST_F (X11Window, WheelAndKeysReachThePanel)
{
	attach ();
	const double start = controller->getParamNormalized (kGainId);

	// One notch up over the knob: a tenth of the range, as one gesture.
	handler.clear ();
	ASSERT_TRUE (host->movePointer (20, 20));
	ASSERT_TRUE (host->pressButton (4));
	ASSERT_TRUE (host->releaseButton (4));
	ASSERT_TRUE (waitForEndEdit (kGainId));
	EXPECT_NEAR (controller->getParamNormalized (kGainId), start + 0.1, 1e-6);

	// Typing into the text edit: the click gives the panel the keyboard.
	handler.clear ();
	ASSERT_TRUE (host->movePointer (110, 88));
	ASSERT_TRUE (host->pressButton (1));
	ASSERT_TRUE (host->releaseButton (1));
	settle ();
	for (int i = 0; i < 12; ++i)
		ASSERT_TRUE (host->tapKey ("BackSpace"));
	for (const char* key : {"minus", "6", "Return"})
		ASSERT_TRUE (host->tapKey (key));
	ASSERT_TRUE (waitForEndEdit (kGainId));
	EXPECT_NEAR (controller->getParamNormalized (kGainId), 0.9, 1e-6);
	// The edit kept the keyboard until Return; now it shows the parameter.
	auto panel = dynamic_cast<CViewContainer*> (editor->getFrame ()->getView (0));
	auto edit = dynamic_cast<CTextLabel*> (panel->getView (7));
	ASSERT_NE (edit, nullptr);
	EXPECT_EQ (edit->getText ().substr (0, 4), "-6.0");
}

TEST_F (X11Window, HostWithoutRunLoopGetsNoWindow)
{
	editor->setFrame (nullptr);
	EXPECT_EQ (editor->attached (host->getParentHandle (), "X11EmbedWindowID"), Steinberg::kResultFalse);
	EXPECT_FALSE (editor->isOpen ());
	host->sync ();
	EXPECT_TRUE (host->childWindows ().empty ());
}

TEST_F (X11Window, ParentWindowThatDoesNotExistIsRefused)
{
	EXPECT_EQ (editor->attached (reinterpret_cast<void*> (uintptr_t (0x3fffff)), "X11EmbedWindowID"),
	           Steinberg::kResultFalse);
	EXPECT_EQ (runLoop.eventHandlerCount (), 0u);
	EXPECT_EQ (runLoop.timerCount (), 0u);
}

TEST_F (X11Window, HostDestroyingItsWindowFirstIsSurvived)
{
	attach ();
	host->destroyWindow ();
	// The panel learns that its window is gone and stops listening.
	EXPECT_TRUE (runLoop.pumpUntil ([this] { return runLoop.eventHandlerCount () == 0; }, 5s));
	EXPECT_EQ (editor->removed (), Steinberg::kResultOk);
	EXPECT_EQ (runLoop.timerCount (), 0u);
}

TEST_F (X11Window, SixteenBitDisplayStillShowsThePanel)
{
	// Pixels that are not 32-bit words go up through cairo's conversion.
	XvfbServer own (16);
	ASSERT_TRUE (own.isRunning ()) << own.error ();
	setenv ("DISPLAY", own.displayName ().c_str (), 1);
	{
		X11HostWindow ownHost (kWidth, kHeight, own.displayName ().c_str ());
		ASSERT_TRUE (ownHost.isValid ());
		ASSERT_EQ (editor->attached (ownHost.getParentHandle (), "X11EmbedWindowID"), Steinberg::kResultTrue);
		const auto children = ownHost.childWindows ();
		ASSERT_EQ (children.size (), 1u);
		ASSERT_TRUE (runLoop.pumpUntil ([&] { return ownHost.isViewable (children[0]); }, 5s));
		ownHost.sync ();
		runLoop.pumpFor (150ms);
		const auto shot = ownHost.screenshot ();
		ASSERT_TRUE (shot.isValid ());
		const auto near = [] (const CColor& a, const CColor& b) {
			return std::abs (a.red - b.red) <= 8 && std::abs (a.green - b.green) <= 8 && std::abs (a.blue - b.blue) <= 8;
		};
		EXPECT_TRUE (near (shot.getColor (5, 5), kGreyCColor));
		EXPECT_TRUE (near (shot.getColor (66, 16), kSwitchOffColor));
		EXPECT_EQ (editor->removed (), Steinberg::kResultOk);
	}
	setenv ("DISPLAY", server->displayName ().c_str (), 1);
}

TEST_F (X11Window, LostConnectionEndsTheEditorGracefully)
{
	// A display of its own, so the others' server stays up.
	XvfbServer own;
	ASSERT_TRUE (own.isRunning ()) << own.error ();
	setenv ("DISPLAY", own.displayName ().c_str (), 1);
	X11HostWindow ownHost (kWidth, kHeight, own.displayName ().c_str ());
	ASSERT_TRUE (ownHost.isValid ());
	ASSERT_EQ (editor->attached (ownHost.getParentHandle (), "X11EmbedWindowID"), Steinberg::kResultTrue);
	runLoop.pumpFor (100ms);

	own.stop ();
	EXPECT_TRUE (runLoop.pumpUntil (
	    [this] { return runLoop.eventHandlerCount () == 0 && runLoop.timerCount () == 0; }, 5s));
	const int callsAfterLoss = runLoop.eventCalls;
	runLoop.pumpFor (100ms);
	EXPECT_EQ (runLoop.eventCalls, callsAfterLoss);
	// Host changes and closing still work.
	controller->setParamNormalized (kGainId, 0.1);
	EXPECT_EQ (editor->removed (), Steinberg::kResultOk);
	setenv ("DISPLAY", server->displayName ().c_str (), 1);
}

} // namespace
