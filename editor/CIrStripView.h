// The panel's IR strip: the player's own cabinet impulse at a glance and at
// hand. From left to right:
//
//   [IR] [<] [ name of the loaded file ......... ] [>] [Load...]
//
// - "IR" is the "User IR" switch: the strip is the control bound to that
//   host parameter, its value 0 (the bank's cabinet) or 1 (the file).
// - The name is the loaded file's, elided to fit; "Bank cabinet" when none
//   is loaded; greyed while the switch is off; "loading..." while a load
//   takes longer than a moment; a failed load's one-line message, in red,
//   for four seconds (the last good impulse keeps playing meanwhile).
// - < and > (and the mouse wheel over the strip) step to the previous or
//   next audio file in the loaded file's folder.
// - "Load..." (or a click on the name) opens the file dialog in the folder
//   last loaded from.
// - An audio file dropped anywhere on the panel loads (the strip is the
//   frame's drop handler while it is on the panel).
//
// While the file plays, the bank's cabinet menus (their tags given at
// creation) are shown inactive and take no clicks.
//
// Everything runs on the user-interface thread; the loading itself is the
// IUserIrPanel's, off this thread.
#pragma once

#include "editor/VST3EditorKV.h"
#include "vstgui/lib/CFontDesc.h"
#include "vstgui/lib/CFrame.h"
#include "vstgui/lib/controls/CControl.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace zelvar::filedialog {
class IFileDialog;
}

namespace Sock2VST3 {

class IUserIrPanel;

class CIrStripView : public VSTGUI::CControl, public IEditorIdleClient, public VSTGUI::IFileDropHandler
{
public:
    // How long a message stays, and how long a load runs before the strip
    // says "loading...".
    static constexpr double kMessageSeconds = 4.0;
    static constexpr double kLoadingAfterSeconds = 0.15;
    // The inactive look of the bank's menus.
    static constexpr float kInactiveAlpha = 0.4f;

    enum Part
    {
        kNoPart,
        kSwitchPart,
        kPreviousPart,
        kNamePart,
        kNextPart,
        kLoadPart
    };

    CIrStripView(const VSTGUI::CRect& rect, VSTGUI::IControlListener* controlListener, VSTGUI::int32 controlTag,
                 IUserIrPanel* userIrPanel, VST3EditorKV* owner, std::vector<VSTGUI::int32> bankControlTags);
    ~CIrStripView() override;

    void setFont(const VSTGUI::CFontDesc& font) { textFont = font; }

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    bool onWheel(const VSTGUI::CPoint& where, VSTGUI::CMouseWheelAxis axis, float distance,
                 const VSTGUI::CButtonState& buttons) override;
    void attached(VSTGUI::CViewContainer* parent) override;
    void removed(VSTGUI::CViewContainer* parent) override;
    void onEditorIdle() override;

    // Files dropped (paths in UTF-8): whether it would take them (one of
    // them is an audio file), and taking them (the first audio file loads;
    // anything else leaves a message).
    static bool acceptsDrop(const std::vector<std::string>& paths);
    bool drop(const std::vector<std::string>& paths);

    // IFileDropHandler: the whole panel takes dropped files while the strip
    // is on it.
    bool wantsFilesAt(const VSTGUI::CPoint& where) override;
    bool dropFiles(const VSTGUI::CPoint& where, const std::vector<std::string>& paths) override;

    // Which part lies under a point (parent coordinates), and each part's
    // rectangle.
    Part partAt(const VSTGUI::CPoint& where) const;
    VSTGUI::CRect partRect(Part part) const;

    // What the name field shows now, and whether it is a message.
    std::string shownText() const;
    bool showsMessage() const;
    // The bank's menus are shown inactive.
    bool bankInactive() const { return bankDimmed; }

    // The file dialog, opened in the folder last loaded from (or the loaded
    // file's). False when it could not open.
    bool openDialog();
    zelvar::filedialog::IFileDialog* dialog() const { return fileDialog.get(); }

private:
    void showMessage(const std::string& message);
    void applyBankLook(bool inactive);
    void toggleSwitch();

    IUserIrPanel* panel;
    VST3EditorKV* editor;
    std::vector<VSTGUI::int32> bankTags;
    VSTGUI::CFontDesc textFont;
    std::unique_ptr<zelvar::filedialog::IFileDialog> fileDialog;

    std::string name;
    bool on = false;
    bool loading = false;
    double loadingSeconds = 0.0;
    std::string message;
    std::chrono::steady_clock::time_point messageUntil;
    bool bankDimmed = false;
};

} // namespace Sock2VST3
