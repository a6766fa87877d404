/*
 * A control bound to the User IR switch parameter that draws five side-by-side parts, whose
 * rectangles partRect derives from the view's size, and routes clicks and wheel turns on them to
 * its own value or to the IUserIrPanel. Once attached it is an idle client of the editor: each
 * onEditorIdle polls the file dialog, copies the panel's status, picks up a new message, dims the
 * bank's controls and redraws only when something shown has changed. It also makes itself the
 * frame's file-drop handler, and gives that up along with the dialog when removed. Drops and
 * dialog picks both end in panel->loadImpulse.
 */
#include "editor/CIrStripView.h"

#include "editor/UserIrPanel.h"
#include "filedialog/FileDialog.h"
#include "userir/IrFolder.h"
#include "vstgui/lib/CDrawContext.h"
#include "vstgui/lib/CFrame.h"
#include "vstgui/lib/CViewContainer.h"
#include "vstgui/platform/IPlatformFrame.h"

#include <algorithm>
#include <cmath>

using namespace VSTGUI;

namespace Sock2VST3 {

namespace {

// Fixed widths of the outer parts; the name takes whatever is left. For a strip from 0 to 200 this
// gives switch 0–26, previous 29–44, name 44–140, next 140–155 and load 158–200.
constexpr CCoord kSwitchWidth = 26;
constexpr CCoord kArrowWidth = 15;
constexpr CCoord kLoadWidth = 42;
constexpr CCoord kGap = 3;

const CColor kFace(0, 0, 0, 255);
const CColor kEdge(90, 74, 50, 255);
const CColor kLit(255, 255, 0, 255);       // the panel's menus' yellow
const CColor kUnlit(130, 130, 130, 255);
const CColor kWarning(255, 96, 64, 255);

// The name a file is shown by: without its folders and its ending.
std::string shownName(const std::string& fileName)
{
    // Cuts at the last dot, so "cab.v2.wav" shows as "cab.v2"; a name whose only dot is its first
    // character is kept whole.
    const size_t dot = fileName.rfind('.');
    return dot != std::string::npos && dot > 0 ? fileName.substr(0, dot) : fileName;
}

// `text` cut to at most `bytes` bytes, never inside a UTF-8 sequence.
std::string utf8Prefix(const std::string& text, size_t bytes)
{
    if (bytes >= text.size())
        return text;
    // Steps back over continuation bytes (10xxxxxx) so the cut lands just before a lead byte; it
    // can fall all the way to 0, giving an empty prefix.
    while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80)
        --bytes;
    return text.substr(0, bytes);
}

// The longest beginning of `text` that, with an ellipsis, fits `width`.
std::string elided(CDrawContext* context, const std::string& text, CCoord width)
{
    if (context->getStringWidth(text) <= width)
        return text;
    const std::string ellipsis = "\xE2\x80\xA6";
    // Binary search for the largest byte count whose prefix plus ellipsis fits; middle rounds up
    // so that low = middle always moves forward (low 0, high 1 tests 1). If not even the ellipsis
    // alone fits, low ends at 0 and only the ellipsis is returned.
    size_t low = 0, high = text.size();
    while (low < high)
    {
        const size_t middle = (low + high + 1) / 2;
        if (context->getStringWidth(utf8Prefix(text, middle) + ellipsis) <= width)
            low = middle;
        else
            high = middle - 1;
    }
    return utf8Prefix(text, low) + ellipsis;
}

// Walks the whole view tree depth first; a control that is also a container is both matched and
// searched.
void collectControls(CView* view, const std::vector<int32>& tags, std::vector<CControl*>& found)
{
    if (auto* control = dynamic_cast<CControl*>(view))
        if (std::find(tags.begin(), tags.end(), control->getTag()) != tags.end())
            found.push_back(control);
    if (auto* container = dynamic_cast<CViewContainer*>(view))
        for (int32 i = 0; i < container->getNbViews(); ++i)
            collectControls(container->getView(i), tags, found);
}

// A filled triangle 7 wide and 10 tall, centred in r, pointing right or left.
void drawArrow(CDrawContext* context, const CRect& r, bool right)
{
    const CCoord cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    const CCoord w = 3.5, h = 5;
    std::vector<CPoint> points;
    if (right)
        points = {CPoint(cx - w, cy - h), CPoint(cx + w, cy), CPoint(cx - w, cy + h)};
    else
        points = {CPoint(cx + w, cy - h), CPoint(cx - w, cy), CPoint(cx + w, cy + h)};
    context->drawPolygon(points, kDrawFilled);
}

} // namespace

