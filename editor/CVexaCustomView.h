// The editor for an effect that draws its whole panel itself: a plug-in
// view whose frame starts empty and whose content is the effect's work
// when it handles kOpenCustomEditor. Parameter edits from that panel come
// back through the CVSTParameterConnector side of this view. The amplifier
// does not ask for it; the framework offers it to every effect.
#pragma once

#include "framework/EditorHook.h"
#include "vstgui/plugin-bindings/VSTGUIEditor.h"

class CPlugIn;

namespace Sock2VST3 {

class CVexaCustomView : public CVSTParameterConnector, public VSTGUI::VSTGUIEditor
{
public:
    CVexaCustomView(Steinberg::Vst::EditController* controller, Steinberg::ViewRect* size);
    ~CVexaCustomView() override;

    bool open(void* parent, const VSTGUI::PlatformType& type) override;
    void close() override;

    void beginParameterEdit(uint32_t id) override;
    void endParameterEdit(uint32_t id) override;
    void setParameterNormalized(uint32_t id, float value) override;

    void* getSystemWindow() const { return systemWindow; }

    CPlugIn* plugIn = nullptr;

private:
    void* systemWindow = nullptr;
};

} // namespace Sock2VST3
