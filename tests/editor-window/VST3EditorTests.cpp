// VST3Editor on the in-memory platform: the panel is built from the
// description resource, its controls follow the controller's parameters,
// and user changes reach the host as edits framed by begin/end edit.

#include "PanelResources.h"
#include "TestEditController.h"
#include "TestRunLoop.h"
#include "host/ComponentHandler.h"
#include "vstgui/lib/COffscreenContext.h"
#include "vstgui/lib/CViewContainer.h"
#include "vstgui/lib/controls/CAnimKnob.h"
#include "vstgui/lib/controls/COnOffButton.h"
#include "vstgui/lib/controls/COptionMenu.h"
#include "vstgui/lib/controls/CTextEdit.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>

namespace {

using namespace VSTGUI;
using namespace PanelTest;
using Call = zelvar::host::ComponentHandler::Call;

class EditorFixture : public ::testing::Test
{
protected:
	void SetUp () override
	{
		registerPanelResources ();
		controller = new TestEditController ();
		controller->initialize (nullptr);
		controller->setComponentHandler (&handler);
		editor = new VST3Editor (controller, "Panel", kPanelResource);
	}

	void TearDown () override
	{
		editor->close ();
		editor->release ();
		controller->setKnobMode (Steinberg::Vst::kCircularMode);
		controller->setComponentHandler (nullptr);
		controller->terminate ();
		controller->release ();
	}

	void open ()
	{
		ASSERT_TRUE (editor->open (nullptr, PlatformType::kNull));
		ASSERT_NE (editor->getFrame (), nullptr);
		handler.clear ();
	}

	CFrame* frame () const { return editor->getFrame (); }
	NullPlatformFrame* platform () const { return static_cast<NullPlatformFrame*> (frame ()->getPlatformFrame ()); }
	CViewContainer* panel () const { return dynamic_cast<CViewContainer*> (frame ()->getView (0)); }
	template <typename T>
	T* child (int32 index) const
	{
		return dynamic_cast<T*> (panel ()->getView (index));
	}
	void down (CCoord x, CCoord y)
	{
		CPoint p (x, y);
		frame ()->platformOnMouseDown (p, CButtonState (kLButton));
	}
	void move (CCoord x, CCoord y)
	{
		CPoint p (x, y);
		frame ()->platformOnMouseMoved (p, CButtonState (kLButton));
	}
	void up (CCoord x, CCoord y)
	{
		CPoint p (x, y);
		frame ()->platformOnMouseUp (p, CButtonState (kLButton));
	}
	void key (uint8_t virt, int32 character = 0)
	{
		VstKeyCode k;
		k.virt = virt;
		k.character = character;
		frame ()->platformOnKeyDown (k);
	}

	// The component handler's calls for one parameter must be one gesture:
	// a begin, at least one perform, an end; returns the performed values.
	std::vector<double> oneGesture (Steinberg::Vst::ParamID id) const
	{
		std::vector<double> performed;
		const auto calls = handler.calls ();
		EXPECT_GE (calls.size (), 3u);
		if (calls.size () < 3)
			return performed;
		EXPECT_EQ (calls.front ().kind, Call::Kind::BeginEdit);
		EXPECT_EQ (calls.back ().kind, Call::Kind::EndEdit);
		for (const auto& c : calls)
		{
			EXPECT_EQ (c.id, id);
			if (c.kind == Call::Kind::PerformEdit)
				performed.push_back (c.value);
		}
		EXPECT_EQ (performed.size () + 2, calls.size ());
		return performed;
	}

	// The panel's children in description order (the unknown class is left
	// out).
	static constexpr int32 kKnob = 0, kSwitch = 2, kMenu = 3, kMeter = 4, kEdit = 7, kSubGroup = 10;