CIrStripView::CIrStripView(const CRect& rect, IControlListener* controlListener, int32 controlTag,
                           IUserIrPanel* userIrPanel, VST3EditorKV* owner, std::vector<int32> bankControlTags)
    : CControl(rect, controlListener, controlTag), panel(userIrPanel), editor(owner), bankTags(std::move(bankControlTags)),
      textFont(kNormalFontSmall)
{
    // The switch is 0 or 1; every reading of the value treats 0.5 and above as on.
    setMin(0.f);
    setMax(1.f);
    setWantsFocus(false);
}

CIrStripView::~CIrStripView() = default;

CRect CIrStripView::partRect(Part part) const
{
    // All parts span the full height; only their horizontal edges differ.
    const CCoord top = size.top, bottom = size.bottom;
    const CCoord switchRight = size.left + kSwitchWidth;
    const CCoord loadLeft = size.right - kLoadWidth;
    const CCoord previousLeft = switchRight + kGap;
    const CCoord nextRight = loadLeft - kGap;
    switch (part)
    {
    case kSwitchPart: return CRect(size.left, top, switchRight, bottom);
    case kPreviousPart: return CRect(previousLeft, top, previousLeft + kArrowWidth, bottom);
    case kNamePart: return CRect(previousLeft + kArrowWidth, top, nextRight - kArrowWidth, bottom);
    case kNextPart: return CRect(nextRight - kArrowWidth, top, nextRight, bottom);
    case kLoadPart: return CRect(loadLeft, top, size.right, bottom);
    case kNoPart: break;
    }
    return CRect();
}

CIrStripView::Part CIrStripView::partAt(const CPoint& where) const
{
    // Points in the 3-pixel gaps, or outside every part, give kNoPart.
    for (Part part : {kSwitchPart, kPreviousPart, kNamePart, kNextPart, kLoadPart})
        if (partRect(part).pointInside(where))
            return part;
    return kNoPart;
}

bool CIrStripView::showsMessage() const
{
    // A message expires by time alone and is never cleared; onEditorIdle notices the moment it
    // stops showing and redraws.
    return !message.empty() && std::chrono::steady_clock::now() < messageUntil;
}

std::string CIrStripView::shownText() const
{
    if (showsMessage())
        return message;
    // The loading text only appears after kLoadingAfterSeconds, so a quick load never makes the
    // name flicker.
    if (loading && loadingSeconds >= kLoadingAfterSeconds)
        return "loading\xE2\x80\xA6";
    return name.empty() ? "Bank cabinet" : shownName(name);
}

void CIrStripView::draw(CDrawContext* context)
{
    context->saveGlobalState();
    context->setLineWidth(1);
    context->setFont(textFont);
    // The switch look follows this control's value, while playing also needs a loaded name from
    // the panel's status.
    const bool switchedOn = getValueNormalized() >= 0.5f;

    // The switch, the display with its arrows, and the button.
    const CRect display(partRect(kPreviousPart).left, size.top, partRect(kNextPart).right, size.bottom);
    for (const CRect& box : {partRect(kSwitchPart), display, partRect(kLoadPart)})
    {
        context->setFillColor(kFace);
        context->setFrameColor(kEdge);
        context->drawRoundRect(box, 5, kDrawFilledAndStroked);
    }

    context->setFontColor(switchedOn ? kLit : kUnlit);
    context->drawString("IR", partRect(kSwitchPart), kCenterText);

    context->setFillColor(kLit);
    drawArrow(context, partRect(kPreviousPart), false);
    drawArrow(context, partRect(kNextPart), true);

    const bool warning = showsMessage();
    const bool playing = switchedOn && !name.empty();
    context->setFontColor(warning ? kWarning : playing ? kLit : kUnlit);
    CRect nameRect = partRect(kNamePart);
    nameRect.inset(2, 0);
    // Clipping keeps the text from drawing over the arrows when it cannot be shortened any
    // further.
    context->pushClip(nameRect);
    context->drawString(elided(context, shownText(), nameRect.getWidth()), nameRect, kCenterText);
    context->popClip();

    context->setFontColor(kLit);
    context->drawString("Load\xE2\x80\xA6", partRect(kLoadPart), kCenterText);
    context->restoreGlobalState();
    setDirty(false);
}

