// The content of our own file dialog, on any platform frame: the current
// folder's path at the top, the listing (the parent-folder entry, the
// subfolders, the files the filters let through), and at the bottom "Show
// all files", a line for what went wrong, "Cancel" and "Open".
//
// Keys (the window hands every key to onKeyDown): Up and Down move the
// selection, Page Up and Page Down by a page, Home and End to the ends;
// Enter opens the selected folder or chooses the selected file; Backspace
// goes to the parent folder; Escape cancels; a typed letter jumps to the
// next entry starting with it. The mouse: a click selects, a double click
// opens, the wheel scrolls.
//
// The dialog ends once, through `finished`: with the chosen file's path, or
// nullopt for a cancel. The view stays usable afterwards but reports
// nothing more.
#pragma once

#include "filedialog/FileDialog.h"
#include "filedialog/FileNameFilter.h"
#include "filedialog/FolderListing.h"

#include "vstgui/lib/CViewContainer.h"

namespace zelvar::filedialog {

class DialogButton;
class FileListView;

class FileDialogView : public VSTGUI::CViewContainer
{
public:
    using Finished = std::function<void(std::optional<std::string>)>;

    static constexpr VSTGUI::CCoord kDefaultWidth = 600;
    static constexpr VSTGUI::CCoord kDefaultHeight = 420;
    static constexpr VSTGUI::CCoord kMinWidth = 380;
    static constexpr VSTGUI::CCoord kMinHeight = 240;

    // Starts in the request's folder (see startFolder); when the request
    // names a file, in its folder with the file selected.
    FileDialogView(const VSTGUI::CRect& size, const FileDialogRequest& request, Finished finished);

    const std::string& folder() const { return folder_; }
    FileListView* list() const { return list_; }
    DialogButton* openButton() const { return open_; }
    DialogButton* cancelButton() const { return cancel_; }
    DialogButton* showAllBox() const { return showAll_; }
    // What went wrong last ("" when nothing did).
    const std::string& status() const { return status_; }

    // Shows a folder and selects the entry of that name, or the first one.
    // A folder that cannot be read is not entered (the status says so),
    // except when nothing is shown yet.
    void showFolder(const std::string& folder, const std::string& selectName = "");
    void goToParent();
    // What Enter, "Open" and a double click do with a row.
    void activate(int row);
    void setShowAll(bool showAll);
    void cancel();

    VSTGUI::int32 onKeyDown(VSTGUI::VstKeyCode& key) override;
    void setViewSize(const VSTGUI::CRect& rect, bool invalidate = true) override;
    void drawBackgroundRect(VSTGUI::CDrawContext* context, const VSTGUI::CRect& localRect) override;

private:
    void layout();
    void finish(std::optional<std::string> path);
    void updateButtons();
    // The path of the row's entry; "" for the parent entry or no row.
    std::string entryPath(int row) const;

    FileNameFilter filter_;
    bool showAllFiles_ = false;
    std::string folder_;
    bool hasParentRow_ = false;
    std::vector<FolderEntry> entries_;
    std::string status_;
    Finished finished_;
    FileListView* list_ = nullptr;
    DialogButton* open_ = nullptr;
    DialogButton* cancel_ = nullptr;
    DialogButton* showAll_ = nullptr;
};

} // namespace zelvar::filedialog
