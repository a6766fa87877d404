// The view factory on the small test panel: every class with the attributes
// it reads, a template reference whose own attributes win, a custom view and
// a sub-controller offered to the controller first, and the things that must
// be skipped (an unknown class, a missing bitmap, unreadable values).

#include "PanelResources.h"
#include "vstgui/lib/CViewContainer.h"
#include "vstgui/lib/controls/CAnimKnob.h"
#include "vstgui/lib/controls/COnOffButton.h"
#include "vstgui/lib/controls/COptionMenu.h"
#include "vstgui/lib/controls/CSlider.h"
#include "vstgui/lib/controls/CTextEdit.h"
#include "vstgui/lib/controls/CVuMeter.h"
#include "vstgui/uidescription/UIViewFactory.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace VSTGUI;
using namespace PanelTest;

// Built by the recording controller for the custom view name "Special". It is a distinct subclass,
// so a dynamic_cast can show that the controller's view, and not a plain label, sits at kSpecial.
class SpecialLabel : public CTextLabel
{
public:
	SpecialLabel () : CTextLabel (CRect ()) {}
};

// Stands in for a sub-controller. It records every view it verifies, forwards each one to its
// parent through DelegationController, and reports its own destruction so a test can see when the
// build result lets go of it.
class SubController : public DelegationController
{
public:
	SubController (IController* parent, bool* deletedFlag) : DelegationController (parent), deleted (deletedFlag) {}
	// Writes through the pointer handed in, which points at RecordingController::subDeleted.
	~SubController () override { *deleted = true; }
	// Answers every name with itself, so any control built under this sub-controller gets it as
	// listener, which the inner button check relies on.
	IControlListener* getControlListener (const std::string&) override { return this; }
	CView* verifyView (CView* view, const UIAttributeMap& attributes, const UIDescription* d) override
	{
		verified.push_back (view);
		// The parent must still see every view: the recording controller's count of verified views
		// includes those built under this sub-controller.
		return DelegationController::verifyView (view, attributes, d);
	}
	std::vector<CView*> verified;
	bool* deleted;
};

// Records what the factory asks of it.
class RecordingController : public IController
{
public:
	void valueChanged (CControl*) override {}
	CView* createView (const UIAttributeMap& attributes, const UIDescription*) override
	{
		// at() throws std::out_of_range when the key is absent, so this relies on the factory
		// offering only views that carry a custom-view-name.
		auto name = attributes.at ("custom-view-name");
		customViewRequests.push_back (name);
		return name == "Special" ? new SpecialLabel () : nullptr;
	}
	CView* verifyView (CView* view, const UIAttributeMap&, const UIDescription*) override
	{
		verified.push_back (view);
		// Returns the view unchanged, so verification never replaces what the factory built.
		return view;
	}
	IController* createSubController (const std::string& name, const UIDescription*) override
	{
		subControllerRequests.push_back (name);
		// Only "Sub" gets a sub-controller. It is kept here as a plain pointer for inspection,
		// while the build result's list of sub-controllers is what deletes it.
		if (name != "Sub")
			return nullptr;
		sub = new SubController (this, &subDeleted);
		return sub;
	}

	std::vector<std::string> customViewRequests;
	std::vector<std::string> subControllerRequests;
	std::vector<CView*> verified;
	SubController* sub {nullptr};
	bool subDeleted {false};
};

// Builds the "Panel" template once per test from the registered test resources, with the recording
// controller attached. A fatal assertion in SetUp keeps the test body from running, so the tests
// use panel without further checks.
class ViewFactory : public ::testing::Test
{
protected:
	void SetUp () override
	{
		registerPanelResources ();
		auto bytes = lookupResource (kPanelResource);
		ASSERT_TRUE (bytes);
		ASSERT_TRUE (description.parse (*bytes)) << description.getErrorMessage ();
		factory = std::make_unique<UIViewFactory> (description);
		result = factory->createView ("Panel", &controller);
		ASSERT_TRUE (result.view);
		// Raw pointer into result.view; valid only while result keeps the view.
		panel = dynamic_cast<CViewContainer*> (result.view.get ());
		ASSERT_NE (panel, nullptr);
	}

