// A push button of our own file dialog ("Open", "Cancel"), or a check box
// ("Show all files"): a text on a rounded face. A press that is released
// over the button clicks it; a check box then flips. A disabled button
// draws dimmed and takes no clicks.
#pragma once

#include "vstgui/lib/CView.h"

#include <functional>
#include <string>

namespace zelvar::filedialog {

class DialogButton : public VSTGUI::CView
{
public:
    enum class Style
    {
        Push,
        CheckBox
    };

    DialogButton(const VSTGUI::CRect& size, std::string title, Style style = Style::Push);

    const std::string& title() const { return title_; }
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    void setChecked(bool checked);
    bool isChecked() const { return checked_; }

    // After a click (for a check box, after it flipped).
    std::function<void()> onClick;

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

private:
    std::string title_;
    Style style_;
    bool enabled_ = true;
    bool checked_ = false;
    bool pressed_ = false;
};

} // namespace zelvar::filedialog
