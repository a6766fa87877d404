/*
 * Draws a scrolling list of fixed-height rows and keeps three pieces of state in step: rows_,
 * selected_ (-1 for none) and first_, the top visible row. select and scrollTo clamp both indices;
 * visibleRows, maxFirst and hasScrollBar are worked out from the current height and row count, so
 * a resize changes them. A left press either works the scroll bar in the right-hand strip (page
 * steps, or a thumb drag tracked through draggingThumb_ and dragOffset_) or selects a row, and a
 * double click then also fires onActivate. The wheel scrolls three rows per unit of distance.
 */
#include "filedialog/FileListView.h"

#include "filedialog/DialogLook.h"

#include "vstgui/lib/Utf8.h"

#include <algorithm>
#include <cmath>

namespace zelvar::filedialog {

using namespace VSTGUI;

namespace {

constexpr int kWheelRows = 3;
// Leaves room for the 14-unit icon drawn 8 units in.
constexpr CCoord kTextInset = 28;
// Keeps the thumb big enough to grab in a long list.
constexpr CCoord kMinThumb = 16;

// Only A to Z are folded, so type-select ignores case for those letters and compares every other
// character exactly.
uint32_t foldAscii(uint32_t c)
{
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

uint32_t firstCodePoint(const std::string& text)
{
    if (text.empty())
        return 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t length = utf8SequenceLength(bytes, 0, text.size());
    // An empty name or a leading byte utf8SequenceLength rejects gives 0.
    return length ? utf8CodePoint(bytes, length) : 0;
}

void drawFolderIcon(CDrawContext* context, const CRect& row)
{
    const CCoord x = row.left + 8, y = row.top + (row.getHeight() - 12) / 2;
    context->setFillColor(look::kFolderIcon);
    context->setFrameColor(CColor(150, 115, 30));
    context->drawPolygon({CPoint(x, y + 1), CPoint(x + 6, y + 1), CPoint(x + 8, y + 3), CPoint(x + 14, y + 3),
                          CPoint(x + 14, y + 12), CPoint(x, y + 12), CPoint(x, y + 1)},
                         kDrawFilledAndStroked);
}

void drawUpArrow(CDrawContext* context, const CRect& row, const CColor& color)
{
    const CCoord x = row.left + 8, y = row.top + (row.getHeight() - 12) / 2;
    context->setFillColor(color);
    context->setFrameColor(color);
    context->drawPolygon({CPoint(x + 7, y), CPoint(x + 14, y + 7), CPoint(x + 9, y + 7), CPoint(x + 9, y + 12),
                          CPoint(x + 5, y + 12), CPoint(x + 5, y + 7), CPoint(x, y + 7), CPoint(x + 7, y)},
                         kDrawFilled);
}

} // namespace

FileListView::FileListView(const CRect& r) : CView(r) {}

void FileListView::setRows(std::vector<Row> rows, int selectedRow)
{
    rows_ = std::move(rows);
    // Scroll and selection are reset first, so select scrolls from the top and compares against
    // -1: onSelectionChanged fires whenever the new rows get a selection. A thumb drag in progress
    // is dropped.
    first_ = 0;
    selected_ = -1;
    draggingThumb_ = false;
    select(selectedRow);
    invalid();
}

void FileListView::setEmptyText(const std::string& text)
{
    emptyText_ = text;
    invalid();
}

void FileListView::select(int index)
{
    if (rows_.empty())
        index = -1;
    else
        index = std::clamp(index, 0, static_cast<int>(rows_.size()) - 1);
    const bool changed = index != selected_;
    selected_ = index;
    if (selected_ >= 0)
    {
        // Scrolls only as far as needed: with 10 rows in sight and first_ 0, selecting row 14
        // scrolls to 5, showing rows 5 to 14. At least one row counts as in sight even in a view
        // too short for one.
        const int inSight = std::max(1, visibleRows());
        if (selected_ < first_)
            scrollTo(selected_);
        else if (selected_ >= first_ + inSight)
            scrollTo(selected_ - inSight + 1);
    }
    invalid();
    if (changed && onSelectionChanged)
        onSelectionChanged();
}

void FileListView::moveSelection(int delta)
{
    if (rows_.empty())
        return;
    // With no selection, moving down starts at the top and moving up at the bottom.
    select(selected_ < 0 ? (delta > 0 ? 0 : static_cast<int>(rows_.size()) - 1) : selected_ + delta);
}

int FileListView::nextStartingWith(uint32_t character) const
{
    const int count = static_cast<int>(rows_.size());
    const uint32_t wanted = foldAscii(character);
    for (int step = 1; step <= count; ++step)
    {
        // The search starts after the selection and wraps, ending on the selected row itself: with
        // 5 rows and row 3 selected, it tries 4, 0, 1, 2, 3. The ".." row never matches.
        const int index = ((selected_ < 0 ? -1 : selected_) + step + count) % count;
        if (rows_[static_cast<size_t>(index)].kind != Kind::Parent &&
            foldAscii(firstCodePoint(rows_[static_cast<size_t>(index)].name)) == wanted)
            return index;
    }
    return -1;
}

int FileListView::visibleRows() const
{
    // Only whole rows count; a partly shown bottom row is left out.
    return std::max(0, static_cast<int>(std::floor(getHeight() / kRowHeight)));
}

int FileListView::maxFirst() const
{
    return std::max(0, static_cast<int>(rows_.size()) - visibleRows());
}

void FileListView::scrollTo(int firstRow)
{
    const int clamped = std::clamp(firstRow, 0, maxFirst());
    if (clamped == first_)
        return;
    first_ = clamped;
    invalid();
}

int FileListView::rowAt(const CPoint& where) const
{
    // Points outside the view or on the scroll bar's strip hit no row.
    if (!size.pointInside(where) || (hasScrollBar() && where.x >= size.right - kScrollBarWidth))
        return -1;
    const int index = first_ + static_cast<int>(std::floor((where.y - size.top) / kRowHeight));
    return index >= 0 && index < static_cast<int>(rows_.size()) ? index : -1;
}

CRect FileListView::rowRect(int index) const
{
    // Rows above first_ get tops above the view; draw() skips those whose clipped rectangle is
    // empty.
    const CCoord top = size.top + (index - first_) * kRowHeight;
    const CCoord right = hasScrollBar() ? size.right - kScrollBarWidth : size.right;
    return CRect(size.left, top, right, top + kRowHeight);
}

bool FileListView::hasScrollBar() const
{
    return static_cast<int>(rows_.size()) > visibleRows();
}

CRect FileListView::scrollTrack() const
{
    return CRect(size.right - kScrollBarWidth, size.top, size.right, size.bottom);
}

CRect FileListView::scrollThumb() const
{
    const CRect track = scrollTrack();
    const double count = static_cast<double>(rows_.size());
    if (count <= 0)
        return track;
    // The thumb's height is the visible fraction of the track, at least kMinThumb, and its top
    // moves in proportion to first_: a 200-unit track with 10 of 40 rows visible gives a 50-unit
    // thumb, and first_ 15 of 30 puts it 75 down.
    const CCoord height = std::max(kMinThumb, track.getHeight() * visibleRows() / count);
    const CCoord travel = track.getHeight() - height;
    const CCoord top = maxFirst() > 0 ? track.top + travel * first_ / maxFirst() : track.top;
    return CRect(track.left + 2, top, track.right - 2, top + height);
}

void FileListView::setViewSize(const CRect& rect, bool invalidate)
{
    CView::setViewSize(rect, invalidate);
    // A new height changes maxFirst, so first_ is clamped again; a taller view would otherwise
    // keep blank space under the last row.
    first_ = std::clamp(first_, 0, maxFirst());
}

void FileListView::draw(CDrawContext* context)
{
    context->setFillColor(look::kListBackground);
    context->drawRect(size, kDrawFilled);
    context->setFont(look::textFont());
    if (rows_.empty())
    {
        context->setFontColor(look::kDimText);
        context->drawString(emptyText_, CRect(size.left, size.top + 10, size.right, size.top + 10 + kRowHeight));
    }
    // One row past visibleRows is drawn, so the partly shown row at the bottom appears too.
    const int last = std::min(static_cast<int>(rows_.size()), first_ + visibleRows() + 1);
    for (int i = first_; i < last; ++i)
    {
        CRect r = rowRect(i);
        r.bound(size);
        if (!r.isEmpty())
            drawRow(context, i, rowRect(i));
    }
    if (hasScrollBar())
    {
        context->setFillColor(CColor(245, 245, 245));
        context->drawRect(scrollTrack(), kDrawFilled);
        context->setFillColor(look::kScrollThumb);
        context->drawRoundRect(scrollThumb(), 3, kDrawFilled);
    }
    context->setLineWidth(1);
    context->setFrameColor(look::kBorder);
    // The border is drawn last, over the rows and the bar, inset half a unit to stay sharp.
    context->drawRect(CRect(size.left + 0.5, size.top + 0.5, size.right - 0.5, size.bottom - 0.5), kDrawStroked);
    setDirty(false);
}

void FileListView::drawRow(CDrawContext* context, int index, const CRect& r)
{
    const Row& row = rows_[static_cast<size_t>(index)];
    const bool isSelected = index == selected_;
    if (isSelected)
    {
        context->setFillColor(look::kSelection);
        context->drawRect(r, kDrawFilled);
    }
    const CColor textColor = isSelected ? look::kSelectedText : look::kText;
    if (row.kind == Kind::Folder)
        drawFolderIcon(context, r);
    else if (row.kind == Kind::Parent)
        drawUpArrow(context, r, isSelected ? look::kSelectedText : look::kDimText);
    context->setFontColor(textColor);
    context->setFont(row.kind == Kind::File ? look::textFont() : look::boldFont());
    const std::string label = row.kind == Kind::Folder ? row.name + "/" : row.name;
    context->drawString(label, CRect(r.left + kTextInset, r.top, r.right - 6, r.bottom), kLeftText);
}

CMouseEventResult FileListView::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    if (hasScrollBar() && scrollTrack().pointInside(where))
    {
        const CRect thumb = scrollThumb();
        // Clicks above or below the thumb page by one row less than the visible rows; a click on
        // the thumb starts a drag and keeps the grab offset so the thumb does not jump.
        if (where.y < thumb.top)
            scrollTo(first_ - std::max(1, visibleRows() - 1));
        else if (where.y >= thumb.bottom)
            scrollTo(first_ + std::max(1, visibleRows() - 1));
        else
        {
            draggingThumb_ = true;
            dragOffset_ = where.y - thumb.top;
        }
        return kMouseEventHandled;
    }
    const int index = rowAt(where);
    // A click below the last row is taken but changes nothing.
    if (index < 0)
        return kMouseEventHandled;
    select(index);
    // A double click selects the row and then activates that same row.
    if (buttons.isDoubleClick() && onActivate)
        onActivate(index);
    return kMouseEventHandled;
}

CMouseEventResult FileListView::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!draggingThumb_)
        return kMouseEventNotHandled;
    const CRect track = scrollTrack();
    const CRect thumb = scrollThumb();
    const CCoord travel = track.getHeight() - thumb.getHeight();
    // The thumb position is turned back into a row: (pointer minus grab offset minus track top)
    // over the travel, times maxFirst, rounded, and scrollTo clamps overshoot. A thumb filling the
    // whole track has no travel, and no division happens.
    if (travel > 0)
        scrollTo(static_cast<int>(std::lround((where.y - dragOffset_ - track.top) / travel * maxFirst())));
    return kMouseEventHandled;
}

CMouseEventResult FileListView::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    draggingThumb_ = false;
    return kMouseEventHandled;
}

bool FileListView::onWheel(const CPoint& where, CMouseWheelAxis axis, float distance, const CButtonState& buttons)
{
    if (axis != kMouseWheelAxisY || rows_.empty())
        return false;
    // A positive distance moves first_ up: 1 unit scrolls 3 rows toward the top.
    const int rows = static_cast<int>(std::lround(distance * kWheelRows));
    scrollTo(first_ - rows);
    return true;
}

} // namespace zelvar::filedialog
