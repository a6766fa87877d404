/*
 * Tests for the units suffix of CTextLabelKV and CTextEditKV. Units are trimmed of surrounding
 * whitespace and joined to the value text with a single space, or left out when nothing remains
 * after trimming. newCopy keeps the concrete class, the trimmed units and the tag. Editing works
 * on the bare number and adds the units back on commit, all within one listener gesture.
 */
#include "CTextEditKV.h"
#include "CTextLabelKV.h"
#include "GuiTestSupport.h"

#include <gtest/gtest.h>

using namespace VSTGUI;
using namespace GuiTest;

TEST (UnitsDisplay, LabelShowsValueOneSpaceAndTrimmedUnits)
{
	struct Case
	{
		const char* units;
		const char* text;
		const char* shown;
	};
	// Spaces inside the units, as in "k Ohm", are kept; only leading and trailing tabs, spaces and
	// newlines go.
	const Case cases[] = {
	    {"  dB \t\n", "3.5", "3.5 dB"},
	    {"Hz", "440", "440 Hz"},
	    {"\t ms", "-12.0", "-12.0 ms"},
	    {"", "0.50", "0.50"},
	    {" \t\n ", "7", "7"},
	    {" k Ohm ", "22", "22 k Ohm"},
	};
	for (const auto& c : cases)
	{
		CTextLabelKV label (CRect (0, 0, 80, 16), "", nullptr, 0);
		label.setUnits (c.units);
		label.setText (c.text);
		EXPECT_EQ (label.getText (), c.shown) << '"' << c.units << '"';
	}
}

TEST (UnitsDisplay, CopiesKeepTheClassAndTheUnits)
{
	CTextLabelKV label (CRect (0, 0, 80, 16), "x");
	label.setUnits ("dB");
	SharedPointer<CView> copy = owned (label.newCopy ());
	auto copiedLabel = dynamic_cast<CTextLabelKV*> (copy.get ());
	ASSERT_NE (copiedLabel, nullptr);
	EXPECT_EQ (copiedLabel->getUnits (), "dB");

	CTextEditKV edit (CRect (0, 0, 80, 16), nullptr, 3, "");
	edit.setUnits (" %");
	SharedPointer<CView> editCopy = owned (edit.newCopy ());
	auto copiedEdit = dynamic_cast<CTextEditKV*> (editCopy.get ());
	ASSERT_NE (copiedEdit, nullptr);
	// The leading space of " %" is trimmed in the copy as well.
	EXPECT_EQ (copiedEdit->getUnits (), "%");
	EXPECT_EQ (copiedEdit->getTag (), 3);
}

TEST (UnitsDisplay, TypedTextGetsTheUnitsAndReachesTheListener)
{
	TestFrame frame (200, 100);
	RecordingListener listener;
	auto edit = new CTextEditKV (CRect (10, 10, 110, 30), &listener, 12, "");
	edit->setUnits ("dB ");
	edit->setText ("3.5"); // as a parameter binding would
	frame->addView (edit);
	EXPECT_EQ (edit->getText (), "3.5 dB");

	std::string seen;
	listener.events.clear ();
	frame.click (20, 20);
	// Editing starts from the number alone.
	EXPECT_EQ (edit->getEditText (), "3.5");
	frame.key (VKEY_BACK);
	frame.key (VKEY_BACK);
	frame.key (VKEY_BACK);
	frame.type ("-6");
	frame.key (VKEY_RETURN);
	EXPECT_EQ (edit->getText (), "-6 dB");
	EXPECT_TRUE (listener.isOneGesture ());

	// The label variant draws its text.
	auto label = new CTextLabelKV (CRect (10, 40, 110, 56));
	label->setUnits ("Hz");
	label->setText ("440");
	label->setFontColor (kWhiteCColor);
	frame->addView (label);
	auto image = frame.render ();
	int textPixels = 0;
	// White text has red above 128, so more than ten such pixels inside the label's rectangle
	// shows that text was drawn.
	for (int y = 40; y < 56; ++y)
		for (int x = 10; x < 110; ++x)
			textPixels += image.getColor (x, y).red > 128;
	EXPECT_GT (textPixels, 10);
}
