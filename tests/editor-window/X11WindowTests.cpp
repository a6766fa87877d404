// The editor in a real X11 window on a virtual display (Xvfb): a test host
// with a run loop of its own opens the view in its window, the pointer
// clicks and drags through XTest, the host sees the edits, a screenshot
// shows the panel, and removing the view leaves no window or handler behind.
// Without Xvfb the tests are skipped.

#include "PanelResources.h"
#include "Sharpness.h"
#include "TestEditController.h"
#include "TestRunLoop.h"
#include "XvfbServer.h"
#include "host/ComponentHandler.h"
#include "vstgui/lib/CViewContainer.h"
#include "vstgui/x11/X11HostWindow.h"
#include "vstgui/x11/X11ScreenScale.h"

#include <gtest/gtest.h>

#include <cmath>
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

TEST (X11ScreenScale, XftDpiThenGdkScaleWithinOneToThree)
{
	struct Case
	{
		const char* resources;
		const char* gdkScale;
		double scale;
	} cases[] = {
	    {"Xft.dpi:\t192\n", nullptr, 2.0},
	    {"Xcursor.size:\t24\n  Xft.dpi :  144\nXft.antialias:\t1\n", nullptr, 1.5},
	    {"Xft.dpi:\t120", "2", 1.25},                  // the resources win
	    {"Xft.dpi:\t96\nXft.dpi:\t288\n", nullptr, 3.0}, // the later line wins
	    {"Xft.dpi:\t480\n", nullptr, 3.0},
	    {"Xft.dpi:\t72\n", nullptr, 1.0},
	    {"Xft.dpi:\tlots\n", "2", 2.0},
	    {"Xft.dpi:\t-192\n", "1.5", 1.5},
	    {"Xft.dpi:\t192 dpi\n", nullptr, 1.0},
	    {"Xft.dpis:\t192\n*dpi:\t192\n", nullptr, 1.0},
	    {nullptr, "2", 2.0},
	    {nullptr, "1.75", 1.75},
	    {"", "9", 3.0},
	    {nullptr, "0", 1.0},
	    {nullptr, "nan", 1.0},
	    {nullptr, "2x", 1.0},
	    {nullptr, "", 1.0},
	    {nullptr, "99999999999999999999", 1.0},
	    {nullptr, nullptr, 1.0},
	};
	for (const auto& c : cases)
		EXPECT_DOUBLE_EQ (X11ScreenScale::decide (c.resources, c.gdkScale), c.scale)
		    << (c.resources ? c.resources : "(none)") << " / " << (c.gdkScale ? c.gdkScale : "(none)");
}

