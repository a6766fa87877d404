// The listing of our own file dialog: one row per entry (the parent-folder
// entry, subfolders, files), one of them selected, scrolled so that the
// selection stays in sight. A click selects, a double click activates
// (opens the folder or chooses the file), the wheel scrolls three rows a
// notch; a scroll bar at the right shows where the view is and pages or
// drags. The keys arrive through the dialog, which calls the methods below.
#pragma once

#include "vstgui/lib/CView.h"

#include <functional>
#include <string>
#include <vector>

namespace zelvar::filedialog {

class FileListView : public VSTGUI::CView
{
public:
    enum class Kind
    {
        Parent,
        Folder,
        File
    };
    struct Row
    {
        std::string name; // valid UTF-8, as shown
        Kind kind = Kind::File;
    };

    static constexpr VSTGUI::CCoord kRowHeight = 22;
    static constexpr VSTGUI::CCoord kScrollBarWidth = 10;

    explicit FileListView(const VSTGUI::CRect& size);

    void setRows(std::vector<Row> rows, int selected);
    const std::vector<Row>& rows() const { return rows_; }
    // Shown in place of rows when there are none.
    void setEmptyText(const std::string& text);

    // -1 when nothing is selected. Selecting scrolls the row into sight.
    int selected() const { return selected_; }
    void select(int index);
    void moveSelection(int delta);
    // The next row after the selection (wrapping around) whose name starts
    // with `character`, case aside for ASCII letters; -1 when none.
    int nextStartingWith(uint32_t character) const;

    int firstVisible() const { return first_; }
    // Whole rows that fit.
    int visibleRows() const;
    void scrollTo(int firstRow);
    // The row at a point in the parent's coordinates, -1 for none; and a
    // row's rectangle there (outside the view when scrolled away).
    int rowAt(const VSTGUI::CPoint& where) const;
    VSTGUI::CRect rowRect(int index) const;

    // A double click (or the dialog's Enter) on a row.
    std::function<void(int)> onActivate;
    std::function<void()> onSelectionChanged;

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    bool onWheel(const VSTGUI::CPoint& where, VSTGUI::CMouseWheelAxis axis, float distance,
                 const VSTGUI::CButtonState& buttons) override;
    void setViewSize(const VSTGUI::CRect& rect, bool invalidate = true) override;

private:
    int maxFirst() const;
    bool hasScrollBar() const;
    VSTGUI::CRect scrollTrack() const;
    VSTGUI::CRect scrollThumb() const;
    void drawRow(VSTGUI::CDrawContext* context, int index, const VSTGUI::CRect& r);

    std::vector<Row> rows_;
    std::string emptyText_;
    int selected_ = -1;
    int first_ = 0;
    // While the scroll bar's thumb is dragged: where it was taken.
    bool draggingThumb_ = false;
    VSTGUI::CCoord dragOffset_ = 0;
};

} // namespace zelvar::filedialog
