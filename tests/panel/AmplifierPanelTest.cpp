// The amplifier's real panel, in-process: built from the compiled-in
// description with every control bound to its host parameter, 855 x 325
// panel units at any size, and with meters that follow the audio while it plays.
#include "AmplifierPanelFixture.h"
#include "TestWav.h"
#include "amp/Dravik.h"
#include "editor/CVuMeterKV.h"
#include "editor/VST3EditorKV.h"
#include "host/Module.h"
#include "host/PluginInstance.h"
#include "host/ProcessBuffers.h"
#include "plugin/Processor.h"
#include "vstgui/lib/COffscreenContext.h"
#include "vstgui/lib/CFrame.h"
#include "vstgui/lib/controls/CControl.h"
#include "vstgui/lib/controls/COptionMenu.h"

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/vstspeaker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace VSTGUI;
using namespace zelvar::host;

TEST_F(AmplifierPanel, BuildsFromTheLibraryWithEveryControlBound)
{
    EXPECT_TRUE(editor->getWarnings().empty()) << editor->getWarnings().front();
    EXPECT_EQ(editor->getFrame()->getWidth(), 855);
    EXPECT_EQ(editor->getFrame()->getHeight(), 325);
    EXPECT_EQ(view->canResize(), kResultTrue);
    int controls = 0, meters = 0;
    for (CView* v : views)
    {
        auto* control = dynamic_cast<CControl*>(v);
        if (!control || control->getTag() < 0)
            continue;
        ++controls;
        ASSERT_TRUE(control->getTag() < 58 || control->getTag() == 2057 || control->getTag() == 2058)
            << control->getTag();
        EXPECT_NE(editor->getBinding(static_cast<ParamID>(control->getTag())), nullptr) << control->getTag();
        meters += dynamic_cast<CVuMeterKV*>(v) ? 1 : 0;
    }
    // Eleven knobs, two sliders, five switches, nine menus, four meters
    // and the IR strip.
    EXPECT_EQ(controls, 32);
    EXPECT_EQ(meters, 4);
    // Every control starts at its parameter's value.
    for (CView* v : views)
    {
        auto* control = dynamic_cast<CControl*>(v);
        if (control && ((control->getTag() >= 0 && control->getTag() < 54) || control->getTag() >= 2057))
        {
            EXPECT_NEAR(control->getValueNormalized(),
                        instance->normalized(static_cast<ParamID>(control->getTag())), 1e-6)
                << control->getTag();
        }
    }
}

// "Quality", a host parameter of the shell's own, is a small menu on the
// panel: it offers both items, shows the current one and sets the
// parameter.
TEST_F(AmplifierPanel, TheQualityMenuOffersExactAndHigh)
{
    COptionMenu* menu = nullptr;
    for (CView* v : views)
        if (auto* m = dynamic_cast<COptionMenu*>(v); m && m->getTag() == 2057)
            menu = m;
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->getNbEntries(), 2);
    EXPECT_EQ(menu->getEntry(0), "Exact");
    EXPECT_EQ(menu->getEntry(1), "High");
    EXPECT_EQ(menu->getCurrentIndex(), 1);
    const CRect size = menu->getViewSize();
    EXPECT_GE(size.left, 0);
    EXPECT_LE(size.right, 855);
    EXPECT_LE(size.bottom, 325);

    menu->setValue(0.0f);
    editor->valueChanged(menu);
    EXPECT_EQ(instance->normalized(2057), 0.0);
}

TEST_F(AmplifierPanel, MetersFollowTheAudioWhileItPlays)
{
    ProcessConfig config;
    config.maxBlock = 512;
    ProcessBuffers buffers(config);
    ASSERT_EQ(instance->setBusArrangements(SpeakerArr::kStereo, SpeakerArr::kStereo), kResultOk);
    ASSERT_EQ(instance->setupProcessing(48000.0, 512), kResultOk);
    ASSERT_EQ(instance->activate(), kResultOk);
    std::vector<CVuMeterKV*> meters;
    for (CView* v : views)
        if (auto* meter = dynamic_cast<CVuMeterKV*>(v))
            meters.push_back(meter);
    ASSERT_EQ(meters.size(), 4u);
    for (CVuMeterKV* meter : meters)
        EXPECT_EQ(meter->getValue(), 0.0f);

    // A meter parameter carries the block's last (signed) level; the panel's
    // meters show its envelope. Over a stretch of music each must move.
    std::vector<float> highest(meters.size(), 0.0f);
    for (int block = 0; block < 40; ++block)
    {
        for (int32 c = 0; c < 2; ++c)
            for (int32 i = 0; i < 512; ++i)
                buffers.input(c)[i] = 0.4f * std::sin(0.05f * static_cast<float>(block * 512 + i));
        ASSERT_EQ(buffers.process(instance->processor(), 512, instance->controller()), kResultOk);
        editor->notify(nullptr, VSTGUIEditor::kMsgTimer);
        for (size_t m = 0; m < meters.size(); ++m)
            highest[m] = std::max(highest[m], meters[m]->getValue());
    }
    for (size_t m = 0; m < meters.size(); ++m)
        EXPECT_GT(highest[m], 0.05f) << meters[m]->getTag();

    // The README's picture of the panel, when asked for: at 2x, as a 2x
    // screen shows it, with a player's impulse loaded, so that the IR
    // strip shows a name.
    if (const char* path = std::getenv("ZELVAR_PANEL_SCREENSHOT"))
    {
        auto* processor = dynamic_cast<Sock2VST3::Processor*>(instance->controller());
        ASSERT_NE(processor, nullptr);
        const std::string ir = (std::filesystem::temp_directory_path() / "Closed 4x12 V30 SM57 cap edge.wav").string();
        std::vector<float> samples(3000);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<float>(std::exp(-0.003 * static_cast<double>(i)) * std::cos(0.07 * static_cast<double>(i)));
        ASSERT_TRUE(testwav::writeFile(ir, testwav::floatWav({samples}, 48000)));
        std::string error;
        ASSERT_TRUE(processor->loadUserIr(ir, error)) << error;
        std::remove(ir.c_str());
        instance->controller()->setParamNormalized(2058, 1.0);
        editor->notify(nullptr, VSTGUIEditor::kMsgTimer);
        editor->getFrame()->setZoom(2.0);
        EXPECT_TRUE(saveFrameAsPNG(editor->getFrame(), path));
    }
    instance->deactivate();
}
