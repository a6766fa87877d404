// The editor as the host adapter makes it: which view a request gets, the
// framework's custom views and sub-controllers by name, the panel's timer
// and knob mode, and the effect-drawn editor.
#include "EditorEffect.h"

#include "editor/CKickButtonKV.h"
#include "editor/CPadControllerKV.h"
#include "editor/CTextLabelKV.h"
#include "editor/CVexaCustomView.h"
#include "editor/CVuMeterKV.h"
#include "editor/CXYPadKV.h"
#include "editor/FrameworkViews.h"
#include "editor/VST3EditorKV.h"
#include "host/Module.h"
#include "host/PluginInstance.h"
#include "plugin/Processor.h"
#include "vstgui/lib/CFrame.h"
#include "vstgui/uidescription/UIDescription.h"

#include "pluginterfaces/base/ipluginbase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

extern "C" Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory();

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace VSTGUI;
using namespace zelvar::host;

namespace {

class EditorCreation : public ::testing::Test
{
protected:
    // config is static and shared by every test, so it is reset here; otherwise hasEditor,
    // useCustomEditor or openCustomEditor set by one test would carry into the next.
    void SetUp() override { EditorEffect::config = EditorEffectConfig(); }

    // A failed ASSERT here returns only from create(), not from the test that called it, so the
    // test body runs on with null members.
    void create()
    {
        module = std::make_unique<Module>(&GetPluginFactory);
        ASSERT_TRUE(module->ok()) << module->error();
        instance = std::make_unique<PluginInstance>(*module);
        ASSERT_TRUE(instance->ok()) << instance->error();
        // EditorEffect::instance is read only after the PluginInstance exists, which is when the
        // effect under test has been created.
        effect = EditorEffect::instance;
        processor = dynamic_cast<Sock2VST3::Processor*>(instance->controller());
        ASSERT_NE(processor, nullptr);
    }

    // The instance goes before the module it came from. The first test calls this directly and
    // gtest calls it again afterwards; resetting empty pointers is harmless.
    void TearDown() override
    {
        instance.reset();
        module.reset();
    }

    // A description with the attributes the custom views read.
    static std::unique_ptr<UIDescription> description()
    {
        // Defines the colour Brown and the tags Gain = 0 and OutL = 6, which the custom views
        // below look up by name.
        static const char xml[] = R"(<vstgui-ui-description version="1">
  <colors><color name="Brown" rgba="#8E601Cff"/></colors>
  <control-tags>
    <control-tag name="Gain" tag="0"/><control-tag name="OutL" tag="6"/>
  </control-tags>
</vstgui-ui-description>)";
        auto d = std::make_unique<UIDescription>();
        // sizeof xml - 1 leaves the terminating NUL out of the parsed length; EXPECT rather than
        // ASSERT because an ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(d->parse(xml, sizeof xml - 1));
        return d;
    }

    std::unique_ptr<Module> module;
    std::unique_ptr<PluginInstance> instance;
    EditorEffect* effect = nullptr;
    Sock2VST3::Processor* processor = nullptr;
};

// A complete set of meter attributes: 20 LEDs, tied to OutL, tag 6.
UIAttributeMap meterAttributes()
{
    return {{"origin", "10, 20"}, {"size", "17, 85"}, {"bitmap", "vuledon"}, {"off-bitmap", "vuledoff"},
            {"num-led", "20"}, {"control-tag", "OutL"}};
}

} // namespace

TEST_F(EditorCreation, OnlyAnEditorNamedEditorOfAnEffectWithOne)
{
    create();
    // The name is matched case-sensitively: "Editor" and null give no view, while "editor" gives
    // one, which owned() adopts without adding a reference.
    EXPECT_EQ(processor->createView("Editor"), nullptr);
    EXPECT_EQ(processor->createView(nullptr), nullptr);
    IPtr<IPlugView> view = Steinberg::owned(processor->createView("editor"));
    ASSERT_TRUE(view);
    auto* editor = dynamic_cast<Sock2VST3::VST3EditorKV*>(view.get());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->knobMode, 2);
    EXPECT_EQ(editor->getPlugIn(), effect);
    EXPECT_EQ(editor->getIdleRate(), 50);
    ViewRect size{};
    ASSERT_EQ(view->getSize(&size), kResultOk);
    EXPECT_EQ(size.getWidth(), 855);
    EXPECT_EQ(size.getHeight(), 325);
    EXPECT_EQ(view->canResize(), kResultTrue);
    EXPECT_EQ(effect->count(kQueryCustomEditor), 1);

    TearDown();
    // With the effect reporting no editor, the same request that just succeeded yields null.
    EditorEffect::config.hasEditor = false;
    create();
    EXPECT_EQ(processor->createView("editor"), nullptr);
}

