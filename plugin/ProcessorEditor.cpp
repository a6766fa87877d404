// The host adapter as the editor's creator and delegate: which view the
// host gets, the framework's custom views and sub-controllers, and the
// editor's messages to the effect. User-interface thread only.
#include "plugin/Processor.h"

#ifndef ZELVAR_NO_EDITOR
#include "editor/CVexaCustomView.h"
#include "editor/FrameworkViews.h"
#include "editor/VST3EditorKV.h"
#include "resources/panel/PanelResources.h"
#endif

#include <cstring>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace Sock2VST3 {

// Only the name "editor" yields a view, and only for an effect with an editor; the effect is then
// asked whether it draws its own panel, which decides between the two kinds of view returned.
IPlugView* PLUGIN_API Processor::createView(FIDString name)
{
    if (!effect || !name || std::strcmp(name, "editor") != 0 || !effect->hasEditor)
        return nullptr;
#ifdef ZELVAR_NO_EDITOR
    // Built without the front panel (no window back end on this platform).
    return nullptr;
#else
    CEditorMessage query;
    query.messageCode = kQueryCustomEditor;
    // Cleared first so that an effect that ignores the query gets the described panel.
    query.useCustomEditor = false;
    effect->handleEditorMessage(query);
    if (query.useCustomEditor)
    {
        ViewRect size(0, 0, 100, 100);
        // The custom view gets this processor and the effect; its first rectangle is 100 by 100.
        auto* view = new CVexaCustomView(this, &size);
        view->plugIn = effect;
        return view;
    }
    // The panel description and its bitmaps are compiled into the library.
    zelvar::registerPanelResources();
    // The described panel gets the effect's knob mode, the user impulse panel, and this processor
    // as the keeper of its size, whose factor getState saves.
    auto* editor = new VST3EditorKV(this, "Editor", zelvar::kPanelDescriptionResource);
    editor->knobMode = effect->editorKnobMode;
    editor->setPlugIn(effect);
    editor->setUserIrPanel(userIrPanel());
    editor->setPanelSizeStore(this);
    return editor;
#endif
}

// Every text is answered with kResultOk, known or not. Both messages go through the editorMessage
// member, so a timer ping keeps whatever fields earlier messages left in it, while "RecreateView"
// resets it before announcing an opened editor.
tresult Processor::receiveText(const char* text)
{
    if (!effect || !text)
        return kResultOk;
    if (std::strcmp(text, "VSTGUITimerPing") == 0)
    {
        editorMessage.messageCode = kEditorTimer;
        effect->handleEditorMessage(editorMessage);
    }
    else if (std::strcmp(text, "RecreateView") == 0)
    {
        editorMessage = CEditorMessage{};
        editorMessage.messageCode = kEditorOpened;
        effect->handleEditorMessage(editorMessage);
    }
    return kResultOk;
}

VSTGUI::CView* Processor::createCustomView(const std::string& name, const VSTGUI::UIAttributeMap& attributes,
                                           const VSTGUI::UIDescription* description, VSTGUI::VST3Editor* editor)
{
#ifdef ZELVAR_NO_EDITOR
    return nullptr;
#else
    // Framework views receive the effect and the same editorMessage member that the other editor
    // messages pass through.
    return createFrameworkView(name, attributes, description, editor, effect, editorMessage);
#endif
}

VSTGUI::IController* Processor::createSubController(const std::string& name, const VSTGUI::UIDescription*,
                                                    VSTGUI::VST3Editor* editor)
{
#ifdef ZELVAR_NO_EDITOR
    return nullptr;
#else
    if (!effect)
        return nullptr;
    return createFrameworkSubController(name, editor, this);
#endif
}

void Processor::didOpen(VSTGUI::VST3Editor* editor)
{
    if (!effect || !editor)
        return;
    // Opening and closing reuse the shared editorMessage, changing only its code.
    editorMessage.messageCode = kEditorOpened;
    effect->handleEditorMessage(editorMessage);
}

void Processor::willClose(VSTGUI::VST3Editor*)
{
    if (!effect)
        return;
    editorMessage.messageCode = kEditorWillClose;
    effect->handleEditorMessage(editorMessage);
}

} // namespace Sock2VST3