	// The n-th child of the panel as a T (null when it is not one).
	template <typename T>
	T* child (int32 index) const
	{
		// A null from getView and a child of another class both give null here, which the tests'
		// ASSERT_NE checks catch.
		return dynamic_cast<T*> (panel->getView (index));
	}

	// Matches any warning containing the text as a substring, so a short word like "missing"
	// passes on any message that includes it.
	bool warned (const std::string& text) const
	{
		return std::any_of (result.warnings.begin (), result.warnings.end (),
		                    [&] (const std::string& w) { return w.find (text) != std::string::npos; });
	}

	UIDescription description;
	std::unique_ptr<UIViewFactory> factory;
	// Declared before result, so the sub-controllers held by the result are destroyed while this
	// controller and its flag still exist.
	RecordingController controller;
	UIViewFactory::Result result;
	CViewContainer* panel {nullptr};
};

// Children in description order, the unknown class left out.
enum Child
{
	// Each enumerator is the index of that view among the panel's children. A view of an unknown
	// class takes no index, because the factory leaves it out.
	kKnob,
	kSlider,
	kSwitch,
	kMenu,
	kMeter,
	kTitle,
	kLetter,
	kEdit,
	kGroup,
	kSpecial,
	kSubGroup,
	kKnobWithoutBitmap,
	// The twelve enumerators above, which is the number of children the panel must have.
	kChildCount
};

