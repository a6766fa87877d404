/*
 * An edit controller for the panel tests that defines five parameters and acts as its own
 * VST3EditorDelegate. It records each custom-view and sub-controller name the editor asks for and
 * counts opens and closes, so tests can check what the editor requested.
 */
#pragma once
// A small edit controller for the editor tests: the parameters the test
// panel binds (a range parameter, a string list, a switch, a meter level
// and a slider), acting as its own editor delegate.

#include "vstgui/lib/controls/CTextLabel.h"
#include "vstgui/plugin-bindings/VST3Editor.h"

#include <public.sdk/source/vst/vsteditcontroller.h>
#include <public.sdk/source/vst/vstparameters.h>

#include <string>
#include <vector>

namespace PanelTest {

enum ParameterId : Steinberg::Vst::ParamID
{
	kGainId = 0,
	kModeId = 1,
	kSwitchId = 2,
	kLevelId = 3,
	kSlopeId = 4
};

class TestEditController : public Steinberg::Vst::EditControllerEx1, public VSTGUI::VST3EditorDelegate
{
public:
	Steinberg::tresult PLUGIN_API initialize (Steinberg::FUnknown* context) override
	{
		using namespace Steinberg::Vst;
		const auto result = EditControllerEx1::initialize (context);
		// The range is -60 to 0 dB with a default of -20. So the default is 40/60 normalized, and
		// 0.25 normalized reads as -60 + 0.25 × 60 = -45 dB.
		parameters.addParameter (new RangeParameter (u"Gain", kGainId, u"dB", -60., 0., -20.));
		auto mode = new StringListParameter (u"Mode", kModeId);
		mode->appendString (u"Clean");
		mode->appendString (u"Crunch");
		mode->appendString (u"Lead");
		parameters.addParameter (mode);
		// A step count of 1 makes Switch an on/off parameter. Level has no steps and is read-only.
		parameters.addParameter (u"Switch", nullptr, 1, 0., ParameterInfo::kCanAutomate, kSwitchId);
		parameters.addParameter (u"Level", nullptr, 0, 0., ParameterInfo::kIsReadOnly, kLevelId);
		parameters.addParameter (u"Slope", nullptr, 0, 0., ParameterInfo::kCanAutomate, kSlopeId);
		return result;
	}

	VSTGUI::CView* createCustomView (const std::string& name, const VSTGUI::UIAttributeMap&,
	                                 const VSTGUI::UIDescription*, VSTGUI::VST3Editor*) override
	{
		customViewRequests.push_back (name);
		return name == "Special" ? new VSTGUI::CTextLabel (VSTGUI::CRect ()) : nullptr;
	}
	VSTGUI::IController* createSubController (const std::string& name, const VSTGUI::UIDescription*,
	                                          VSTGUI::VST3Editor*) override
	{
		subControllerRequests.push_back (name);
		return nullptr;
	}
	bool isPrivateParameter (Steinberg::Vst::ParamID id) override { return id == privateParameter; }
	void didOpen (VSTGUI::VST3Editor*) override { ++opened; }
	void willClose (VSTGUI::VST3Editor*) override { ++closed; }

	// Names are kept in request order with repeats, so rebuilding a panel adds a second entry for
	// the same view.
	std::vector<std::string> customViewRequests;
	std::vector<std::string> subControllerRequests;
	// 0xFFFFFFFF matches none of the five ids, so no parameter is private until a test sets this
	// field.
	Steinberg::Vst::ParamID privateParameter {0xFFFFFFFF};
	int opened {0};
	int closed {0};
};

} // namespace PanelTest
