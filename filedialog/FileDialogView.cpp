/*
 * Builds and runs the dialog's content. The constructor creates the list and the three buttons,
 * wires their callbacks to activate, setShowAll and cancel, lays them out, then shows the starting
 * folder. showFolder is the one place the listing is reloaded: it refreshes folder_, entries_,
 * hasParentRow_ and the list's rows together, which lets entryPath map a list row to an entry by
 * allowing for the ".." row. activate sends each kind of row its own way, and finish hands the
 * result to finished_ at most once. onKeyDown turns keys into list moves and these same actions.
 */
#include "filedialog/FileDialogView.h"

#include "filedialog/DialogButton.h"
#include "filedialog/DialogLook.h"
#include "filedialog/FileListView.h"
#include "filedialog/Utf8Text.h"

#include <filesystem>
#include <system_error>

namespace zelvar::filedialog {

using namespace VSTGUI;

namespace {

constexpr CCoord kMargin = 10;
constexpr CCoord kPathHeight = 24;
constexpr CCoord kButtonWidth = 90;
constexpr CCoord kButtonHeight = 28;
constexpr CCoord kCheckBoxWidth = 130;

// The error_code overload makes a failed check answer false instead of throwing.
bool isFile(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(std::filesystem::path(path), error);
}

// The text cut from the left, with an ellipsis, until it fits `width`: the
// end of a path tells more than its start.
std::string elideLeft(CDrawContext* context, const std::string& text, CCoord width)
{
    if (context->getStringWidth(text) <= width)
        return text;
    const std::string ellipsis = "\xE2\x80\xA6";
    // Cutting from the left one character at a time, the first version that fits drops the least
    // text; if none fits, only the ellipsis remains.
    for (size_t cut = 1; cut < text.size(); ++cut)
    {
        // Cut only at the start of a character.
        if ((static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            continue;
        const std::string shorter = ellipsis + text.substr(cut);
        if (context->getStringWidth(shorter) <= width)
            return shorter;
    }
    return ellipsis;
}

} // namespace

FileDialogView::FileDialogView(const CRect& r, const FileDialogRequest& request, Finished finished)
: CViewContainer(r)
, filter_(request.filters)
, finished_(std::move(finished))
{
    setBackgroundColor(look::kWindow);
    // The children start at a placeholder size; layout() gives them their real places.
    list_ = new FileListView(CRect(0, 0, 10, 10));
    list_->onActivate = [this](int row) { activate(row); };
    list_->onSelectionChanged = [this] { updateButtons(); };
    addView(list_);
    showAll_ = new DialogButton(CRect(0, 0, 10, 10), "Show all files", DialogButton::Style::CheckBox);
    showAll_->onClick = [this] { setShowAll(showAll_->isChecked()); };
    addView(showAll_);
    cancel_ = new DialogButton(CRect(0, 0, 10, 10), "Cancel");
    cancel_->onClick = [this] { cancel(); };
    addView(cancel_);
    open_ = new DialogButton(CRect(0, 0, 10, 10), "Open");
    // "Open" does what Enter does with the selected row; activate ignores -1.
    open_->onClick = [this] { activate(list_->selected()); };
    addView(open_);
    // layout() uses all four children, so it must run after every one exists.
    layout();

    const std::string wanted = request.folder;
    // Only an absolute path to an existing regular file is split into its folder (parentFolder)
    // and the name to select (lastElement); anything else goes to startFolder unchanged.
    if (!wanted.empty() && wanted[0] == '/' && isFile(wanted))
        showFolder(startFolder(parentFolder(wanted)), lastElement(wanted));
    else
        showFolder(startFolder(wanted));
}

void FileDialogView::setViewSize(const CRect& rect, bool invalidate)
{
    // The base class resizes first so layout() reads the new width and height.
    CViewContainer::setViewSize(rect, invalidate);
    layout();
}

void FileDialogView::layout()
{
    // Guards calls that come before the constructor has created the children.
    if (!list_)
        return;
    const CCoord w = getWidth(), h = getHeight();
    // At the default 600 x 420: buttonsTop is 382, the list spans y 42 to 372, the check box x 10
    // to 140, Cancel x 402 to 492 and Open x 500 to 590.
    const CCoord buttonsTop = h - kMargin - kButtonHeight;
    list_->setViewSize(CRect(kMargin, kMargin + kPathHeight + 8, w - kMargin, buttonsTop - kMargin));
    showAll_->setViewSize(CRect(kMargin, buttonsTop, kMargin + kCheckBoxWidth, buttonsTop + kButtonHeight));
    open_->setViewSize(CRect(w - kMargin - kButtonWidth, buttonsTop, w - kMargin, buttonsTop + kButtonHeight));
    cancel_->setViewSize(CRect(w - kMargin - 2 * kButtonWidth - 8, buttonsTop, w - kMargin - kButtonWidth - 8,
                               buttonsTop + kButtonHeight));
    invalid();
}

void FileDialogView::drawBackgroundRect(CDrawContext* context, const CRect& localRect)
{
    CViewContainer::drawBackgroundRect(context, localRect);
    context->setFont(look::boldFont());
    context->setFontColor(look::kText);
    const CRect pathArea(kMargin, kMargin, getWidth() - kMargin, kMargin + kPathHeight);
    // The current folder's path is drawn in the band above the list, cut from the left to its
    // width.
    context->drawString(elideLeft(context, validUtf8(folder_), pathArea.getWidth()), pathArea, kLeftText);
    if (!status_.empty())
    {
        // The error line sits in the button row between the check box and Cancel; at the default
        // width, x 148 to 394.
        const CRect statusArea(showAll_->getViewSize().right + 8, cancel_->getViewSize().top,
                               cancel_->getViewSize().left - 8, cancel_->getViewSize().bottom);
        context->setFont(look::textFont());
        context->setFontColor(look::kError);
        context->drawString(status_, statusArea, kLeftText);
    }
}

void FileDialogView::showFolder(const std::string& folder, const std::string& selectName)
{
    FolderListing listing = listFolder(folder, filter_, showAllFiles_);
    // An unreadable folder is refused only once something is shown; at construction folder_ is
    // still empty, so the unreadable listing is shown with the empty-list text and the dialog
    // still has a folder.
    if (!listing.readable && !folder_.empty())
    {
        status_ = "\"" + validUtf8(lastElement(folder)) + "\" cannot be opened.";
        invalid();
        return;
    }
    status_.clear();
    folder_ = listing.folder;
    entries_ = std::move(listing.entries);
    hasParentRow_ = !parentFolder(folder_).empty();

    std::vector<FileListView::Row> rows;
    if (hasParentRow_)
        rows.push_back({"..", FileListView::Kind::Parent});
    int selected = -1;
    for (const auto& entry : entries_)
    {
        if (selected < 0 && !selectName.empty() && entry.name == selectName)
            selected = static_cast<int>(rows.size());
        rows.push_back({validUtf8(entry.name), entry.isFolder ? FileListView::Kind::Folder : FileListView::Kind::File});
    }
    // Else the first entry of the folder itself, or the way back up.
    if (selected < 0)
        selected = hasParentRow_ && rows.size() > 1 ? 1 : 0;
    list_->setEmptyText(listing.readable ? "" : "This folder cannot be read.");
    list_->setRows(std::move(rows), selected);
    // Called explicitly because select fires onSelectionChanged only when the selection changes;
    // an empty folder after an empty one would otherwise leave "Open" as it was.
    updateButtons();
    invalid();
}

void FileDialogView::goToParent()
{
    const std::string parent = parentFolder(folder_);
    // The folder just left is selected in the parent's listing.
    if (!parent.empty())
        showFolder(parent, lastElement(folder_));
}

std::string FileDialogView::entryPath(int row) const
{
    // With a ".." row, row 3 maps to entries_[2] and row 0 to -1, which gives "".
    const int index = row - (hasParentRow_ ? 1 : 0);
    if (row < 0 || index < 0 || index >= static_cast<int>(entries_.size()))
        return "";
    return childPath(folder_, entries_[static_cast<size_t>(index)].name);
}

void FileDialogView::activate(int row)
{
    if (row < 0 || row >= static_cast<int>(list_->rows().size()))
        return;
    const auto kind = list_->rows()[static_cast<size_t>(row)].kind;
    if (kind == FileListView::Kind::Parent)
        return goToParent();
    const std::string path = entryPath(row);
    if (kind == FileListView::Kind::Folder)
        return showFolder(path);
    // The file may have gone since the listing was read.
    if (!isFile(path))
    {
        status_ = "\"" + validUtf8(lastElement(path)) + "\" is no longer there.";
        invalid();
        return;
    }
    finish(path);
}

void FileDialogView::setShowAll(bool showAll)
{
    showAllFiles_ = showAll;
    // The box is set here too because setShowAll is public and may be called without a click.
    showAll_->setChecked(showAll);
    const int row = list_->selected();
    // The selected entry's name is carried over so the refreshed listing reselects it if it is
    // still shown; for ".." or no selection the default row is used.
    const std::string keep = row >= 0 && !(hasParentRow_ && row == 0) ? lastElement(entryPath(row)) : "";
    showFolder(folder_, keep);
}

void FileDialogView::cancel()
{
    finish(std::nullopt);
}

void FileDialogView::finish(std::optional<std::string> path)
{
    // Once: a second Enter or click after the end reports nothing.
    auto finished = std::move(finished_);
    finished_ = nullptr;
    if (finished)
        finished(std::move(path));
}

void FileDialogView::updateButtons()
{
    // Open stays disabled while nothing is selected, as in an empty folder.
    open_->setEnabled(list_->selected() >= 0);
}

int32 FileDialogView::onKeyDown(VstKeyCode& key)
{
    // A page is one row short of the visible rows, at least 1, so one row stays in sight; with 10
    // visible rows, Page Down moves 9.
    const int page = std::max(1, list_->visibleRows() - 1);
    // Returning -1 leaves keys with Control, Alt or Command to others.
    if (key.modifier & (MODIFIER_CONTROL | MODIFIER_ALTERNATE | MODIFIER_COMMAND))
        return -1;
    switch (key.virt)
    {
        case VKEY_UP: list_->moveSelection(-1); return 1;
        case VKEY_DOWN: list_->moveSelection(1); return 1;
        case VKEY_PAGEUP: list_->moveSelection(-page); return 1;
        case VKEY_PAGEDOWN: list_->moveSelection(page); return 1;
        case VKEY_HOME: list_->select(0); return 1;
        // With no rows, select clamps the -1 back to no selection.
        case VKEY_END: list_->select(static_cast<int>(list_->rows().size()) - 1); return 1;
        case VKEY_RETURN:
        case VKEY_ENTER: activate(list_->selected()); return 1;
        case VKEY_BACK: goToParent(); return 1;
        case VKEY_ESCAPE: cancel(); return 1;
        default: break;
    }
    // Printable characters without a virtual key type-select; the key is taken even when no row
    // matches.
    if (key.character > 0x20 && key.virt == VKEY_NONE)
    {
        const int row = list_->nextStartingWith(static_cast<uint32_t>(key.character));
        if (row >= 0)
            list_->select(row);
        return 1;
    }
    return -1;
}

} // namespace zelvar::filedialog