TEST_F (ViewFactory, BuildsEveryClassWithItsAttributes)
{
	// Asserted first because every later lookup goes by index and would read the wrong views if
	// the count were off.
	ASSERT_EQ (panel->getNbViews (), kChildCount);
	EXPECT_EQ (panel->getViewSize (), CRect (0, 0, 240, 140));
	EXPECT_EQ (panel->getBackgroundColor (), kGreyCColor);
	EXPECT_EQ (panel->getBackgroundColorDrawStyle (), kDrawFilled);
	EXPECT_FALSE (panel->getTransparency ());

	auto knob = child<CAnimKnob> (kKnob);
	ASSERT_NE (knob, nullptr);
	EXPECT_EQ (knob->getViewSize (), CRect (10, 10, 30, 30));
	EXPECT_EQ (knob->getTag (), 0);
	EXPECT_EQ (knob->getListener (), &controller);
	ASSERT_NE (knob->getBackground (), nullptr);
	EXPECT_EQ (knob->getBackground ()->getResourceName (), "test-knob.png");
	// 80 frames of 20 pixels each; the render test picks one of these frames by the knob's value.
	EXPECT_EQ (knob->getHeightOfOneImage (), 20);
	EXPECT_EQ (knob->getNumSubPixmaps (), 80);
	EXPECT_FLOAT_EQ (knob->getDefaultValue (), 0.5f);
	EXPECT_DOUBLE_EQ (knob->getZoomFactor (), 1.5);
	// One decoded bitmap per name, shared by every view that shows it.
	EXPECT_EQ (knob->getBackground (), factory->getResources ().getBitmap ("knob"));

	auto slider = child<CSlider> (kSlider);
	ASSERT_NE (slider, nullptr);
	EXPECT_EQ (slider->getTag (), 4);
	// Style flags combine with bitwise or: both must be set and no others.
	EXPECT_EQ (slider->getStyle (), kVertical | kBottom);
	EXPECT_EQ (slider->getMode (), CSlider::kFreeClickMode);
	EXPECT_DOUBLE_EQ (slider->getZoomFactor (), 10.);
	ASSERT_NE (slider->getHandle (), nullptr);
	EXPECT_EQ (slider->getHandle ()->getResourceName (), "test-slider-handle.png");
	EXPECT_EQ (slider->getBackground ()->getResourceName (), "test-slider-back.png");

	auto button = child<COnOffButton> (kSwitch);
	ASSERT_NE (button, nullptr);
	EXPECT_EQ (button->getTag (), 2);
	EXPECT_EQ (button->getHeightOfOneImage (), 12);

	auto menu = child<COptionMenu> (kMenu);
	ASSERT_NE (menu, nullptr);
	EXPECT_EQ (menu->getTag (), 1);
	EXPECT_EQ (menu->getFont (), kNormalFontSmaller);
	EXPECT_EQ (menu->getFontColor (), kYellowCColor);
	EXPECT_EQ (menu->getStyle (), kRoundRectStyle | kNoFrame);
	EXPECT_EQ (menu->getHoriAlign (), kCenterText); // empty alignment keeps the default

	auto meter = child<CVuMeter> (kMeter);
	ASSERT_NE (meter, nullptr);
	EXPECT_EQ (meter->getTag (), 3);
	EXPECT_EQ (meter->getNbLed (), 10);
	EXPECT_FALSE (meter->isHorizontal ());
	EXPECT_FLOAT_EQ (meter->getDecreaseStepValue (), 0.1f);
	EXPECT_FALSE (meter->getMouseEnabled ());
	ASSERT_NE (meter->getOffBitmap (), nullptr);
	EXPECT_EQ (meter->getOffBitmap ()->getResourceName (), "test-meter-off.png");

	auto title = child<CTextLabel> (kTitle);
	ASSERT_NE (title, nullptr);
	EXPECT_EQ (title->getText (), "Hello");
	EXPECT_EQ (title->getFont (), CFontDesc ("DejaVu Sans", 14, kBoldFace | kItalicFace));
	EXPECT_EQ (title->getFontColor (), CColor (0x8E, 0x60, 0x1C, 0xFF));
	EXPECT_EQ (title->getHoriAlign (), kLeftText);
	EXPECT_TRUE (title->getTransparency ());
	EXPECT_EQ (title->getStyle (), kNoFrame);
	EXPECT_EQ (title->getTag (), -1); // no control-tag: neither tag nor listener
	EXPECT_EQ (title->getListener (), nullptr);

	auto letter = child<CTextLabel> (kLetter);
	ASSERT_NE (letter, nullptr);
	EXPECT_EQ (letter->getBackColor (), CColor (0x10, 0x20, 0x30, 0xFF));
	EXPECT_EQ (letter->getFont (), kNormalFont);
	EXPECT_EQ (letter->getHoriAlign (), kRightText);
	EXPECT_EQ (letter->getFrameWidth (), 2);

	auto edit = child<CTextEdit> (kEdit);
	ASSERT_NE (edit, nullptr);
	EXPECT_EQ (edit->getTag (), 0);
}

TEST_F (ViewFactory, TemplateReferenceTakesItsOwnAttributesOverTheTemplates)
{
	// Checks the attributes as the reference resolves them, its own values winning where it and
	// the template both set one, with the template's child label inside.
	auto group = child<CViewContainer> (kGroup);
	ASSERT_NE (group, nullptr);
	EXPECT_EQ (group->getViewSize (), CRect (10, 90, 70, 120));
	EXPECT_EQ (group->getBackgroundColor (), kRedCColor);
	ASSERT_NE (group->getBackground (), nullptr);
	EXPECT_EQ (group->getBackground ()->getResourceName (), "test-group-back.png");
	ASSERT_EQ (group->getNbViews (), 1);
	auto label = dynamic_cast<CTextLabel*> (group->getView (0));
	ASSERT_NE (label, nullptr);
	EXPECT_EQ (label->getText (), "G");
}