	zelvar::host::ComponentHandler handler;
	TestEditController* controller {nullptr};
	VST3Editor* editor {nullptr};
};

TEST_F (EditorFixture, SizeComesFromTheTemplateAtTheScaleAndKeepsItsProportions)
{
	// The host's scale decides (a desktop's could be anything here).
	ASSERT_EQ (editor->setContentScaleFactor (1.f), Steinberg::kResultTrue);
	Steinberg::ViewRect r;
	ASSERT_EQ (editor->getSize (&r), Steinberg::kResultTrue);
	EXPECT_EQ (r.getWidth (), 240);
	EXPECT_EQ (r.getHeight (), 140);
	EXPECT_EQ (editor->canResize (), Steinberg::kResultTrue);

	// The side the host moved more decides; 0.75x..3x bound both.
	struct Case
	{
		int32_t width, height, wantWidth, wantHeight;
	} cases[] = {
	    {480, 150, 480, 280}, {300, 141, 300, 175}, {250, 210, 360, 210}, {500, 500, 720, 420},
	    {100, 100, 180, 105}, {5000, 140, 720, 420}, {-50, 0, 180, 105},  {240, 140, 240, 140},
	};
	for (const auto& c : cases)
	{
		Steinberg::ViewRect asked (10, 20, 10 + c.width, 20 + c.height);
		EXPECT_EQ (editor->checkSizeConstraint (&asked), Steinberg::kResultTrue);
		EXPECT_EQ (asked.left, 10);
		EXPECT_EQ (asked.top, 20);
		EXPECT_EQ (asked.getWidth (), c.wantWidth) << c.width << " x " << c.height;
		EXPECT_EQ (asked.getHeight (), c.wantHeight) << c.width << " x " << c.height;
	}

	// The host's scale, clamped to 1..3; nonsense is refused.
	struct Scale
	{
		float factor;
		int32_t width, height;
	} scales[] = {{2.f, 480, 280}, {1.5f, 360, 210}, {1.25f, 300, 175}, {0.5f, 240, 140}, {7.f, 720, 420}};
	for (const auto& c : scales)
	{
		EXPECT_EQ (editor->setContentScaleFactor (c.factor), Steinberg::kResultTrue);
		ASSERT_EQ (editor->getSize (&r), Steinberg::kResultTrue);
		EXPECT_EQ (r.getWidth (), c.width) << c.factor;
		EXPECT_EQ (r.getHeight (), c.height) << c.factor;
	}
	EXPECT_EQ (editor->setContentScaleFactor (std::numeric_limits<float>::quiet_NaN ()), Steinberg::kInvalidArgument);
	EXPECT_EQ (editor->setContentScaleFactor (-1.f), Steinberg::kInvalidArgument);
	EXPECT_EQ (editor->getZoom (), 3.0);

	Steinberg::IPlugViewContentScaleSupport* scaling = nullptr;
	ASSERT_EQ (editor->queryInterface (Steinberg::IPlugViewContentScaleSupport::iid, reinterpret_cast<void**> (&scaling)),
	           Steinberg::kResultOk);
	ASSERT_NE (scaling, nullptr);
	scaling->release ();

	EXPECT_EQ (editor->isPlatformTypeSupported ("X11EmbedWindowID"), Steinberg::kResultTrue);
	EXPECT_EQ (editor->isPlatformTypeSupported ("HWND"), Steinberg::kResultFalse);
	int dummyWindow = 0;
	EXPECT_EQ (editor->attached (&dummyWindow, "HWND"), Steinberg::kResultFalse);
	EXPECT_FALSE (editor->isOpen ());
}

TEST_F (EditorFixture, ZoomedPanelDrawsAndTakesClicksInDevicePixels)
{
	ASSERT_EQ (editor->setContentScaleFactor (2.f), Steinberg::kResultTrue);
	open ();
	EXPECT_EQ (frame ()->getZoom (), 2.0);
	EXPECT_EQ (frame ()->getViewSize (), CRect (0, 0, 240, 140));
	CRect device;
	platform ()->getSize (device);
	EXPECT_EQ (device, CRect (0, 0, 480, 280));

	// The picture is the device size, the knob (10..30 on the panel) at
	// 20..60.
	auto image = renderFrame (frame ());
	ASSERT_EQ (image.getWidth (), 480);
	ASSERT_EQ (image.getHeight (), 280);
	const int32 startFrame = static_cast<int32> (controller->getParamNormalized (kGainId) * (kKnobFrames - 1));
	EXPECT_EQ (image.getColor (22, 22), GuiTest::frameColor (startFrame));
	EXPECT_EQ (image.getColor (58, 58), GuiTest::frameColor (startFrame));
	EXPECT_EQ (image.getColor (130, 30), kSwitchOffColor); // the switch, 60..72 on the panel

	// Invalid areas go to the window in device pixels, a pixel wider.
	platform ()->paint (nullptr, false);
	frame ()->invalidRect (CRect (10, 10, 30, 30));
	EXPECT_EQ (platform ()->getInvalidRect (), CRect (19, 19, 61, 61));

	// A host asks about the knob's device position; a drag there moves it.
	Steinberg::Vst::ParamID id = 12345;
	EXPECT_EQ (editor->findParameter (40, 40, id), Steinberg::kResultTrue);
	EXPECT_EQ (id, kGainId);
	EXPECT_EQ (editor->findParameter (25, 25, id), Steinberg::kResultTrue); // 12.5 on the panel
	EXPECT_EQ (editor->findParameter (10, 10, id), Steinberg::kResultFalse);
	controller->setKnobMode (Steinberg::Vst::kLinearMode);
	const double before = controller->getParamNormalized (kGainId);
	down (40, 40);
	move (40, 20); // 10 panel pixels up
	up (40, 20);
	EXPECT_NEAR (controller->getParamNormalized (kGainId), before + 0.05, 1e-6);
}

CRect toRect (const Steinberg::ViewRect& r)
{
	return CRect (r.left, r.top, r.right, r.bottom);
}

// An editor that remembers the user's factor, as the plug-in's does with
// the project.
class StoringEditor : public VST3Editor
{
public:
	using VST3Editor::VST3Editor;
	double getStoredUserScale () const override { return stored; }
	void storeUserScale (double userScale) override
	{
		stored = userScale;
		++stores;
	}
	double stored {1.0};
	int stores {0};
};

TEST_F (EditorFixture, HostResizeZoomsThePanelAndRemembersTheUsersFactor)
{
	auto storing = new StoringEditor (controller, "Panel", kPanelResource);
	storing->setContentScaleFactor (1.5f);
	ASSERT_TRUE (storing->open (nullptr, PlatformType::kNull));
	Steinberg::ViewRect r;
	storing->getSize (&r);
	EXPECT_EQ (toRect (r), CRect (0, 0, 360, 210));
	// The host confirming the size stores nothing.
	EXPECT_EQ (storing->onSize (&r), Steinberg::kResultTrue);
	EXPECT_EQ (storing->stores, 0);

	// The user drags the window to 1.3x of the panel.
	Steinberg::ViewRect dragged (0, 0, 312, 200);
	storing->checkSizeConstraint (&dragged);
	EXPECT_EQ (toRect (dragged), CRect (0, 0, 312, 182));
	EXPECT_EQ (storing->onSize (&dragged), Steinberg::kResultTrue);
	EXPECT_NEAR (storing->getFrame ()->getZoom (), 1.3, 1e-9);
	EXPECT_EQ (storing->stores, 1);
	EXPECT_NEAR (storing->stored, 1.3 / 1.5, 1e-9);
	CRect device;
	storing->getFrame ()->getPlatformFrame ()->getSize (device);
	EXPECT_EQ (device, CRect (0, 0, 312, 182));

	// Another screen scale keeps the user's factor without storing it.
	storing->setContentScaleFactor (3.f);
	EXPECT_NEAR (storing->getZoom (), 2.6, 1e-9);
	storing->getSize (&r);
	EXPECT_EQ (toRect (r), CRect (0, 0, 624, 364));
	EXPECT_EQ (storing->stores, 1);

	// Reopened, the panel comes back at the stored factor.
	storing->close ();
	storing->stored = 2.0;
	storing->setContentScaleFactor (1.f);
	storing->getSize (&r);
	EXPECT_EQ (toRect (r), CRect (0, 0, 480, 280));
	ASSERT_TRUE (storing->open (nullptr, PlatformType::kNull));
	EXPECT_EQ (storing->getFrame ()->getZoom (), 2.0);
	// A stored factor of nonsense counts as none.
	storing->close ();
	storing->stored = std::numeric_limits<double>::quiet_NaN ();
	storing->getSize (&r);
	EXPECT_EQ (toRect (r), CRect (0, 0, 240, 140));
	storing->release ();
}

TEST_F (EditorFixture, InitialValuesComeFromTheParameters)
{
	controller->setParamNormalized (kGainId, 0.25);
	controller->setParamNormalized (kModeId, 1.0);
	controller->setParamNormalized (kSwitchId, 1.0);
	open ();
	EXPECT_EQ (controller->opened, 1);

	auto knob = child<CAnimKnob> (kKnob);
	ASSERT_NE (knob, nullptr);
	EXPECT_FLOAT_EQ (knob->getValueNormalized (), 0.25f);
	EXPECT_EQ (knob->getFrameIndex (), 19);
	EXPECT_FLOAT_EQ (knob->getDefaultValue (), 40.f / 60.f);

	auto menu = child<COptionMenu> (kMenu);
	ASSERT_NE (menu, nullptr);
	ASSERT_EQ (menu->getNbEntries (), 3);
	EXPECT_EQ (menu->getEntry (0), "Clean");
	EXPECT_EQ (menu->getEntry (1), "Crunch");
	EXPECT_EQ (menu->getEntry (2), "Lead");
	EXPECT_EQ (menu->getCurrentIndex (), 2);

	auto button = child<COnOffButton> (kSwitch);
	ASSERT_NE (button, nullptr);
	EXPECT_TRUE (button->isOn ());
	// The same parameter on a second control, below a container of its own.
	auto inner = dynamic_cast<COnOffButton*> (child<CViewContainer> (kSubGroup)->getView (0));
	ASSERT_NE (inner, nullptr);
	EXPECT_TRUE (inner->isOn ());

	// A text edit shows the controller's text for the value.
	auto edit = child<CTextEdit> (kEdit);
	ASSERT_NE (edit, nullptr);
	EXPECT_EQ (edit->getText ().substr (0, 3), "-45");

	EXPECT_EQ (controller->customViewRequests, std::vector<std::string> {"Special"});
	EXPECT_EQ (controller->subControllerRequests, std::vector<std::string> {"Sub"});
	// Nothing reached the host while the panel was built.
	EXPECT_TRUE (handler.calls ().empty ());
}

TEST_F (EditorFixture, KnobDragSendsOneGestureToTheHost)
{
	controller->setKnobMode (Steinberg::Vst::kLinearMode);
	controller->setParamNormalized (kGainId, 0.5);
	open ();
	auto knob = child<CAnimKnob> (kKnob);

	// Straight up: 50 of the 200 pixels that sweep the whole range.
	down (20, 20);
	for (int i = 1; i <= 10; ++i)
		move (20, 20 - 5 * i);
	up (20, -30);

	const auto performed = oneGesture (kGainId);
	ASSERT_FALSE (performed.empty ());
	EXPECT_NEAR (performed.back (), 0.75, 1e-6);
	for (size_t i = 1; i < performed.size (); ++i)
		EXPECT_GE (performed[i], performed[i - 1]);
	EXPECT_NEAR (controller->getParamNormalized (kGainId), 0.75, 1e-6);
	EXPECT_NEAR (knob->getValueNormalized (), 0.75f, 1e-6);
	// Other controls of the parameter follow while it moves.
	EXPECT_EQ (child<CTextEdit> (kEdit)->getText ().substr (0, 3), "-15");
}

TEST_F (EditorFixture, SwitchClickTogglesTheParameterAndTheOtherControlFollows)
{
	open ();
	down (66, 16);
	up (66, 16);
	const auto performed = oneGesture (kSwitchId);
	EXPECT_EQ (performed, std::vector<double> {1.0});
	auto inner = dynamic_cast<COnOffButton*> (child<CViewContainer> (kSubGroup)->getView (0));
	EXPECT_TRUE (inner->isOn ());
}

TEST_F (EditorFixture, HostChangesMoveTheControls)
{
	open ();
	auto knob = child<CAnimKnob> (kKnob);
	auto menu = child<COptionMenu> (kMenu);

	controller->setParamNormalized (kGainId, 0.25);
	EXPECT_FLOAT_EQ (knob->getValueNormalized (), 0.25f);
	EXPECT_FALSE (platform ()->getInvalidRect ().isEmpty ());
	controller->setParamNormalized (kModeId, 0.5);
	EXPECT_EQ (menu->getCurrentIndex (), 1);

	// From another thread the change waits for the editor's timer.
	std::thread other ([this] () { controller->setParamNormalized (kGainId, 0.75); });
	other.join ();
	EXPECT_FLOAT_EQ (knob->getValueNormalized (), 0.25f);
	platform ()->fireTimer ();
	EXPECT_FLOAT_EQ (knob->getValueNormalized (), 0.75f);

	// The host moving a parameter is not an edit.
	EXPECT_TRUE (handler.calls ().empty ());
}

TEST_F (EditorFixture, OptionMenuChoiceSetsTheStringListParameter)
{
	open ();
	auto menu = child<COptionMenu> (kMenu);
	down (100, 20);
	up (100, 20);
	ASSERT_TRUE (menu->isPopupOpen ());
	// The list opens below the menu, one row per item.
	const CCoord row = menu->getRowHeight ();
	const CCoord top = menu->getViewSize ().bottom;
	down (90, top + 2 * row + row / 2);
	up (90, top + 2 * row + row / 2);
	EXPECT_FALSE (menu->isPopupOpen ());
	EXPECT_EQ (oneGesture (kModeId), std::vector<double> {1.0});
	EXPECT_EQ (menu->getCurrentIndex (), 2);
	EXPECT_DOUBLE_EQ (controller->getParamNormalized (kModeId), 1.0);
}

TEST_F (EditorFixture, TypedTextGoesThroughTheControllersParser)
{
	open ();
	auto edit = child<CTextEdit> (kEdit);
	const auto typeIntoEdit = [&] (const std::string& text) {
		down (110, 88);
		up (110, 88);
		ASSERT_TRUE (edit->isEditingText ());
		for (int i = 0; i < 20; ++i)
			key (VKEY_BACK);
		for (char c : text)
			key (VKEY_NONE, c);
		key (VKEY_RETURN);
	};

	typeIntoEdit ("-6");
	EXPECT_EQ (oneGesture (kGainId), std::vector<double> {0.9});
	EXPECT_NEAR (child<CAnimKnob> (kKnob)->getValueNormalized (), 0.9f, 1e-6);
	// After the gesture the edit shows the controller's text again.
	EXPECT_EQ (edit->getText ().substr (0, 4), "-6.0");

	handler.clear ();
	typeIntoEdit ("loud");
	for (const auto& c : handler.calls ())
		EXPECT_NE (c.kind, Call::Kind::PerformEdit);
	EXPECT_NEAR (controller->getParamNormalized (kGainId), 0.9, 1e-9);
	EXPECT_EQ (edit->getText ().substr (0, 4), "-6.0");
}

TEST_F (EditorFixture, PrivateParametersStayBetweenPanelAndController)
{
	controller->privateParameter = kSwitchId;
	open ();
	down (66, 16);
	up (66, 16);
	EXPECT_TRUE (handler.calls ().empty ());
	EXPECT_DOUBLE_EQ (controller->getParamNormalized (kSwitchId), 1.0);
}

TEST_F (EditorFixture, TimerRunsAtTheIdleRateAndRebuildsOnRequest)
{
	TestRunLoop hostFrame;
	editor->setFrame (&hostFrame);
	open ();
	EXPECT_EQ (platform ()->getTimerInterval (), static_cast<uint32> (VSTGUIEditor::kDefaultIdleRate));
	editor->setIdleRate (50);
	EXPECT_EQ (platform ()->getTimerInterval (), 50u);

	EXPECT_FALSE (editor->exchangeView ("No Such Template"));
	ASSERT_TRUE (editor->exchangeView ("Second"));
	EXPECT_TRUE (editor->isRebuildPending ());
	platform ()->fireTimer ();
	EXPECT_FALSE (editor->isRebuildPending ());
	EXPECT_EQ (controller->customViewRequests, (std::vector<std::string> {"Special", "Special"}));
	EXPECT_EQ (frame ()->getViewSize (), CRect (0, 0, 100, 50));
	Steinberg::ViewRect r;
	editor->getSize (&r);
	EXPECT_EQ (r.getWidth (), 100);
	// The host was asked to fit its window.
	EXPECT_EQ (hostFrame.resizeRequests, 1);
	// The old panel's bindings are gone with it.
	EXPECT_EQ (editor->getBinding (kGainId), nullptr);

	// A host that refuses keeps the panel at its size.
	hostFrame.resizeAnswer = Steinberg::kResultFalse;
	ASSERT_TRUE (editor->exchangeView ("Panel"));
	platform ()->fireTimer ();
	EXPECT_EQ (hostFrame.resizeRequests, 2);
	EXPECT_EQ (frame ()->getViewSize (), CRect (0, 0, 100, 50));
	EXPECT_NE (editor->getBinding (kGainId), nullptr);
	editor->close ();
	editor->setFrame (nullptr);
}

TEST_F (EditorFixture, FindParameterAnswersTheControlUnderThePoint)
{
	open ();
	Steinberg::Vst::ParamID id = 12345;
	EXPECT_EQ (editor->findParameter (20, 20, id), Steinberg::kResultTrue);
	EXPECT_EQ (id, kGainId);
	EXPECT_EQ (editor->findParameter (5, 5, id), Steinberg::kResultFalse);
}

TEST_F (EditorFixture, CloseEndsAnOpenGestureAndLetsGoOfTheControls)
{
	controller->setKnobMode (Steinberg::Vst::kLinearMode);
	open ();
	SharedPointer<CAnimKnob> knob (child<CAnimKnob> (kKnob));
	down (20, 20);
	move (20, 10);
	ASSERT_NE (editor->getBinding (kGainId), nullptr);
	editor->close ();
	EXPECT_EQ (controller->closed, 1);
	EXPECT_FALSE (editor->isOpen ());
	EXPECT_EQ (editor->getBinding (kGainId), nullptr);
	const auto calls = handler.calls ();
	ASSERT_FALSE (calls.empty ());
	EXPECT_EQ (calls.back ().kind, Call::Kind::EndEdit);
	// Only this test still holds the knob.
	EXPECT_EQ (knob->getNbReference (), 1);
	// The host changing the parameter no longer reaches it.
	const float before = knob->getValueNormalized ();
	controller->setParamNormalized (kGainId, before > 0.5f ? 0.1 : 0.9);
	EXPECT_EQ (knob->getValueNormalized (), before);
	editor->close (); // twice is harmless
}

TEST (VST3EditorWithoutDescription, ReportsWhyAndOpensNothing)
{
	PanelTest::registerPanelResources ();
	auto controller = new TestEditController ();
	controller->initialize (nullptr);
	auto editor = new VST3Editor (controller, "Panel", "no-such-panel.uidesc");
	Steinberg::ViewRect r;
	editor->getSize (&r);
	EXPECT_EQ (r.getWidth (), 0);
	EXPECT_FALSE (editor->getWarnings ().empty ());
	EXPECT_FALSE (editor->open (nullptr, PlatformType::kNull));
	EXPECT_EQ (editor->getFrame (), nullptr);
	EXPECT_EQ (controller->opened, 0);
	editor->release ();

	// A description without the template asked for.
	editor = new VST3Editor (controller, "Missing", kPanelResource);
	EXPECT_FALSE (editor->open (nullptr, PlatformType::kNull));
	editor->release ();
	controller->terminate ();
	controller->release ();
}

} // namespace