TEST_F(EditorCreation, ThePanelOpensPingsTheEffectAndRebuilds)
{
    create();
    IPtr<IPlugView> view = Steinberg::owned(processor->createView("editor"));
    auto* editor = dynamic_cast<Sock2VST3::VST3EditorKV*>(view.get());
    ASSERT_NE(editor, nullptr);
    // The kNull platform opens a frame without a native window, so the test runs headless.
    ASSERT_TRUE(editor->open(nullptr, PlatformType::kNull));
    ASSERT_NE(editor->getFrame(), nullptr);
    EXPECT_EQ(editor->getFrame()->getWidth(), 855);
    EXPECT_EQ(editor->getFrame()->getHeight(), 325);
    EXPECT_EQ(effect->count(kEditorOpened), 1);
    // The main container is offered to the effect, which builds nothing.
    int ampControls = 0;
    // Counts how many times the effect was offered the AmpControls container; the count is 1 after
    // opening and 2 after the rebuild.
    for (const auto& m : effect->messages)
        ampControls += m.code == kCreateCustomView && m.viewName == "AmpControls" ? 1 : 0;
    EXPECT_EQ(ampControls, 1);

    // Every tick pings the effect and repaints the whole panel.
    for (int tick = 0; tick < 20; ++tick)
        editor->notify(nullptr, VSTGUIEditor::kMsgTimer);
    EXPECT_EQ(effect->count(kEditorTimer), 20);
    // After the 20 ticks, the invalid area is the whole 855 x 325 frame.
    EXPECT_EQ(editor->getFrame()->getInvalidArea(), CRect(0, 0, 855, 325));

    // A rebuild asks for the custom views again and reports a new opening.
    ASSERT_TRUE(editor->exchangeView("Editor"));
    editor->notify(nullptr, VSTGUIEditor::kMsgTimer);
    EXPECT_EQ(effect->count(kEditorOpened), 2);
    ampControls = 0;
    for (const auto& m : effect->messages)
        ampControls += m.code == kCreateCustomView && m.viewName == "AmpControls" ? 1 : 0;
    EXPECT_EQ(ampControls, 2);

    editor->close();
    EXPECT_EQ(effect->count(kEditorWillClose), 1);
}

TEST_F(EditorCreation, KnobModes)
{
    create();
    IPtr<IPlugView> view = Steinberg::owned(processor->createView("editor"));
    auto* editor = dynamic_cast<Sock2VST3::VST3EditorKV*>(view.get());
    ASSERT_NE(editor, nullptr);
    struct Case
    {
        int32 knobMode;
        int32 hostMode;
        int32 expected;
    };
    // Per these cases, an editor mode of 0, 1 or 2 wins over the host's mode, while 3 follows the
    // host (1 gives 1, 0 gives 0). A host mode of 7 reads as 2, and an editor mode of 5 with host
    // 1 expects 2.
    for (const Case& c : {Case{0, 2, 0}, Case{1, 0, 1}, Case{2, 0, 2}, Case{5, 1, 2}, Case{3, 1, 1}, Case{3, 0, 0},
                          Case{3, 2, 2}, Case{3, 7, 2}})
    {
        editor->knobMode = c.knobMode;
        processor->setKnobMode(c.hostMode);
        EXPECT_EQ(editor->getKnobMode(), c.expected) << c.knobMode << " " << c.hostMode;
    }
    // Puts the host's mode back to 0 after the cases changed it.
    processor->setKnobMode(0);
}

