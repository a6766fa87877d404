#include "CPadControllerKV.h"
#include "CXYPadKV.h"
#include "GuiTestSupport.h"

#include <base/source/updatehandler.h>
#include <public.sdk/source/vst/vstparameters.h>

#include <gtest/gtest.h>

using namespace VSTGUI;
using namespace GuiTest;

namespace {

// A 100 x 100 pad at (50, 50) with a handle diameter of 10, so that pad
// coordinates are (pixel - 50 - 5) / 90.
struct PadFixture
{
	explicit PadFixture (bool trackPad) : frame (300, 300)
	{
		pad = new CXYPadKV (CRect (50, 50, 150, 150));
		pad->setRoundRectRadius (10);
		pad->setTrackPadMode (trackPad);
		pad->setListener (&listener);
		frame->addView (pad);
	}
	static CCoord px (float coordinate) { return 55 + static_cast<double> (coordinate) * 90; }
	void xy (float& x, float& y) const { CXYPad::calculateXY (pad->getValue (), x, y); }

	TestFrame frame;
	RecordingListener listener;
	CXYPadKV* pad;
};

} // namespace

TEST (XYPadKV, ValuePackingRoundTrips)
{
	struct Case
	{
		float x, y;
	};
	for (const Case& c : {Case {0.f, 0.f}, Case {1.f, 1.f}, Case {0.5f, 0.25f}, Case {0.123f, 0.987f}, Case {1.f, 0.f},
	                      Case {0.f, 1.f}, Case {0.3f, 0.7f}})
	{
		float v = CXYPad::calculateValue (c.x, c.y);
		float x, y;
		CXYPad::calculateXY (v, x, y);
		EXPECT_NEAR (x, c.x, 1e-6) << c.x << "," << c.y;
		EXPECT_NEAR (y, c.y, 1e-6) << c.x << "," << c.y;
	}
	EXPECT_NEAR (CXYPad::calculateValue (0.5f, 0.5f), 0.50005f, 1e-7);
}

TEST (XYPadKV, JoystickDraggedToTheTopEdgeSendsYOne)
{
	PadFixture f (false);
	f.frame.drag (CPoint (100, 100), CPoint (PadFixture::px (0.25f), 20)); // past the top
	ASSERT_TRUE (f.listener.isOneGesture ());
	float x, y;
	CXYPad::calculateXY (f.listener.changes ().back (), x, y);
	EXPECT_NEAR (x, 0.25f, 1e-6);
	EXPECT_EQ (y, 1.f); // the parameter's y grows upward
	// The pad itself keeps y downward: the handle is at the top.
	f.xy (x, y);
	EXPECT_EQ (y, 0.f);
	EXPECT_FALSE (f.pad->dragging);
}

TEST (XYPadKV, HostValueWithYOneShowsTheHandleAtTheTop)
{
	PadFixture f (false);
	f.pad->setFontColor (kRedCColor);
	f.pad->setBackColor (kBlackCColor);
	f.pad->setValue (CXYPad::calculateValue (0.5f, 1.f));
	float x, y;
	f.xy (x, y);
	EXPECT_NEAR (x, 0.5f, 1e-6);
	EXPECT_EQ (y, 0.f);
	auto image = f.frame.render ();
	EXPECT_EQ (image.getColor (100, 55), kRedCColor);  // handle centre at the top
	EXPECT_NE (image.getColor (100, 145), kRedCColor); // not at the bottom
	// Out-of-range host values are limited.
	f.pad->setValue (2.f);
	f.xy (x, y);
	EXPECT_LE (x, 1.f);
	EXPECT_GE (y, 0.f);
}

TEST (XYPadKV, TrackPadKeepsTheLastPointInsideTheDiamond)
{
	PadFixture f (true);
	// From the centre toward the top-left corner: (0.3, 0.3) is inside the
	// diamond, (0.2, 0.2) and beyond are outside.
	f.frame.down (PadFixture::px (0.5f), PadFixture::px (0.5f));
	for (float c : {0.4f, 0.3f, 0.2f, 0.1f, 0.f})
		f.frame.move (PadFixture::px (c), PadFixture::px (c));
	f.frame.move (10, 10); // beyond the view
	f.frame.up (10, 10);

	float x, y;
	f.xy (x, y);
	EXPECT_NEAR (x, 0.3f, 1e-3);
	EXPECT_NEAR (y, 0.3f, 1e-3);
	EXPECT_NEAR (f.pad->lastX, 0.3f, 1e-3);
	EXPECT_NEAR (f.pad->lastY, 0.3f, 1e-3);
	CXYPad::calculateXY (f.listener.changes ().back (), x, y);
	EXPECT_NEAR (x, 0.3f, 1e-3);
	EXPECT_NEAR (y, 0.7f, 1e-3); // flipped for the parameter
	EXPECT_TRUE (f.listener.isOneGesture ());

	// A host value outside the diamond is ignored.
	float before = f.pad->getValue ();
	f.pad->setValue (CXYPad::calculateValue (0.05f, 0.95f)); // pad y 0.05: top-left corner
	EXPECT_EQ (f.pad->getValue (), before);
	f.pad->setValue (CXYPad::calculateValue (0.5f, 0.5f));
	f.xy (x, y);
	EXPECT_NEAR (x, 0.5f, 1e-6);
	EXPECT_NEAR (y, 0.5f, 1e-6);
	EXPECT_TRUE (f.frame.render ().isValid ());
}

