// The GUI layer's Win32 window on its own: a frame with a few controls in a
// test host's window, driven by real mouse and key messages through the
// window's message loop, its paint read back from the screen, its timer,
// and a host that misbehaves (bad parents, destroying its window first).
#include "GuiTestSupport.h"
#include "vstgui/lib/controls/CAnimKnob.h"
#include "vstgui/lib/controls/COnOffButton.h"
#include "vstgui/win32/Win32HostWindow.h"
#include "vstgui/win32/Win32PlatformFrame.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>

namespace {

using namespace VSTGUI;
using namespace GuiTest;
using namespace std::chrono_literals;

constexpr CColor kPanelColor (30, 90, 160, 255);
constexpr CColor kSwitchOff (200, 0, 0, 255);
constexpr CColor kSwitchOn (0, 200, 0, 255);
// The test host's background (GRAY_BRUSH).
constexpr CColor kHostGrey (128, 128, 128, 255);

// A view that records what reaches it and uses keys only when told to.
class ProbeView : public CView
{
public:
	explicit ProbeView (const CRect& r) : CView (r) {}

	CMouseEventResult onMouseDown (CPoint& where, const CButtonState& buttons) override
	{
		downs.push_back (buttons);
		return kMouseEventHandled;
	}
	CMouseEventResult onMouseUp (CPoint& where, const CButtonState& buttons) override
	{
		ups.push_back (buttons);
		return kMouseEventHandled;
	}
	bool onWheel (const CPoint& where, CMouseWheelAxis axis, float distance, const CButtonState&) override
	{
		wheels.push_back (axis == kMouseWheelAxisY ? distance : 100.f + distance);
		return true;
	}
	int32 onKeyDown (VstKeyCode& key) override
	{
		keyDowns.push_back (key);
		return useKeys ? 1 : -1;
	}
	int32 onKeyUp (VstKeyCode& key) override
	{
		keyUps.push_back (key);
		return useKeys ? 1 : -1;
	}
	void draw (CDrawContext* context) override
	{
		context->setFillColor (kWhiteCColor);
		context->drawRect (getViewSize (), kDrawFilled);
	}

	std::vector<int32> downs, ups;
	std::vector<float> wheels;
	std::vector<VstKeyCode> keyDowns, keyUps;
	bool useKeys {true};
};

class Win32Frame : public ::testing::Test
{
protected:
	void SetUp () override
	{
		ASSERT_TRUE (host.isValid ());
		frame = new CFrame (CRect (0, 0, 240, 140), &linear);
		frame->setBackgroundColor (kPanelColor);
		knob = new CAnimKnob (CRect (10, 10, 30, 30), &listener, 1, makeFilmstrip (80, 20, 20, frameColor).get ());
		frame->addView (knob);
		toggle = new COnOffButton (CRect (60, 10, 72, 22), &listener, 2,
		                           makeFilmstrip (2, 12, 12, [] (int32_t f) { return f ? kSwitchOn : kSwitchOff; }).get ());
		frame->addView (toggle);
		probe = new ProbeView (CRect (100, 60, 200, 120));
		frame->addView (probe);
	}

	void TearDown () override
	{
		if (frame)
			frame->close ();
		host.pumpFor (20ms);
		EXPECT_EQ (Win32PlatformFrame::liveWindowCount (), 0);
	}

	// Opens the frame in the host window and lets it paint.
	void open ()
	{
		ASSERT_TRUE (frame->open (host.getParentHandle (), PlatformType::kHWND));
		ASSERT_EQ (host.childWindows ().size (), 1u);
		host.pumpFor (100ms);
	}

	HWND child () const { return static_cast<HWND> (frame->getPlatformFrame ()->getPlatformRepresentation ()); }

