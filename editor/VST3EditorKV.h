// The amplifier's panel: VST3Editor with the framework's additions - a
// 50 ms timer that pings the effect, the player-impulse side and the views
// that ask for it, and repaints the whole panel (which drives the meters),
// the knob mode the effect asks for, a panel whose template never changes
// size (the user resizes it, and the project keeps that size), and linked
// control changes.
#pragma once

#include "framework/ControlList.h"
#include "vstgui/plugin-bindings/VST3Editor.h"

#include <vector>

class CPlugIn;

namespace Sock2VST3 {

class IPanelSizeStore;
class IUserIrPanel;

// A view that wants the panel's idle tick (user-interface thread).
class IEditorIdleClient
{
public:
    virtual ~IEditorIdleClient() = default;
    virtual void onEditorIdle() = 0;
};

class VST3EditorKV : public VSTGUI::VST3Editor
{
public:
    static constexpr VSTGUI::int32 kIdleRateMs = 50;

    VST3EditorKV(Steinberg::Vst::EditController* editController, const std::string& panelTemplate,
                 const std::string& descriptionFile);
    ~VST3EditorKV() override;

    // Keeps the effect and a private copy of its control list, which turns
    // effect control IDs back into host parameter IDs.
    void setPlugIn(CPlugIn* effect);
    CPlugIn* getPlugIn() const { return plugIn; }

    // 0, 1, 2: circular, relative circular, linear; 3: the host's mode
    // (its 0 and 1 as they are, anything else linear); else linear.
    VSTGUI::int32 getKnobMode() const override;
    // A rebuilt panel keeps the template's size, so the host is never asked
    // to resize for it.
    bool beforeSizeChange(const VSTGUI::CRect& newSize, const VSTGUI::CRect& oldSize) override;
    VSTGUI::CMessageResult notify(VSTGUI::CBaseObject* sender, VSTGUI::IdStringPtr message) override;
    void valueChanged(VSTGUI::CControl* control) override;

    // The shell's player-impulse side for the panel's IR strip, when the
    // effect takes impulses; it outlives the editor.
    void setUserIrPanel(IUserIrPanel* panel) { userIrPanel = panel; }
    IUserIrPanel* getUserIrPanel() const { return userIrPanel; }

    // Where the size the user chose is kept (the shell, with the project);
    // it outlives the editor. Without one the panel opens at the screen's
    // scale every time.
    void setPanelSizeStore(IPanelSizeStore* store) { sizeStore = store; }
    double getStoredUserScale() const override;
    void storeUserScale(double userScale) override;

    // What the host lent the open editor (its IPlugFrame, which offers the
    // run loop on Linux); null while closed.
    Steinberg::IPlugFrame* getPlugFrame() const { return plugFrame; }

    // Views that follow the idle tick register while they are on the panel.
    void addIdleClient(IEditorIdleClient* client);
    void removeIdleClient(IEditorIdleClient* client);

    VSTGUI::int32 knobMode = 3;

private:
    CPlugIn* plugIn = nullptr;
    IUserIrPanel* userIrPanel = nullptr;
    IPanelSizeStore* sizeStore = nullptr;
    std::vector<IEditorIdleClient*> idleClients;
    CControlList controlListCopy;
};

} // namespace Sock2VST3
