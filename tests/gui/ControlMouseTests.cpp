#include "GuiTestSupport.h"
#include "vstgui/lib/controls/CAnimKnob.h"
#include "vstgui/lib/controls/CKickButton.h"
#include "vstgui/lib/controls/COnOffButton.h"
#include "vstgui/lib/controls/COptionMenu.h"
#include "vstgui/lib/controls/CSlider.h"
#include "vstgui/lib/controls/CTextEdit.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace VSTGUI;
using namespace GuiTest;

namespace {

// A 42 x 42 filmstrip knob at (100, 100) in a frame with a given knob mode.
struct KnobFixture
{
	explicit KnobFixture (int32 mode) : editor (mode), frame (400, 300, &editor)
	{
		knob = new CAnimKnob (CRect (100, 100, 142, 142), &listener, 7, nullptr);
		knob->setValue (0.5f);
		frame->addView (knob);
	}
	KnobModeEditor editor;
	TestFrame frame;
	RecordingListener listener;
	CAnimKnob* knob;
};

} // namespace

TEST (KnobMouse, LinearDragMovesInProportionToDistance)
{
	KnobFixture f (kLinearMode);
	// Up 50 px: a quarter of the 200 px that sweep the range.
	f.frame.drag (CPoint (121, 121), CPoint (121, 71));
	EXPECT_NEAR (f.knob->getValue (), 0.75f, 1e-5);
	EXPECT_TRUE (f.listener.isOneGesture ());
	EXPECT_NEAR (f.listener.changes ().back (), 0.75f, 1e-5);
	EXPECT_EQ (f.listener.events.front ().tag, 7);

	// Right and down cancel out; left moves down.
	f.listener.clear ();
	f.frame.drag (CPoint (121, 121), CPoint (141, 141));
	EXPECT_NEAR (f.knob->getValue (), 0.75f, 1e-5);
	f.frame.drag (CPoint (121, 121), CPoint (61, 121));
	EXPECT_NEAR (f.knob->getValue (), 0.45f, 1e-5);

	// Far beyond the range: limited.
	f.frame.drag (CPoint (121, 121), CPoint (121, -1000));
	EXPECT_EQ (f.knob->getValue (), 1.f);
}

TEST (KnobMouse, ZoomModifierDividesTheLinearMovement)
{
	KnobFixture f (kLinearMode);
	f.knob->setZoomFactor (1.5);
	f.frame.drag (CPoint (121, 121), CPoint (121, 61), kLButton | kShift);
	EXPECT_NEAR (f.knob->getValue (), 0.5f + 60.f / 200.f / 1.5f, 1e-5);
}

TEST (KnobMouse, CircularModeFollowsTheAngle)
{
	KnobFixture f (kCircularMode);
	f.knob->setValue (0.f);
	// Straight up from the centre is the middle of the 270 degree sweep.
	f.frame.down (121, 110);
	EXPECT_NEAR (f.knob->getValue (), 0.5f, 1e-4);
	// Three o'clock is 225 of 270 degrees from the start at 135.
	f.frame.move (135, 121);
	EXPECT_NEAR (f.knob->getValue (), 225.f / 270.f, 1e-4);
	f.frame.up (135, 121);
	EXPECT_TRUE (f.listener.isOneGesture ());

	// A drag through the gap below the knob does not jump from one end to
	// the other.
	f.listener.clear ();
	f.frame.down (110, 132); // lower left: near the minimum
	float start = f.knob->getValue ();
	EXPECT_LT (start, 0.05f);
	f.frame.move (121, 140); // straight down, in the gap
	f.frame.move (132, 132); // lower right: the maximum end
	f.frame.up (132, 132);
	EXPECT_LT (f.knob->getValue (), 0.5f);
}

TEST (KnobMouse, RelativeCircularModeDoesNotJumpOnClick)
{
	KnobFixture f (kRelativCircularMode);
	f.knob->setValue (0.2f);
	f.frame.down (121, 105); // straight up would be 0.5 in circular mode
	EXPECT_EQ (f.knob->getValue (), 0.2f);
	f.frame.move (137, 121); // a quarter turn clockwise: 90 of 270 degrees
	EXPECT_NEAR (f.knob->getValue (), 0.2f + 90.f / 270.f, 1e-4);
	f.frame.up (137, 121);
}

TEST (KnobMouse, DefaultValueModifierAndWheel)
{
	KnobFixture f (kLinearMode);
	f.knob->setDefaultValue (0.3f);
	f.frame.click (121, 121, kLButton | kControl);
	EXPECT_EQ (f.knob->getValue (), 0.3f);
	EXPECT_TRUE (f.listener.isOneGesture ());

	f.listener.clear ();
	CPoint p (121, 121);
	EXPECT_TRUE (f.frame->platformOnMouseWheel (p, kMouseWheelAxisY, 2.f, CButtonState ()));
	EXPECT_NEAR (f.knob->getValue (), 0.5f, 1e-5); // two notches of 0.1
	EXPECT_TRUE (f.listener.isOneGesture ());
}

