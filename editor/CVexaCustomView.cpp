/*
 * A plug-in view that gives the effect an empty, transparent frame and lets the effect draw its
 * own panel into the parent window through kOpenCustomEditor. open() then sends every parameter's
 * current value as kParameterChanged and sizes the frame to the width and height the effect filled
 * into the message. Edits from the effect's panel come back through the three connector methods to
 * the edit controller, and close() sends kCloseCustomEditor before the base class closes the
 * frame.
 */
#include "editor/CVexaCustomView.h"

#include "framework/PlugIn.h"
#include "sdk/ModuleHandle.h"
#include "vstgui/lib/CFrame.h"

using namespace VSTGUI;

namespace Sock2VST3 {

namespace {

// The VST 3 platform type the effect is told about.
int32_t hostPlatformType(const PlatformType& type)
{
    switch (type)
    {
    // Other platform types are reported as 0.
    case PlatformType::kHWND: return 1;
    case PlatformType::kX11EmbedWindowID: return 2;
    default: return 0;
    }
}

} // namespace

CVexaCustomView::CVexaCustomView(Steinberg::Vst::EditController* editController, Steinberg::ViewRect* size)
    : VSTGUIEditor(editController, size)
{
}

CVexaCustomView::~CVexaCustomView()
{
    close();
}

bool CVexaCustomView::open(void* parent, const PlatformType& type)
{
    if (!plugIn)
        return false;
    // An empty, transparent frame of our own; the effect opens its panel in
    // the parent window itself when it handles the message.
    frame = new CFrame(CRect(0, 0, 0, 0), this);
    frame->setTransparency(true);
    systemWindow = parent;

    CEditorMessage message;
    message.messageCode = kOpenCustomEditor;
    message.parentWindow = parent;
    message.editorView = this;
    message.parameterConnector = this;
    message.moduleHandle = Steinberg::getModuleHandle();
    message.platformType = hostPlatformType(type);
    // If the effect does not handle the message, the frame just made is closed again and open
    // fails.
    if (!plugIn->handleEditorMessage(message))
    {
        close();
        return false;
    }
    Steinberg::Vst::EditController* ec = getController();
    const int32_t count = ec ? ec->getParameterCount() : 0;
    // Parameter IDs are taken to be 0 to count - 1, the same numbers as the controller's indices.
    for (int32_t id = 0; id < count; ++id)
    {
        CEditorMessage changed;
        changed.messageCode = kParameterChanged;
        changed.parameterId = id;
        changed.parameterValue = ec->getParamNormalized(static_cast<Steinberg::Vst::ParamID>(id));
        plugIn->handleEditorMessage(changed);
    }
    // The effect reports its panel size in the open message itself, so the frame is sized only
    // after it has been handled.
    frame->setViewSize(CRect(0, 0, message.editorWidth, message.editorHeight));
    return true;
}

void CVexaCustomView::close()
{
    // Does nothing when no frame is open, as before open or after it failed early, so calling it
    // from the destructor is harmless.
    if (!frame)
        return;
    if (plugIn)
    {
        CEditorMessage message;
        message.messageCode = kCloseCustomEditor;
        message.parentWindow = systemWindow;
        message.moduleHandle = Steinberg::getModuleHandle();
        plugIn->handleEditorMessage(message);
    }
    systemWindow = nullptr;
    VSTGUIEditor::close();
}

void CVexaCustomView::beginParameterEdit(uint32_t id)
{
    if (auto* ec = getController())
        ec->beginEdit(id);
}

void CVexaCustomView::endParameterEdit(uint32_t id)
{
    if (auto* ec = getController())
        ec->endEdit(id);
}

void CVexaCustomView::setParameterNormalized(uint32_t id, float value)
{
    if (auto* ec = getController())
    {
        // The controller's own value is set first, then performEdit passes the change on to the
        // host.
        ec->setParamNormalized(id, value);
        ec->performEdit(id, value);
    }
}

} // namespace Sock2VST3