CMouseEventResult CIrStripView::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    // A click on the name opens the dialog just like the Load button.
    switch (partAt(where))
    {
    case kSwitchPart: toggleSwitch(); break;
    case kPreviousPart:
        if (panel)
            panel->stepImpulse(-1);
        break;
    case kNextPart:
        if (panel)
            panel->stepImpulse(1);
        break;
    case kNamePart:
    case kLoadPart: openDialog(); break;
    case kNoPart: return kMouseEventNotHandled;
    }
    // Every handled click acts at once on press, so no move or up events are wanted.
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

bool CIrStripView::onWheel(const CPoint&, CMouseWheelAxis axis, float distance, const CButtonState& buttons)
{
    // Only the vertical axis counts, and each event steps by one whatever its distance; NaN or
    // zero distances are ignored.
    if (!panel || axis != kMouseWheelAxisY || std::isnan(distance) || distance == 0.f)
        return false;
    // With the inverted flag the sign is flipped so the step follows the user's gesture rather
    // than the raw delta.
    if (buttons & kMouseWheelInverted)
        distance = -distance;
    // Turning the wheel down walks down the folder's list.
    panel->stepImpulse(distance > 0 ? -1 : 1);
    return true;
}

void CIrStripView::toggleSwitch()
{
    // beginEdit and endEdit bracket the change, so the host records the toggle as one edit;
    // valueChanged tells the listener in between.
    beginEdit();
    setValue(getValueNormalized() >= 0.5f ? 0.f : 1.f);
    valueChanged();
    endEdit();
    invalid();
}

void CIrStripView::attached(CViewContainer* parent)
{
    CControl::attached(parent);
    // Idle registration is paired with removal in removed(), so no idle call reaches a detached
    // strip.
    if (editor)
        editor->addIdleClient(this);
}

void CIrStripView::removed(CViewContainer* parent)
{
    if (editor)
        editor->removeIdleClient(this);
    // The drop handler is cleared only when it is still this strip; a handler set by something
    // else is left alone.
    if (CFrame* frame = getFrame(); frame && frame->getFileDropHandler() == this)
        frame->setFileDropHandler(nullptr);
    // A dialog still open has nowhere to report to.
    fileDialog.reset();
    CControl::removed(parent);
}

// Also re-registers the drop handler on each idle until the frame exists, and gives any open
// dialog its poll before the panel is read.
void CIrStripView::onEditorIdle()
{
    // The frame is known once the whole panel hangs in it.
    if (CFrame* frame = getFrame(); frame && panel && frame->getFileDropHandler() != this)
        frame->setFileDropHandler(this);
    if (fileDialog)
        fileDialog->poll();
    if (!panel)
        return;
    const IUserIrPanel::Status status = panel->impulseStatus();
    const std::string newMessage = panel->takeImpulseMessage();
    // Taken before the fields change, so an expiry between idles still counts as a change to be
    // redrawn.
    const bool wasShowing = showsMessage();
    // The last term catches a running load crossing the threshold, e.g. 0.10 s then 0.20 s, so
    // "loading…" appears although nothing else changed.
    bool changed = status.name != name || status.on != on || status.loading != loading ||
                   (loading && (loadingSeconds < kLoadingAfterSeconds) != (status.loadingSeconds < kLoadingAfterSeconds));
    name = status.name;
    on = status.on;
    loading = status.loading;
    loadingSeconds = status.loadingSeconds;
    // A non-empty message restarts the four-second display, even when the text is the same as
    // before.
    if (!newMessage.empty())
    {
        showMessage(newMessage);
        changed = true;
    }
    else if (wasShowing != showsMessage())
        changed = true;
    // Called on every idle; applyBankLook does nothing unless the wanted look differs from the one
    // applied.
    applyBankLook(on && !name.empty());
    if (changed)
        invalid();
}