TEST (SliderMouse, FreeClickPutsTheHandleCentreUnderThePointerAndDrags)
{
	TestFrame frame;
	RecordingListener listener;
	// The panel's slider: 12 x 43 track, 12 x 12 handle, minimum at the bottom.
	auto handle = makeSolid (12, 12, kWhiteCColor);
	auto slider = new CSlider (CRect (50, 50, 62, 93), &listener, 3, handle.get (), nullptr);
	slider->setMode (CSlider::kFreeClickMode);
	frame->addView (slider);
	const double travel = 43 - 12;

	frame.down (56, 50 + 6); // handle at the top: maximum
	EXPECT_NEAR (slider->getValue (), 1.f, 1e-5);
	frame.move (56, 50 + 6 + travel / 2); // halfway down
	EXPECT_NEAR (slider->getValue (), 0.5f, 1e-5);
	frame.move (56, 200); // below the track: minimum
	EXPECT_EQ (slider->getValue (), 0.f);
	frame.up (56, 200);
	EXPECT_TRUE (listener.isOneGesture ());
	EXPECT_EQ (listener.changes (), (std::vector<float> {1.f, 0.5f, 0.f}));
	EXPECT_EQ (slider->getHandleRect (), CRect (50, 50 + travel, 62, 93));
}

TEST (SliderMouse, ZoomFactorSlowsTheDragWithTheModifier)
{
	TestFrame frame;
	auto handle = makeSolid (12, 12, kWhiteCColor);
	auto slider = new CSlider (CRect (50, 50, 62, 93), nullptr, 3, handle.get (), nullptr);
	slider->setZoomFactor (10);
	frame->addView (slider);
	slider->setValue (0.5f);
	const double travel = 43 - 12;
	CRect h = slider->getHandleRect ();
	CCoord y = h.getCenter ().y;
	frame.down (56, y, kLButton | kShift);
	frame.move (56, y - travel / 2, kLButton | kShift); // half the travel up
	EXPECT_NEAR (slider->getValue (), 0.5f + 0.5f / 10.f, 1e-4);
	frame.up (56, y - travel / 2, kLButton | kShift);
}

TEST (SliderMouse, TouchModeIgnoresClicksBesideTheHandle)
{
	TestFrame frame;
	RecordingListener listener;
	auto handle = makeSolid (12, 12, kWhiteCColor);
	auto slider = new CSlider (CRect (50, 50, 62, 150), &listener, 3, handle.get (), nullptr);
	slider->setMode (CSlider::kTouchMode);
	frame->addView (slider);
	slider->setValue (0.f); // handle at the bottom
	frame.click (56, 60);
	EXPECT_EQ (slider->getValue (), 0.f);
	EXPECT_TRUE (listener.events.empty ());
}

TEST (OnOffButton, ClickTogglesAsOneGesture)
{
	TestFrame frame;
	RecordingListener listener;
	auto button = new COnOffButton (CRect (10, 10, 52, 52), &listener, 37);
	frame->addView (button);
	frame.click (30, 30);
	EXPECT_EQ (button->getValue (), 1.f);
	EXPECT_TRUE (listener.isOneGesture ());
	listener.clear ();
	frame.click (30, 30);
	EXPECT_EQ (button->getValue (), 0.f);
	EXPECT_EQ (listener.changes (), (std::vector<float> {0.f}));
	EXPECT_TRUE (listener.isOneGesture ());
	listener.clear ();
	frame.click (30, 30, kRButton);
	EXPECT_TRUE (listener.events.empty ());
}