// The panel at the host's scale, at the desktop's (Xft.dpi in the server's
// resources) and resized by the host: the window has the size, the picture
// shows the panel zoomed, and clicks and drags land on the controls. The 2x
// picture is sharper than the 1x one stretched.
TEST_F (X11Window, PanelFollowsTheScaleAndTheHostsResizing)
{
	unsetenv ("GDK_SCALE");
	struct Case
	{
		const char* name;
		float hostScale; // 0: the host gives none
		const char* resources;
		int resizeWidth; // 0: no resize
		int width, height;
		double zoom;
	} cases[] = {
	    {"host scale 1", 1.f, nullptr, 0, 240, 140, 1.0},
	    {"host scale 1.5", 1.5f, nullptr, 0, 360, 210, 1.5},
	    {"host scale 2", 2.f, nullptr, 0, 480, 280, 2.0},
	    {"Xft.dpi 192, no host scale", 0.f, "Xft.dpi:\t192\n", 0, 480, 280, 2.0},
	    {"host resize to 1.3x", 1.f, nullptr, 312, 312, 182, 1.3},
	};
	COffscreenImage at1x, at2x;
	controller->setKnobMode (Steinberg::Vst::kLinearMode);
	for (const auto& c : cases)
	{
		SCOPED_TRACE (c.name);
		ASSERT_TRUE (host->setDesktopResources (nullptr));
		auto view = new VST3Editor (controller, "Panel", kPanelResource);
		view->setFrame (&runLoop);
		if (c.hostScale > 0)
			view->setContentScaleFactor (c.hostScale);
		// The host sizes its window from the view before attaching it. The
		// desktop's scale changing in between (the window on another
		// screen) is caught by attached(), which asks for the new size.
		Steinberg::ViewRect told;
		ASSERT_EQ (view->getSize (&told), Steinberg::kResultTrue);
		ASSERT_TRUE (host->setDesktopResources (c.resources));
		X11HostWindow caseHost (told.getWidth (), told.getHeight (), server->displayName ().c_str ());
		ASSERT_TRUE (caseHost.isValid ());
		const int requestsBefore = runLoop.resizeRequests;
		ASSERT_EQ (view->attached (caseHost.getParentHandle (), "X11EmbedWindowID"), Steinberg::kResultTrue);
		Steinberg::ViewRect r;
		view->getSize (&r);
		EXPECT_EQ (runLoop.resizeRequests - requestsBefore, c.resources ? 1 : 0);
		ASSERT_TRUE (caseHost.resize (r.getWidth (), r.getHeight ()));
		if (c.resizeWidth)
		{
			Steinberg::ViewRect asked (0, 0, c.resizeWidth, r.getHeight ());
			ASSERT_EQ (view->checkSizeConstraint (&asked), Steinberg::kResultTrue);
			ASSERT_TRUE (caseHost.resize (asked.getWidth (), asked.getHeight ()));
			EXPECT_EQ (view->onSize (&asked), Steinberg::kResultTrue);
		}
		const auto children = caseHost.childWindows ();
		ASSERT_EQ (children.size (), 1u);
		const uint32_t window = children[0];
		ASSERT_TRUE (runLoop.pumpUntil ([&] { return caseHost.isViewable (window); }, 5s));
		controller->setParamNormalized (kGainId, 2. / 3.);
		controller->setParamNormalized (kSwitchId, 0.);
		caseHost.sync ();
		runLoop.pumpFor (250ms);

		int width = 0, height = 0;
		ASSERT_TRUE (caseHost.windowSize (window, width, height));
		EXPECT_EQ (width, c.width);
		EXPECT_EQ (height, c.height);
		EXPECT_NEAR (view->getFrame ()->getZoom (), c.zoom, 1e-9);
		const auto at = [&] (double panelCoordinate) { return static_cast<int> (std::lround (panelCoordinate * c.zoom)); };

		const auto shot = caseHost.screenshot (window);
		ASSERT_EQ (shot.getWidth (), c.width);
		ASSERT_EQ (shot.getHeight (), c.height);
		EXPECT_EQ (shot.getColor (at (20), at (20)), GuiTest::frameColor (52));
		EXPECT_EQ (shot.getColor (at (66), at (16)), kSwitchOffColor);
		if (c.zoom == 1.0 && c.hostScale > 0)
			at1x = shot;
		if (c.zoom == 2.0 && c.hostScale > 0)
			at2x = shot;

		// A click on the switch's centre.
		handler.clear ();
		ASSERT_TRUE (caseHost.movePointer (at (66), at (16)));
		ASSERT_TRUE (caseHost.pressButton (1));
		ASSERT_TRUE (caseHost.releaseButton (1));
		ASSERT_TRUE (waitForEndEdit (kSwitchId));
		EXPECT_DOUBLE_EQ (controller->getParamNormalized (kSwitchId), 1.0);

		// A drag up from the knob's centre: 20 panel pixels are a tenth of
		// the range, whatever they are on screen.
		handler.clear ();
		const int x = at (20), y = at (20), distance = at (20);
		ASSERT_TRUE (caseHost.movePointer (x, y));
		ASSERT_TRUE (caseHost.pressButton (1));
		for (int i = 1; i <= 4; ++i)
		{
			ASSERT_TRUE (caseHost.movePointer (x, y - distance * i / 4));
			caseHost.sync ();
			runLoop.pumpFor (50ms);
		}
		ASSERT_TRUE (caseHost.releaseButton (1));
		ASSERT_TRUE (waitForEndEdit (kGainId));
		EXPECT_NEAR (controller->getParamNormalized (kGainId), 2. / 3. + distance / c.zoom / 200., 1e-6);

		EXPECT_EQ (view->removed (), Steinberg::kResultOk);
		view->release ();
	}
	ASSERT_TRUE (host->setDesktopResources (nullptr));

	// Text and edges drawn at 2x are sharp; the 1x picture stretched is not.
	ASSERT_TRUE (at1x.isValid () && at2x.isValid ());
	at2x.savePNG (std::string (ZELVAR_EDITOR_OUTPUT) + "/editor-window-2x.png");
	EXPECT_LT (sharpnessRatio (stretchTwice (at1x), at1x), kSharpRatio);
	EXPECT_GT (sharpnessRatio (at2x, at1x), kSharpRatio);
}

} // namespace