TEST_F(EditorCreation, CustomViewNames)
{
    create();
    IPtr<IPlugView> view = Steinberg::owned(processor->createView("editor"));
    auto* editor = dynamic_cast<Sock2VST3::VST3EditorKV*>(view.get());
    auto d = description();

    // Not one of the button names: the effect's to answer, and it answers null.
    EXPECT_EQ(processor->createCustomView("VexaKickButtonX", {{"origin", "1,2"}, {"size", "3,4"}}, d.get(), editor),
              nullptr);
    ASSERT_FALSE(effect->messages.empty());
    EXPECT_EQ(effect->messages.back().code, kCreateCustomView);
    EXPECT_EQ(effect->messages.back().viewName, "VexaKickButtonX");
    // An empty name with no attributes yields null as well.
    EXPECT_EQ(processor->createCustomView("", {}, d.get(), editor), nullptr);

    struct Button
    {
        const char* name;
        int32 mode;
    };
    // The suffix chooses the send mode: none or U sends on release, D on press, DU on both.
    for (const Button& b : {Button{"VexaKickButton", CKickButtonKV::kSendOnRelease},
                            Button{"VexaKickButtonU", CKickButtonKV::kSendOnRelease},
                            Button{"VexaKickButtonD", CKickButtonKV::kSendOnPress},
                            Button{"VexaKickButtonDU", CKickButtonKV::kSendOnPressAndRelease}})
    {
        SharedPointer<CView> v(processor->createCustomView(
                                   b.name, {{"origin", "20 ,15"}, {"size", "42,42"}, {"control-tag", "Gain"}},
                                   d.get(), editor),
                               false);
        auto* button = dynamic_cast<CKickButtonKV*>(v.get());
        ASSERT_NE(button, nullptr) << b.name;
        EXPECT_EQ(button->getSendMode(), b.mode) << b.name;
        EXPECT_EQ(button->getTag(), 0);
        // Origin "20 ,15" with size "42,42" gives right 20 + 42 = 62 and bottom 15 + 42 = 57, and
        // the spaces around the comma are accepted.
        EXPECT_EQ(button->getViewSize(), CRect(20, 15, 62, 57));
    }

    // Whole-name meters and analog ones by what the name contains.
    const size_t before = effect->messages.size();
    // This name is not a whole-name meter, so it costs exactly one more message to the effect and
    // yields null.
    EXPECT_EQ(processor->createCustomView("InvertedMeterViewX", meterAttributes(), d.get(), editor), nullptr);
    EXPECT_EQ(effect->messages.size(), before + 1);
    SharedPointer<CView> analog(
        processor->createCustomView("MyInvertedAnalogMeterView_H65_Z52", meterAttributes(), d.get(), editor), false);
    auto* meter = dynamic_cast<CVuMeterKV*>(analog.get());
    ASSERT_NE(meter, nullptr);
    EXPECT_TRUE(meter->isInverted());
    EXPECT_TRUE(meter->isAnalogStyle());
    // The _H65 and _Z52 parts of the name give frame height 65 and zero frame 52, and num-led
    // gives a frame count of 20.
    EXPECT_EQ(meter->getFrameHeight(), 65.0);
    EXPECT_EQ(meter->getZeroFrame(), 52.0);
    EXPECT_EQ(meter->getFrameCount(), 20.0);
    SharedPointer<CView> led(processor->createCustomView("MeterView", meterAttributes(), d.get(), editor), false);
    auto* ledMeter = dynamic_cast<CVuMeterKV*>(led.get());
    ASSERT_NE(ledMeter, nullptr);
    EXPECT_FALSE(ledMeter->isInverted());
    EXPECT_FALSE(ledMeter->isAnalogStyle());
    // A meter without all its attributes goes to the effect.
    UIAttributeMap incomplete = meterAttributes();
    incomplete.erase("num-led");
    // With num-led removed, the same name now goes to the effect, and the answer is null.
    EXPECT_EQ(processor->createCustomView("MeterView", incomplete, d.get(), editor), nullptr);
    EXPECT_EQ(effect->messages.back().viewName, "MeterView");

    // Pads: the mode by name, colours from the description (unknown names
    // give white) and the style bits from exactly "true".
    SharedPointer<CView> padView(
        processor->createCustomView("TrackPad",
                                    {{"origin", "0,0"}, {"size", "100,100"}, {"back-color", "Brown"},
                                     {"frame-color", "Nowhere"}, {"style-round-rect", "true"},
                                     {"style-no-frame", "True"}},
                                    d.get(), editor),
        false);
    auto* pad = dynamic_cast<CXYPadKV*>(padView.get());
    ASSERT_NE(pad, nullptr);
    // Brown resolves to #8E601C, the unknown "Nowhere" gives white, "true" sets the round-rect
    // style, and "True" is not an exact match, so the no-frame style stays off.
    EXPECT_TRUE(pad->isTrackPadMode());
    EXPECT_EQ(pad->getBackColor(), CColor(0x8E, 0x60, 0x1C, 0xFF));
    EXPECT_EQ(pad->getFrameColor(), CColor(255, 255, 255, 255));
    EXPECT_TRUE(pad->getStyle() & kRoundRectStyle);
    EXPECT_FALSE(pad->getStyle() & kNoFrame);

    // Unit displays take the units of the effect's control at the tag.
    SharedPointer<CView> unitsView(
        processor->createCustomView("UnitsLabel", {{"origin", "0,0"}, {"size", "40,12"}, {"control-tag", "Gain"}},
                                    d.get(), editor),
        false);
    auto* label = dynamic_cast<CTextLabelKV*>(unitsView.get());
    ASSERT_NE(label, nullptr);
    // Gain is tag 0, and the effect's control there reports dB; a tag name the description lacks
    // gives null.
    EXPECT_EQ(label->getUnits(), "dB");
    EXPECT_EQ(processor->createCustomView("UnitsLabel", {{"control-tag", "Nothing"}}, d.get(), editor), nullptr);
}