TEST_F (ViewFactory, CustomViewsAndSubControllersGoToTheControllerFirst)
{
	// Only non-empty names are offered.
	EXPECT_EQ (controller.customViewRequests, std::vector<std::string> {"Special"});
	EXPECT_EQ (controller.subControllerRequests, std::vector<std::string> {"Sub"});

	// The controller's view gets the declared class's attributes.
	auto special = child<SpecialLabel> (kSpecial);
	ASSERT_NE (special, nullptr);
	EXPECT_EQ (special->getText (), "Special");
	EXPECT_EQ (special->getFontColor (), kYellowCColor);
	EXPECT_EQ (special->getViewSize (), CRect (180, 60, 220, 76));

	// The sub-controller takes charge of its container and what is inside.
	ASSERT_NE (controller.sub, nullptr);
	auto subGroup = child<CViewContainer> (kSubGroup);
	ASSERT_NE (subGroup, nullptr);
	auto inner = dynamic_cast<COnOffButton*> (subGroup->getView (0));
	ASSERT_NE (inner, nullptr);
	EXPECT_EQ (inner->getListener (), controller.sub);
	// Children are verified before their container: the inner button first, then the sub-group.
	EXPECT_EQ (controller.sub->verified, (std::vector<CView*> {inner, subGroup}));
	// Its verifyView forwards to the parent, which sees every view built.
	EXPECT_EQ (controller.verified.size (), 1u + kChildCount + 2u); // + group label, inner button

	// Clearing the result's list is what destroys the sub-controller, as the flag set in its
	// destructor shows.
	ASSERT_EQ (result.subControllers.size (), 1u);
	EXPECT_FALSE (controller.subDeleted);
	result.subControllers.clear ();
	EXPECT_TRUE (controller.subDeleted);
}

TEST_F (ViewFactory, SkipsUnknownClassesAndMissingBitmaps)
{
	// Scans every direct child for the label that sits inside the unknown view, so neither that
	// view nor its content was put in its place.
	for (int32 i = 0; i < panel->getNbViews (); ++i)
	{
		auto label = dynamic_cast<CTextLabel*> (panel->getView (i));
		EXPECT_FALSE (label && label->getText () == "inside an unknown view");
	}
	EXPECT_TRUE (warned ("CFancyWidget"));

	auto knob = child<CAnimKnob> (kKnobWithoutBitmap);
	ASSERT_NE (knob, nullptr);
	EXPECT_EQ (knob->getBackground (), nullptr);
	// With no bitmap there is no frame to show, and -1 says so.
	EXPECT_EQ (knob->getFrameIndex (), -1);
	EXPECT_TRUE (warned ("missing"));

	// A missing bitmap draws nothing; the panel still renders.
	auto image = renderView (panel);
	ASSERT_TRUE (image.isValid ());
	EXPECT_EQ (image.getColor (210, 20), kGreyCColor);
}