void CIrStripView::showMessage(const std::string& text)
{
    message = text;
    // Converts the double seconds into the clock's own tick type before adding them to now.
    messageUntil = std::chrono::steady_clock::now() +
                   std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                       std::chrono::duration<double>(kMessageSeconds));
}

void CIrStripView::applyBankLook(bool inactive)
{
    // Without a frame bankDimmed is left unchanged, so a later idle tries again once the strip
    // hangs in one.
    if (inactive == bankDimmed || !getFrame())
        return;
    bankDimmed = inactive;
    std::vector<CControl*> controls;
    // Searching from the frame finds the bank's controls wherever they sit on the panel.
    collectControls(getFrame(), bankTags, controls);
    for (CControl* control : controls)
    {
        control->setAlphaValue(inactive ? kInactiveAlpha : 1.f);
        control->setMouseEnabled(!inactive);
        control->invalid();
    }
}

bool CIrStripView::acceptsDrop(const std::vector<std::string>& paths)
{
    // The check is by file name only; one audio file among other paths is enough.
    return std::any_of(paths.begin(), paths.end(), [](const std::string& path) {
        return zelvar::userir::isAudioFileName(path);
    });
}

bool CIrStripView::drop(const std::vector<std::string>& paths)
{
    if (!panel)
        return false;
    // Only the first audio file loads; any later paths are ignored.
    for (const std::string& path : paths)
        if (zelvar::userir::isAudioFileName(path))
        {
            panel->loadImpulse(path);
            return true;
        }
    if (!paths.empty())
    {
        // The message names the first path's file, cut after its last slash or backslash so that
        // either separator style works.
        const size_t slash = paths.front().find_last_of("/\\");
        const std::string fileName = slash == std::string::npos ? paths.front() : paths.front().substr(slash + 1);
        showMessage("cannot load '" + fileName + "': not a WAV, AIFF or FLAC file");
        invalid();
    }
    return false;
}

bool CIrStripView::wantsFilesAt(const CPoint&)
{
    // Dropping is accepted anywhere on the frame while a panel exists; the path check happens in
    // drop().
    return panel != nullptr;
}

bool CIrStripView::dropFiles(const CPoint&, const std::vector<std::string>& paths)
{
    return drop(paths);
}

bool CIrStripView::openDialog()
{
    if (!panel)
        return false;
    // The dialog is made lazily and then kept; without an editor it gets no plug frame to attach
    // to.
    if (!fileDialog)
        fileDialog = zelvar::filedialog::createFileDialog(editor ? editor->getPlugFrame() : nullptr);
    if (!fileDialog)
        return false;
    // A second request while the dialog is open counts as success and does not open another.
    if (fileDialog->isOpen())
        return true;
    zelvar::filedialog::FileDialogRequest request;
    request.title = "Load a cabinet impulse response";
    request.folder = panel->impulseFolder();
    // Globs match case, and files from elsewhere come in either.
    request.filters = {{"Audio files",
                        {"*.wav", "*.wave", "*.aif", "*.aiff", "*.aifc", "*.flac", "*.WAV", "*.WAVE", "*.AIF",
                         "*.AIFF", "*.AIFC", "*.FLAC"}},
                       {"All files", {"*"}}};
    // The native window handle travels as an integer so the request stays platform-neutral.
    if (CFrame* frame = getFrame())
        if (IPlatformFrame* platform = frame->getPlatformFrame())
            request.parentWindow = reinterpret_cast<uintptr_t>(platform->getPlatformRepresentation());
    // The callback captures the panel pointer rather than this, and removed() resets the dialog,
    // so the callback does not outlive the strip.
    IUserIrPanel* target = panel;
    // No path or an empty one, as from a cancelled dialog, loads nothing.
    return fileDialog->open(request, [target](std::optional<std::string> path) {
        if (path && !path->empty())
            target->loadImpulse(*path);
    });
}

} // namespace Sock2VST3
