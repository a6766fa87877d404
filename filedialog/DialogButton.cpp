/*
 * Draws and drives one clickable view in two styles: a push button with its title centred on a
 * rounded face, or a check box with a tick and its title to the right. The three mouse handlers
 * run a press-track-release cycle through pressed_: a left press arms it, moves keep it in step
 * with whether the left button is held over the view, and a release clicks only while it is still
 * armed. Each change of a flag calls invalid(), and draw() paints purely from the flags.
 */
#include "filedialog/DialogButton.h"

#include "filedialog/DialogLook.h"

namespace zelvar::filedialog {

using namespace VSTGUI;

DialogButton::DialogButton(const CRect& r, std::string title, Style style)
: CView(r)
, title_(std::move(title))
, style_(style)
{
}

void DialogButton::setEnabled(bool enabled)
{
    // The early return keeps a repeated call from repainting.
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    // Dropping a press in progress keeps a button disabled mid-press from staying drawn pressed.
    pressed_ = false;
    invalid();
}

void DialogButton::setChecked(bool checked)
{
    if (checked == checked_)
        return;
    checked_ = checked;
    invalid();
}

void DialogButton::draw(CDrawContext* context)
{
    const CColor text = enabled_ ? look::kText : look::kDimText;
    context->setLineWidth(1);
    context->setFont(look::textFont());
    context->setFontColor(text);
    if (style_ == Style::CheckBox)
    {
        const CCoord box = 14;
        // The 14-unit box is centred vertically, and the half-unit offsets put its 1-unit frame on
        // pixel centres; for a view 28 high, the box runs from top + 7.5 to top + 21.5.
        const CRect r(size.left + 1.5, size.top + (size.getHeight() - box) / 2 + 0.5, size.left + 1.5 + box,
                      size.top + (size.getHeight() + box) / 2 + 0.5);
        context->setFillColor(pressed_ ? look::kButtonPressed : look::kListBackground);
        context->setFrameColor(look::kBorder);
        context->drawRect(r, kDrawFilledAndStroked);
        if (checked_)
        {
            context->setFrameColor(look::kSelection);
            context->setLineWidth(2);
            context->drawPolygon({CPoint(r.left + 3, r.top + 7), CPoint(r.left + 6, r.bottom - 3),
                                  CPoint(r.right - 3, r.top + 3)},
                                 kDrawStroked);
        }
        // The title starts 6 units right of the box and may run to the view's right edge.
        context->drawString(title_, CRect(r.right + 6, size.top, size.right, size.bottom), kLeftText);
    }
    else
    {
        // Inset by half a unit so the 1-unit stroke falls inside the view on whole pixels.
        const CRect r(size.left + 0.5, size.top + 0.5, size.right - 0.5, size.bottom - 0.5);
        context->setFillColor(pressed_ ? look::kButtonPressed : look::kButton);
        context->setFrameColor(look::kBorder);
        context->drawRoundRect(r, 4, kDrawFilledAndStroked);
        context->drawString(title_, size, kCenterText);
    }
    setDirty(false);
}

CMouseEventResult DialogButton::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // A disabled button or another mouse button leaves pressed_ unset, so a later release cannot
    // click.
    if (!enabled_ || !buttons.isLeftButton())
        return kMouseEventNotHandled;
    pressed_ = true;
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult DialogButton::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    // Dragging off the button unpresses it and dragging back presses it again, but only while the
    // left button is held.
    const bool inside = size.pointInside(where) && buttons.isLeftButton();
    if (inside != pressed_)
    {
        pressed_ = inside;
        invalid();
    }
    return kMouseEventHandled;
}

CMouseEventResult DialogButton::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    const bool click = pressed_ && enabled_ && size.pointInside(where);
    pressed_ = false;
    invalid();
    if (click)
    {
        // The check box flips before onClick runs, so the handler reads the new state.
        if (style_ == Style::CheckBox)
            setChecked(!checked_);
        // Last: the click may close the dialog and with it this button.
        if (onClick)
            onClick();
    }
    return kMouseEventHandled;
}

} // namespace zelvar::filedialog
