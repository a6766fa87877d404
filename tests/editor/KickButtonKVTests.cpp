/*
 * Tests for CKickButtonKV inside a TestFrame. Each send mode is checked against the values a
 * RecordingListener has received after the press and after the release. A right-button press must
 * be declined without any edit events. A two-frame filmstrip shows frame 1 only while the button
 * is held.
 */
#include "CKickButtonKV.h"
#include "GuiTestSupport.h"

#include <gtest/gtest.h>

using namespace VSTGUI;
using namespace GuiTest;

TEST (KickButtonKV, SendModesReportWhatTheTableSays)
{
	struct Case
	{
		int32 mode;
		std::vector<float> onPress, onRelease;
	};
	// changes() accumulates across the gesture, so the release lists include the press value.
	// kSendOnRelease reports only a 0 on release, while kSendOnPress adds nothing on release.
	const Case cases[] = {
	    {CKickButtonKV::kSendOnPressAndRelease, {1.f}, {1.f, 0.f}},
	    {CKickButtonKV::kSendOnRelease, {}, {0.f}},
	    {CKickButtonKV::kSendOnPress, {1.f}, {1.f}},
	};
	for (const auto& c : cases)
	{
		TestFrame frame (100, 100);
		RecordingListener listener;
		auto button = new CKickButtonKV (CRect (10, 10, 40, 40), &listener, 32768, nullptr);
		button->setSendMode (c.mode);
		frame->addView (button);

		frame.down (20, 20);
		EXPECT_EQ (button->getValue (), 1.f) << c.mode;
		EXPECT_EQ (listener.changes (), c.onPress) << c.mode;
		frame.up (20, 20);
		EXPECT_EQ (button->getValue (), 0.f) << c.mode;
		EXPECT_EQ (listener.changes (), c.onRelease) << c.mode;
		// Whatever the mode, a full click is bracketed by begin and end events, and editing is
		// over once the button is released.
		ASSERT_FALSE (listener.events.empty ());
		EXPECT_EQ (listener.events.front ().kind, Event::kBegin) << c.mode;
		EXPECT_EQ (listener.events.back ().kind, Event::kEnd) << c.mode;
		EXPECT_FALSE (button->isEditing ());
	}
}

TEST (KickButtonKV, OtherButtonsAreNotHandled)
{
	TestFrame frame (100, 100);
	RecordingListener listener;
	auto button = new CKickButtonKV (CRect (10, 10, 40, 40), &listener, 1, nullptr);
	button->setSendMode (CKickButtonKV::kSendOnPressAndRelease);
	frame->addView (button);
	// Only the left button is handled, so nothing is sent and the value stays 0.
	EXPECT_EQ (frame.down (20, 20, kRButton), kMouseEventNotHandled);
	frame.up (20, 20, kRButton);
	EXPECT_TRUE (listener.events.empty ());
	EXPECT_FALSE (button->isEditing ());
	EXPECT_EQ (button->getValue (), 0.f);
}

TEST (KickButtonKV, DrawsThePressedFrameWhileHeld)
{
	// Frame 0 is red and frame 1 is green. There is no listener, so only the drawing is checked.
	auto strip = makeFilmstrip (2, 30, 30, [] (int32_t i) { return i ? kGreenCColor : kRedCColor; });
	TestFrame frame (100, 100);
	auto button = new CKickButtonKV (CRect (10, 10, 40, 40), nullptr, 1, strip.get ());
	frame->addView (button);
	EXPECT_EQ (frame.render ().getColor (20, 20), kRedCColor);
	frame.down (20, 20);
	EXPECT_EQ (frame.render ().getColor (20, 20), kGreenCColor);
	frame.up (20, 20);
	EXPECT_EQ (frame.render ().getColor (20, 20), kRedCColor);
}
