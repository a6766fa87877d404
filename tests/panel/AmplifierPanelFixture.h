// The amplifier's real panel, opened in-process on the in-memory platform
// frame with the product's effect, for the panel's tests.
#pragma once

#include "editor/VST3EditorKV.h"
#include "host/Module.h"
#include "host/PluginInstance.h"
#include "plugin/Processor.h"
#include "vstgui/lib/CFrame.h"

#include "pluginterfaces/base/ipluginbase.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Gives each panel test the product's editor opened in-process: SetUp loads the module through the
// linked-in factory, makes a plugin instance, asks its controller for the "editor" view and opens
// it on the null platform. It then gathers every view of the frame into `views`, so that tests can
// search them by type or tag. TearDown releases these in the reverse order of creation.
extern "C" Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory();

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace VSTGUI;
using namespace zelvar::host;

namespace panel_test {

// Walks the tree depth-first and appends each view before its children, so the frame itself is
// always the first entry.
inline void collect(CView* view, std::vector<CView*>& views)
{
    views.push_back(view);
    if (auto* container = dynamic_cast<CViewContainer*>(view))
        for (int32 i = 0; i < container->getNbViews(); ++i)
            collect(container->getView(i), views);
}

class AmplifierPanel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        module = std::make_unique<Module>(&GetPluginFactory);
        ASSERT_TRUE(module->ok()) << module->error();
        instance = std::make_unique<PluginInstance>(*module);
        ASSERT_TRUE(instance->ok()) << instance->error();
        view = Steinberg::owned(instance->controller()->createView("editor"));
        editor = dynamic_cast<Sock2VST3::VST3EditorKV*>(view.get());
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(editor->open(nullptr, PlatformType::kNull));
        collect(editor->getFrame(), views);
    }

    void TearDown() override
    {
        // A test that closes the editor itself sets `editor` to null first, so the editor is not
        // closed a second time.
        if (editor)
            editor->close();
        // The view, then the instance, then the module are dropped, which is the reverse of the
        // order SetUp made them in.
        view = nullptr;
        instance.reset();
        module.reset();
    }

    std::unique_ptr<Module> module;
    std::unique_ptr<PluginInstance> instance;
    IPtr<IPlugView> view;
    Sock2VST3::VST3EditorKV* editor = nullptr;
    std::vector<CView*> views;
};

} // namespace panel_test

using panel_test::AmplifierPanel;