TEST (OptionMenu, ChoosingAnItemSetsItsIndex)
{
	TestFrame frame;
	RecordingListener listener;
	auto menu = new COptionMenu (CRect (265, 155, 329, 175), &listener, 25);
	for (auto item : {"4x12 Vint", "2x12 Open", "1x12 Combo", "4x10 Bass"})
		menu->addEntry (item);
	frame->addView (menu);
	EXPECT_EQ (menu->getMax (), 3.f);
	EXPECT_EQ (menu->getCurrentIndex (), 0);

	frame.click (280, 165);
	ASSERT_TRUE (menu->isPopupOpen ());
	CView* popup = frame->getModalView ();
	ASSERT_NE (popup, nullptr);
	CRect list = popup->getViewSize ();
	const CCoord row = menu->getRowHeight ();
	EXPECT_EQ (list.getHeight (), 4 * row);

	frame.click (list.left + 5, list.top + 2 * row + row / 2); // the third item
	EXPECT_FALSE (menu->isPopupOpen ());
	EXPECT_EQ (menu->getCurrentIndex (), 2);
	EXPECT_EQ (menu->getValue (), 2.f);
	EXPECT_TRUE (listener.isOneGesture ());
	EXPECT_EQ (listener.changes (), (std::vector<float> {2.f}));

	// A click outside the list closes it and changes nothing.
	listener.clear ();
	frame.click (280, 165);
	ASSERT_TRUE (menu->isPopupOpen ());
	frame.click (5, 5);
	EXPECT_FALSE (menu->isPopupOpen ());
	EXPECT_EQ (menu->getCurrentIndex (), 2);
	EXPECT_TRUE (listener.events.empty ());

	// Keyboard: down, down, Return from the current item.
	frame.click (280, 165);
	frame.key (VKEY_DOWN);
	frame.key (VKEY_RETURN);
	EXPECT_EQ (menu->getCurrentIndex (), 3);
	frame.click (280, 165);
	frame.key (VKEY_ESCAPE);
	EXPECT_FALSE (menu->isPopupOpen ());
	EXPECT_EQ (menu->getCurrentIndex (), 3);

	// A normalized value from a parameter lands on the nearest item.
	menu->setValueNormalized (0.4f);
	EXPECT_EQ (menu->getCurrentIndex (), 1);
}

TEST (OptionMenu, LongListStaysInsideTheFrame)
{
	TestFrame frame (200, 100);
	auto menu = new COptionMenu (CRect (10, 80, 60, 95), nullptr, 1);
	for (int i = 0; i < 500; ++i)
		menu->addEntry ("Item " + std::to_string (i));
	frame->addView (menu);
	menu->setCurrent (250);
	frame.click (20, 85);
	ASSERT_TRUE (menu->isPopupOpen ());
	CRect list = frame->getModalView ()->getViewSize ();
	EXPECT_GE (list.top, 0);
	EXPECT_LE (list.bottom, 100);
	EXPECT_TRUE (frame.render ().isValid ());
	frame.key (VKEY_RETURN); // the highlighted (current) item
	EXPECT_EQ (menu->getCurrentIndex (), 250);
}

TEST (TextEdit, ReturnCommitsEscapeReverts)
{
	TestFrame frame;
	RecordingListener listener;
	auto edit = new CTextEdit (CRect (10, 10, 110, 30), &listener, 12, "0.50");
	edit->setMax (100.f);
	edit->setStringToValueFunction ([] (const std::string& text, float& v, CTextEdit*) {
		char* end = nullptr;
		v = std::strtof (text.c_str (), &end);
		return end != text.c_str ();
	});
	frame->addView (edit);

	frame.click (20, 20);
	ASSERT_TRUE (edit->isEditingText ());
	frame.key (VKEY_BACK);
	frame.key (VKEY_BACK);
	frame.key (VKEY_BACK);
	frame.key (VKEY_BACK);
	frame.type ("12.5");
	EXPECT_EQ (edit->getText (), "0.50"); // nothing committed yet
	EXPECT_EQ (frame.key (VKEY_RETURN), 1);
	EXPECT_EQ (edit->getText (), "12.5");
	EXPECT_EQ (edit->getValue (), 12.5f);
	EXPECT_TRUE (listener.isOneGesture ());
	EXPECT_EQ (frame->getFocusView (), nullptr);

	listener.clear ();
	frame.click (20, 20);
	frame.type ("99");
	frame.key (VKEY_ESCAPE);
	EXPECT_EQ (edit->getText (), "12.5");
	EXPECT_EQ (edit->getValue (), 12.5f);
	EXPECT_TRUE (listener.events.empty ());

	// Clicking elsewhere commits like Return.
	frame.click (20, 20);
	frame.type ("0");
	frame.click (300, 200);
	EXPECT_EQ (edit->getText (), "12.50");
	EXPECT_TRUE (listener.isOneGesture ());
}

TEST (KickButton, ReportsMaximumThenMinimumOnReleaseInside)
{
	TestFrame frame;
	RecordingListener listener;
	auto button = new CKickButton (CRect (10, 10, 40, 40), &listener, 2);
	frame->addView (button);
	frame.down (20, 20);
	EXPECT_EQ (button->getValue (), 1.f);
	EXPECT_TRUE (listener.changes ().empty ());
	frame.up (20, 20);
	EXPECT_EQ (listener.changes (), (std::vector<float> {1.f, 0.f}));
	EXPECT_TRUE (listener.isOneGesture ());

	// Released outside: only the minimum.
	listener.clear ();
	frame.down (20, 20);
	frame.move (200, 200);
	EXPECT_EQ (button->getValue (), 0.f);
	frame.up (200, 200);
	EXPECT_EQ (listener.changes (), (std::vector<float> {0.f}));
}