TEST_F(EditorCreation, SubControllerNames)
{
    create();
    IPtr<IPlugView> view = Steinberg::owned(processor->createView("editor"));
    auto* editor = dynamic_cast<Sock2VST3::VST3EditorKV*>(view.get());
    // Only X before Y is accepted: Y4_X3, a single number and an unknown prefix all yield null.
    EXPECT_EQ(processor->createSubController("Joystick_Y4_X3", nullptr, editor), nullptr);
    EXPECT_EQ(processor->createSubController("Joystick_7", nullptr, editor), nullptr);
    EXPECT_EQ(processor->createSubController("Something", nullptr, editor), nullptr);
    std::unique_ptr<IController> joystick(processor->createSubController("Joystick_X3_Y4", nullptr, editor));
    EXPECT_NE(dynamic_cast<CPadControllerKV*>(joystick.get()), nullptr);
    std::unique_ptr<IController> track(processor->createSubController("TrackPad_X1_Y2", nullptr, editor));
    EXPECT_NE(dynamic_cast<CPadControllerKV*>(track.get()), nullptr);
    // A point needs two numbers separated by a comma; anything less, or a non-number, gives (0,
    // 0).
    EXPECT_EQ(Sock2VST3::parseCustomPoint("20 ,15"), CPoint(20, 15));
    EXPECT_EQ(Sock2VST3::parseCustomPoint("20"), CPoint(0, 0));
    EXPECT_EQ(Sock2VST3::parseCustomPoint("x,1"), CPoint(0, 0));
}

TEST_F(EditorCreation, TimerTextsReachTheEffect)
{
    create();
    // All four texts, including an unknown one and null, return kResultOk, yet only one timer
    // message and one opening reach the effect.
    EXPECT_EQ(processor->receiveText("VSTGUITimerPing"), kResultOk);
    EXPECT_EQ(processor->receiveText("RecreateView"), kResultOk);
    EXPECT_EQ(processor->receiveText("Other"), kResultOk);
    EXPECT_EQ(processor->receiveText(nullptr), kResultOk);
    EXPECT_EQ(effect->count(kEditorTimer), 1);
    EXPECT_EQ(effect->count(kEditorOpened), 1);
}

TEST_F(EditorCreation, AnEffectCanDrawItsOwnEditor)
{
    EditorEffect::config.useCustomEditor = true;
    create();
    IPtr<IPlugView> view = Steinberg::owned(processor->createView("editor"));
    auto* custom = dynamic_cast<Sock2VST3::CVexaCustomView*>(view.get());
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(custom->plugIn, effect);
    // The handle passed in is recorded and read back through getSystemWindow below, and close()
    // clears it again.
    ASSERT_TRUE(custom->open(reinterpret_cast<void*>(0x1234), PlatformType::kNull));
    EXPECT_EQ(effect->count(kOpenCustomEditor), 1);
    // Every parameter's value is reported once, in ID order.
    EXPECT_EQ(effect->count(kParameterChanged), processor->getParameterCount());
    EXPECT_EQ(custom->getFrame()->getWidth(), 300);
    EXPECT_EQ(custom->getFrame()->getHeight(), 200);
    EXPECT_EQ(custom->getSystemWindow(), reinterpret_cast<void*>(0x1234));
    custom->close();
    EXPECT_EQ(effect->count(kCloseCustomEditor), 1);
    EXPECT_EQ(custom->getSystemWindow(), nullptr);

    // An effect that builds nothing leaves the view closed.
    EditorEffect::config.openCustomEditor = false;
    // When the effect builds nothing, open() fails and no frame is left behind.
    EXPECT_FALSE(custom->open(nullptr, PlatformType::kNull));
    EXPECT_EQ(custom->getFrame(), nullptr);
}