	Win32HostWindow host {300, 200};
	KnobModeEditor linear {kLinearMode};
	RecordingListener listener;
	CFrame* frame {nullptr};
	CAnimKnob* knob {nullptr};
	COnOffButton* toggle {nullptr};
	ProbeView* probe {nullptr};
};

TEST_F (Win32Frame, PaintsIntoTheHostWindowAndFollowsClicksAndDrags)
{
	open ();
	EXPECT_EQ (GetParent (child ()), host.getParentHandle ());
	auto shot = host.screenshot ();
	ASSERT_TRUE (shot.isValid ());
	EXPECT_EQ (shot.getColor (5, 5), kPanelColor);
	EXPECT_EQ (shot.getColor (20, 20), frameColor (0));
	EXPECT_EQ (shot.getColor (66, 16), kSwitchOff);
	EXPECT_EQ (shot.getColor (150, 90), kWhiteCColor);
	// Outside the frame the host's own background stays.
	EXPECT_EQ (shot.getColor (270, 170), kHostGrey);

	// A click on the switch, a straight drag up on the knob: one gesture
	// each, 20 of the 200 pixels that sweep the knob's range.
	host.mouseDown (66, 16);
	host.mouseUp (66, 16);
	EXPECT_TRUE (listener.isOneGesture ());
	EXPECT_EQ (toggle->getValue (), 1.f);
	listener.clear ();
	host.mouseDown (20, 20);
	for (int i = 1; i <= 4; ++i)
		host.mouseMove (20, 20 - 5 * i);
	host.mouseUp (20, 0);
	EXPECT_TRUE (listener.isOneGesture ());
	EXPECT_NEAR (knob->getValue (), 0.1f, 1e-4);

	// The new looks reach the screen.
	host.pumpFor (100ms);
	shot = host.screenshot ();
	EXPECT_EQ (shot.getColor (66, 16), kSwitchOn);
	EXPECT_EQ (shot.getColor (20, 20), frameColor (knob->getFrameIndex ()));
	EXPECT_NE (knob->getFrameIndex (), 0);
}

TEST_F (Win32Frame, DragKeepsTheMouseOutsideTheWindowUntilTheButtonIsUp)
{
	open ();
	host.mouseDown (20, 20);
	EXPECT_EQ (GetCapture (), child ());
	// Far above and beyond both windows: the knob still follows.
	host.mouseMove (20, -400);
	EXPECT_EQ (knob->getValue (), 1.f);
	host.mouseUp (900, -400);
	EXPECT_TRUE (listener.isOneGesture ());
	EXPECT_EQ (GetCapture (), nullptr);

	// Something else taking the mouse mid-drag still ends the gesture.
	listener.clear ();
	host.mouseDown (20, 20);
	host.mouseMove (20, 30);
	SetCapture (static_cast<HWND> (host.getParentHandle ()));
	ReleaseCapture ();
	EXPECT_TRUE (listener.isOneGesture ());
}

TEST_F (Win32Frame, ButtonsModifiersDoubleClicksAndWheelReachTheView)
{
	open ();
	struct Case
	{
		int button;
		unsigned keys;
		int32 expected;
	};
	const Case cases[] = {{1, 0, kLButton}, {3, 0, kRButton}, {2, 0, kMButton},
	                      {1, MK_SHIFT, kLButton | kShift}, {1, MK_CONTROL, kLButton | kControl}};
	for (const auto& c : cases)
	{
		probe->downs.clear ();
		probe->ups.clear ();
		host.mouseDown (150, 90, c.button, c.keys);
		host.mouseUp (150, 90, c.button, c.keys);
		ASSERT_EQ (probe->downs.size (), 1u) << c.expected;
		EXPECT_EQ (probe->downs[0], c.expected);
		ASSERT_EQ (probe->ups.size (), 1u) << c.expected;
		EXPECT_EQ (probe->ups[0], c.expected);
	}

	probe->downs.clear ();
	host.doubleClick (150, 90);
	ASSERT_EQ (probe->downs.size (), 2u);
	EXPECT_EQ (probe->downs[0], kLButton);
	EXPECT_EQ (probe->downs[1], kLButton | kDoubleClick);

	// Wheel messages carry screen coordinates: only the view under the
	// point gets them, in notches, up positive.
	host.wheel (150, 90, 1);
	host.wheel (150, 90, -2);
	host.wheel (20, 120, 3);
	EXPECT_EQ (probe->wheels, (std::vector<float> {1.f, -2.f}));
}

TEST_F (Win32Frame, KeysArriveOnceAsCharactersOrVirtualKeysAndUnusedOnesGoToTheHost)
{
	open ();
	host.mouseDown (150, 90);
	host.mouseUp (150, 90);
	ASSERT_EQ (GetFocus (), child ());
	frame->setFocusView (probe);

	struct Case
	{
		unsigned key;
		uint8_t virt;
		int32 character;
	};
	const Case cases[] = {{VK_BACK, VKEY_BACK, 0},     {VK_RETURN, VKEY_RETURN, 0}, {VK_ESCAPE, VKEY_ESCAPE, 0},
	                      {VK_SPACE, VKEY_SPACE, ' '}, {VK_LEFT, VKEY_LEFT, 0},     {VK_NEXT, VKEY_PAGEDOWN, 0},
	                      {VK_DELETE, VKEY_DELETE, 0}, {'A', VKEY_NONE, 'a'},       {VK_OEM_MINUS, VKEY_NONE, '-'},
	                      {'6', VKEY_NONE, '6'}};
	for (const auto& c : cases)
	{
		probe->keyDowns.clear ();
		probe->keyUps.clear ();
		host.tapKey (c.key);
		ASSERT_EQ (probe->keyDowns.size (), 1u) << c.key;
		EXPECT_EQ (probe->keyDowns[0].virt, c.virt) << c.key;
		EXPECT_EQ (probe->keyDowns[0].character, c.character) << c.key;
		ASSERT_EQ (probe->keyUps.size (), 1u) << c.key;
		EXPECT_EQ (probe->keyUps[0].virt, c.virt) << c.key;
		EXPECT_EQ (probe->keyUps[0].character, c.character) << c.key;
	}
	EXPECT_TRUE (host.keysReceived ().empty ());

	// A character outside the basic plane comes as two messages and
	// reaches the view as one key.
	probe->keyDowns.clear ();
	PostMessageW (child (), WM_CHAR, 0xD83D, 1);
	PostMessageW (child (), WM_CHAR, 0xDE00, 1);
	host.pumpFor (20ms);
	ASSERT_EQ (probe->keyDowns.size (), 1u);
	EXPECT_EQ (probe->keyDowns[0].character, 0x1F600);

	// Keys the panel does not use are the host's (its shortcuts), once.
	probe->useKeys = false;
	host.tapKey ('Q');
	host.tapKey (VK_F5);
	host.tapKey (VK_SPACE);
	EXPECT_EQ (host.keysReceived (), (std::vector<unsigned> {'Q', VK_F5, VK_SPACE}));

	// Losing the keyboard ends the view's focus.
	SetFocus (static_cast<HWND> (host.getParentHandle ()));
	EXPECT_EQ (frame->getFocusView (), nullptr);
}

TEST_F (Win32Frame, TimerTicksUntilStoppedAndMayCloseTheFrame)
{
	open ();
	int ticks = 0;
	ASSERT_TRUE (frame->startTimer (20, [&] { ++ticks; }));
	EXPECT_TRUE (host.pumpUntil ([&] { return ticks >= 3; }, 3s));
	// A changed interval keeps it going.
	ASSERT_TRUE (frame->startTimer (10, [&] { ++ticks; }));
	const int before = ticks;
	EXPECT_TRUE (host.pumpUntil ([&] { return ticks >= before + 3; }, 3s));
	frame->stopTimer ();
	const int stopped = ticks;
	host.pumpFor (150ms);
	EXPECT_EQ (ticks, stopped);

	// A tick that closes the frame destroys the window in its own timer
	// message; nothing arrives afterwards.
	int closingTicks = 0;
	ASSERT_TRUE (frame->startTimer (10, [&] {
		++closingTicks;
		frame->close ();
		frame = nullptr;
	}));
	EXPECT_TRUE (host.pumpUntil ([&] { return frame == nullptr; }, 3s));
	host.pumpFor (100ms);
	EXPECT_EQ (closingTicks, 1);
	EXPECT_TRUE (host.childWindows ().empty ());
}

TEST_F (Win32Frame, BadParentsAreRefusedAndAHostDestroyingItsWindowFirstIsSurvived)
{
	for (void* parent : {static_cast<void*> (nullptr), reinterpret_cast<void*> (uintptr_t (0x12345678)),
	                     reinterpret_cast<void*> (uintptr_t (0xFFFFFFFF))})
		EXPECT_FALSE (frame->open (parent, PlatformType::kHWND)) << parent;
	EXPECT_EQ (Win32PlatformFrame::liveWindowCount (), 0);

	open ();
	int ticks = 0;
	ASSERT_TRUE (frame->startTimer (10, [&] { ++ticks; }));
	host.mouseDown (20, 20);
	host.destroyWindow ();
	auto platform = static_cast<Win32PlatformFrame*> (frame->getPlatformFrame ());
	EXPECT_TRUE (platform->isWindowGone ());
	EXPECT_EQ (platform->getPlatformRepresentation (), nullptr);
	const int ticksThen = ticks;
	host.pumpFor (100ms);
	EXPECT_EQ (ticks, ticksThen);
	// The panel goes on answering until it is closed.
	frame->invalid ();
	EXPECT_FALSE (frame->startTimer (10, [] {}));
	frame->setViewSize (CRect (0, 0, 100, 100));
}

TEST_F (Win32Frame, OpensAgainAfterClosingAndTwoFramesLiveSideBySide)
{
	for (int round = 0; round < 3; ++round)
	{
		open ();
		frame->close ();
		frame = nullptr;
		EXPECT_TRUE (host.childWindows ().empty ());
		EXPECT_EQ (Win32PlatformFrame::liveWindowCount (), 0);
		frame = new CFrame (CRect (0, 0, 50, 50));
	}
	auto second = new CFrame (CRect (0, 0, 40, 40));
	ASSERT_TRUE (frame->open (host.getParentHandle (), PlatformType::kHWND));
	ASSERT_TRUE (second->open (host.getParentHandle (), PlatformType::kHWND));
	EXPECT_EQ (host.childWindows ().size (), 2u);
	EXPECT_EQ (Win32PlatformFrame::liveWindowCount (), 2);
	second->close ();
	EXPECT_EQ (host.childWindows ().size (), 1u);
}

} // namespace
