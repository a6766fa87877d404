// The colours and fonts of our own file dialog, shared by its views: a
// plain light look, as desktop dialogs have, so that it reads as a dialog
// of the desktop rather than a part of the amplifier's panel.
#pragma once

#include "vstgui/lib/CColor.h"
#include "vstgui/lib/CFontDesc.h"

namespace zelvar::filedialog::look {

constexpr VSTGUI::CColor kWindow(236, 236, 236);
constexpr VSTGUI::CColor kListBackground(255, 255, 255);
constexpr VSTGUI::CColor kBorder(160, 160, 160);
constexpr VSTGUI::CColor kText(30, 30, 30);
constexpr VSTGUI::CColor kDimText(120, 120, 120);
constexpr VSTGUI::CColor kSelection(52, 101, 164);
constexpr VSTGUI::CColor kSelectedText(255, 255, 255);
constexpr VSTGUI::CColor kFolderIcon(214, 170, 62);
constexpr VSTGUI::CColor kButton(250, 250, 250);
constexpr VSTGUI::CColor kButtonPressed(200, 210, 225);
constexpr VSTGUI::CColor kScrollThumb(175, 175, 175);
constexpr VSTGUI::CColor kError(170, 30, 30);

inline VSTGUI::CFontDesc textFont()
{
    return VSTGUI::CFontDesc("Arial", 13);
}

inline VSTGUI::CFontDesc boldFont()
{
    return VSTGUI::CFontDesc("Arial", 13, VSTGUI::kBoldFace);
}

} // namespace zelvar::filedialog::look