TEST_F (ViewFactory, OffscreenRenderShowsTheKnobFrameForItsValue)
{
	auto knob = child<CAnimKnob> (kKnob);
	ASSERT_NE (knob, nullptr);
	struct Case
	{
		float value;
		int32 frame;
	};
	// With 80 sub-pixmaps the frames run 0 to 79. Value 0 shows the first frame, 1 the last, and
	// 0.5 shows frame 39, the lower of the two middle frames.
	for (const auto& c : {Case {0.f, 0}, Case {1.f, 79}, Case {0.5f, 39}})
	{
		knob->setValueNormalized (c.value);
		auto image = renderView (panel);
		ASSERT_TRUE (image.isValid ());
		// Point (20, 20) is the centre of the knob's rectangle (10, 10, 30, 30), compared with
		// what GuiTest::frameColor gives for that frame.
		EXPECT_EQ (image.getColor (20, 20), GuiTest::frameColor (c.frame)) << "value " << c.value;
	}

	// Rendered after the loop, so the knob stands at 0.5 while the other views keep the values
	// they were built with.
	auto image = renderView (panel);
	// The panel's own colour, the switch's off frame, the slider's handle at
	// the bottom (value 0), the group's picture over its red background.
	EXPECT_EQ (image.getColor (5, 5), kGreyCColor);
	EXPECT_EQ (image.getColor (66, 16), kSwitchOffColor);
	EXPECT_EQ (image.getColor (44, 46), kSliderHandleColor);
	EXPECT_EQ (image.getColor (44, 14), kSliderBackColor);
	EXPECT_EQ (image.getColor (45, 107), kGroupBackColor);
	EXPECT_EQ (image.getColor (65, 115), kRedCColor);
	// The title's text is drawn in its colour somewhere in its box.
	bool brownFound = false;
	// Searches the title's box rather than one pixel, because where the glyphs land depends on the
	// font; the search stops at the first exact match.
	for (int32 y = 60; y < 80 && !brownFound; ++y)
		for (int32 x = 10; x < 90 && !brownFound; ++x)
			brownFound = image.getColor (x, y) == CColor (0x8E, 0x60, 0x1C, 0xFF);
	EXPECT_TRUE (brownFound);
}

// Each case applies one bad attribute to a fresh view and compares it with a second, untouched
// view of the same class.
TEST (ViewFactoryAttributes, UnreadableValuesKeepTheDefaultsAndSayWhy)
{
	UIDescription description;
	const std::string empty = "<vstgui-ui-description version=\"1\"/>";
	ASSERT_TRUE (description.parse (empty.data (), empty.size ()));
	UIViewFactory factory (description);

	struct Case
	{
		const char* className;
		const char* attribute;
		const char* value;
	};
	// Each value is unreadable or out of range for its attribute, and each must cost exactly one
	// warning.
	const Case cases[] = {
	    {"CVuMeter", "num-led", "1e9"},
	    {"CVuMeter", "num-led", "ten"},
	    {"CView", "size", "-5, abc"},
	    {"CView", "origin", "nan, 3"},
	    {"CTextLabel", "font-color", "No Such Colour"},
	    {"CTextLabel", "font", "No Such Font"},
	    {"CAnimKnob", "sub-pixmaps", "-3"},
	    {"CAnimKnob", "bitmap", "not in the table"},
	    {"CParamDisplay", "value-precision", "99"},
	};
	for (const auto& c : cases)
	{
		// owned adopts the new view without adding a reference.
		SharedPointer<CView> made = owned (UIViewCreators::create (c.className));
		ASSERT_TRUE (made) << c.className;
		SharedPointer<CView> reference = owned (UIViewCreators::create (c.className));
		std::vector<std::string> warnings;
		factory.applyAttributes (made.get (), c.className, {{c.attribute, c.value}}, nullptr, &warnings);
		EXPECT_EQ (warnings.size (), 1u) << c.attribute << " = " << c.value;
		// Checked for every case, not only size and origin: no bad value may move or resize the
		// view.
		EXPECT_EQ (made->getViewSize (), reference->getViewSize ());
		if (auto meter = dynamic_cast<CVuMeter*> (made.get ()))
		{
			// Both num-led cases must leave the meter at 100 LEDs, the value a fresh meter has
			// here.
			EXPECT_EQ (meter->getNbLed (), 100);
		}
		if (auto label = dynamic_cast<CTextLabel*> (made.get ()))
		{
			EXPECT_EQ (label->getFontColor (), dynamic_cast<CTextLabel*> (reference.get ())->getFontColor ());
			EXPECT_EQ (label->getFont (), dynamic_cast<CTextLabel*> (reference.get ())->getFont ());
		}
	}

	// Abstract and unknown classes make nothing.
	EXPECT_EQ (UIViewCreators::create ("CControl"), nullptr);
	EXPECT_EQ (UIViewCreators::create ("CFrame"), nullptr);
	EXPECT_EQ (UIViewCreators::create (""), nullptr);
}