TEST (XYPadKV, OnlyAPlainLeftButtonDrags)
{
	PadFixture f (false);
	for (int32 buttons : {int32 (kRButton), int32 (kLButton | kShift), int32 (kLButton | kControl), int32 (kLButton | kRButton)})
	{
		EXPECT_EQ (f.frame.down (100, 100, buttons), kMouseEventNotHandled) << buttons;
		f.frame.up (100, 100, buttons);
	}
	EXPECT_TRUE (f.listener.events.empty ());
	EXPECT_FALSE (f.pad->isEditing ());
}

TEST (XYPadKV, StopTrackingOnExitEndsTheGesture)
{
	PadFixture f (false);
	f.pad->setStopTrackingOnMouseExit (true);
	f.frame.down (100, 100);
	f.frame.move (400, 100);
	EXPECT_FALSE (f.pad->isEditing ());
	f.frame.move (100, 120); // no longer tracked
	f.frame.up (100, 120);
	ASSERT_FALSE (f.listener.events.empty ());
	EXPECT_EQ (f.listener.events.back ().kind, Event::kEnd);
}

namespace {

// Records what the pad controller performs on the host side.
class RecordingEditController : public Steinberg::Vst::EditController
{
public:
	RecordingEditController ()
	{
		parameters.addParameter (STR16 ("Joystick X"), nullptr, 0, 0.5, 0, 32773);
		parameters.addParameter (STR16 ("Joystick Y"), nullptr, 0, 0.5, 0, 32774);
	}
	Steinberg::tresult PLUGIN_API beginEdit (Steinberg::Vst::ParamID id) override
	{
		log.push_back ("begin " + std::to_string (id));
		return Steinberg::kResultOk;
	}
	Steinberg::tresult PLUGIN_API performEdit (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue v) override
	{
		performed[id] = v;
		return Steinberg::kResultOk;
	}
	Steinberg::tresult PLUGIN_API endEdit (Steinberg::Vst::ParamID id) override
	{
		log.push_back ("end " + std::to_string (id));
		return Steinberg::kResultOk;
	}
	std::vector<std::string> log;
	std::map<Steinberg::Vst::ParamID, double> performed;
};

} // namespace

TEST (PadControllerKV, JoinsTwoParametersToTheJoystick)
{
	// Parameter changes reach dependents through the SDK's update handler.
	static Steinberg::UpdateHandler* updates = new Steinberg::UpdateHandler ();
	(void)updates;

	auto controller = new RecordingEditController ();
	auto xParam = controller->getParameterObject (32773);
	auto yParam = controller->getParameterObject (32774);
	PadFixture f (false);
	auto padController = new CPadControllerKV (nullptr, controller, xParam, yParam);
	padController->verifyView (f.pad, {}, nullptr);
	ASSERT_EQ (padController->getPad (), f.pad);
	EXPECT_EQ (f.pad->getListener (), padController);

	// The pad starts where the parameters are.
	float x, y;
	f.xy (x, y);
	EXPECT_NEAR (x, 0.5f, 1e-6);
	EXPECT_NEAR (y, 0.5f, 1e-6);

	// A drag to the top right performs x = 1 and y = 1 inside one gesture
	// on each parameter.
	f.frame.drag (CPoint (100, 100), CPoint (200, 20));
	EXPECT_EQ (controller->log, (std::vector<std::string> {"begin 32773", "begin 32774", "end 32773", "end 32774"}));
	EXPECT_NEAR (controller->performed[32773], 1., 1e-6);
	EXPECT_NEAR (controller->performed[32774], 1., 1e-6);
	EXPECT_NEAR (yParam->getNormalized (), 1., 1e-6);

	// A host change of a parameter moves the handle.
	xParam->setNormalized (0.f);
	yParam->setNormalized (0.f);
	f.xy (x, y);
	EXPECT_EQ (x, 0.f);
	EXPECT_EQ (y, 1.f); // parameter y 0 is the bottom of the pad

	padController->release ();
	EXPECT_EQ (f.pad->getListener (), nullptr);
	controller->release ();
}