// Builds the description as text: fourteen classes, each with the same extreme attributes and a
// child label, then a chain of 80 nested containers, all inside one template.
TEST (ViewFactoryAttributes, HostileDescriptionBuildsABoundedPanel)
{
	// Every class with values far outside anything sensible, nesting far
	// beyond the limit, and a child under a view that holds none.
	const char* classes[] = {"CView",        "CViewContainer", "CParamDisplay", "CTextLabel", "CTextEdit",
	                         "COptionMenu",  "CXYPad",         "CAnimKnob",     "CSlider",    "COnOffButton",
	                         "CKickButton",  "CVuMeter",       "CControl",      "CFrame"};
	std::string views;
	// Every class gets every attribute whether it reads it or not, including CControl and CFrame,
	// which make no view.
	for (const char* c : classes)
		views += std::string ("<view class=\"") + c +
		         "\" origin=\"-32767, 32767\" size=\"32767, 32767\" num-led=\"2147483647\" min-value=\"1e300\""
		         " max-value=\"-1e300\" height-of-one-image=\"-5\" sub-pixmaps=\"1000000000\" zoom-factor=\"0\""
		         " frame-width=\"1e9\" round-rect-radius=\"-1\" text-inset=\"1e9, -1e9\" value-precision=\"-7\""
		         " font=\"\" font-color=\"#GGGGGG\" orientation=\"diagonal\" mode=\"sideways\" bitmap=\"none\""
		         " title=\"\xff\xfe\" control-tag=\"nope\" decrease-step-value=\"nan\" opacity=\"7\">"
		         "<view class=\"CTextLabel\" title=\"child\"/></view>";
	std::string nested;
	// 80 opening tags followed by 80 closing tags make a chain 80 containers deep.
	for (int i = 0; i < 80; ++i)
		nested += "<view class=\"CViewContainer\" size=\"10, 10\">";
	for (int i = 0; i < 80; ++i)
		nested += "</view>";
	// The nested chain comes after the class views, so it is the template's last child, and the
	// depth walk below follows last children into it.
	const std::string text = "<vstgui-ui-description version=\"1\"><template name=\"T\" class=\"CViewContainer\" "
	                         "size=\"100, 100\">" +
	                         views + nested + "</template></vstgui-ui-description>";
	UIDescription description;
	ASSERT_TRUE (description.parse (text.data (), text.size ()));
	UIViewFactory factory (description);
	auto result = factory.createView ("T", nullptr);
	ASSERT_TRUE (result.view);
	EXPECT_FALSE (result.warnings.empty ());
	EXPECT_LE (result.warnings.size (), UIBuildLog::kMaxMessages + UIDescription::kMaxWarnings + 2);

	// Depth stays bounded.
	int depth = 0;
	// Each step takes the last child. The loop ends at a view that is no container, or at an empty
	// container, whose null then fails the dynamic_cast.
	for (CView* v = result.view.get (); auto c = dynamic_cast<CViewContainer*> (v); ++depth)
		v = c->getNbViews () ? c->getView (c->getNbViews () - 1) : nullptr;
	EXPECT_LE (depth, UIDescription::kMaxViewDepth + 1);

	// Everything draws without trouble on a surface of sane size.
	COffscreenContext context (100, 100);
	ASSERT_TRUE (context.isValid ());
	context.paintView (result.view.get ());
}

TEST (ViewFactoryAttributes, MissingTemplateBuildsNothing)
{
	UIDescription description;
	const std::string text = "<vstgui-ui-description version=\"1\"/>";
	ASSERT_TRUE (description.parse (text.data (), text.size ()));
	UIViewFactory factory (description);
	// An unknown template name gives no view but at least one warning.
	auto result = factory.createView ("Editor", nullptr);
	EXPECT_FALSE (result.view);
	EXPECT_FALSE (result.warnings.empty ());
}

} // namespace
