/*
 * Finds every control in a frame's view tree whose tag is a parameter ID of the edit controller
 * and records its title and its rectangle in frame coordinates. It then orders them for reading:
 * equal-width controls stacked edge to edge merge into one block, blocks are grouped into rows by
 * their vertical centres, and each row is read left to right. Entries are numbered from 1 in that
 * order. drawLegend paints the frame offscreen at a zoom, picks a free spot for each marker with
 * placeMarkers, draws numbered circles there and saves a PNG. markerArea gives each marker's
 * default spot, which is also placeMarkers' first choice.
 */
#include "tools/panel-legend/PanelLegend.h"

#include "plugin/Utf16.h"
#include "vstgui/lib/CDrawContext.h"
#include "vstgui/lib/CFontDesc.h"
#include "vstgui/lib/CFrame.h"
#include "vstgui/lib/COffscreenContext.h"
#include "vstgui/lib/CViewContainer.h"
#include "vstgui/lib/controls/CControl.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <algorithm>
#include <cmath>
#include <map>

using namespace VSTGUI;

namespace panel_legend {

namespace {

// Controls whose centres lie within this many points of the first one of
// a row read as one row.
constexpr CCoord kRowTolerance = 40;
// Radius of a marker circle in points, so each marker's bounding square is 16 points on a side.
constexpr CCoord kMarkerRadius = 8;

// Depth-first and pre-order: a view that is both a control and a container is added first and then
// searched for more controls.
void collectControls(CView* view, std::vector<CControl*>& controls)
{
    if (auto* control = dynamic_cast<CControl*>(view))
        controls.push_back(control);
    if (auto* container = dynamic_cast<CViewContainer*>(view))
        for (int32_t i = 0; i < container->getNbViews(); ++i)
            collectControls(container->getView(i), controls);
}

// Only the top-left corner passes through localToFrame; width and height are kept from the view's
// own size.
CRect frameArea(const CView* view)
{
    const CRect& size = view->getViewSize();
    CPoint origin(size.left, size.top);
    view->localToFrame(origin);
    return CRect(origin.x, origin.y, origin.x + size.getWidth(), origin.y + size.getHeight());
}

// Maps each parameter ID to its title in UTF-8. Indices whose getParameterInfo call fails are left
// out, and a repeated ID keeps the title seen last.
std::map<int32_t, std::string> parameterTitles(Steinberg::Vst::IEditController* controller)
{
    std::map<int32_t, std::string> titles;
    const int32_t count = controller->getParameterCount();
    for (int32_t i = 0; i < count; ++i)
    {
        Steinberg::Vst::ParameterInfo info {};
        if (controller->getParameterInfo(i, info) == Steinberg::kResultOk)
            titles[static_cast<int32_t>(info.id)] = Sock2VST3::utf16ToUtf8(info.title, 128);
    }
    return titles;
}

// A run of controls of one width stacked edge to edge (the cabinet's
// menus) reads as one block, top to bottom.
struct Block
{
    // Runs from the top member's top to the bottom member's bottom; left and right stay those of
    // the first member.
    CRect area;
    // Kept in top-to-bottom order, since entries arrive sorted by top.
    std::vector<LegendEntry> members;
};

// Same left edge and width within 1 point, and the lower top within 1 point of the upper bottom,
// whether that is a gap or an overlap. With the upper bottom at 120, a top of 121 stacks and a top
// of 122 does not.
bool stacksUnder(const CRect& above, const CRect& below)
{
    return std::fabs(above.left - below.left) < 1 && std::fabs(above.getWidth() - below.getWidth()) < 1 &&
           std::fabs(below.top - above.bottom) <= 1;
}

// Strict comparisons, so rectangles that only share an edge do not overlap.
bool overlaps(const CRect& a, const CRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The bounding square of a marker circle centred on (x, y).
CRect circleAt(CCoord x, CCoord y)
{
    return CRect(x - kMarkerRadius, y - kMarkerRadius, x + kMarkerRadius, y + kMarkerRadius);
}

} // namespace

std::vector<LegendEntry> collectLegend(CFrame* frame, Steinberg::Vst::IEditController* controller)
{
    std::vector<LegendEntry> entries;
    // A null frame or controller yields an empty legend.
    if (!frame || !controller)
        return entries;
    const std::map<int32_t, std::string> titles = parameterTitles(controller);
    std::vector<CControl*> controls;
    collectControls(frame, controls);
    for (CControl* control : controls)
    {
        const auto title = titles.find(control->getTag());
        // A negative tag, or a tag that matches no parameter ID, means the control is not bound.
        if (control->getTag() < 0 || title == titles.end())
            continue;
        LegendEntry entry;
        entry.tag = control->getTag();
        entry.title = title->second;
        entry.area = frameArea(control);
        // Wide controls take their marker at the side: 100 x 20 gives true (100 > 28), 30 x 30
        // gives false.
        entry.sideMarker = entry.area.getWidth() > 1.4 * entry.area.getHeight();
        entries.push_back(entry);
    }

    // Stacks first, top to bottom.
    std::sort(entries.begin(), entries.end(), [](const LegendEntry& a, const LegendEntry& b) {
        // Ties on top fall back to left. Because entries come top first, the last member of every
        // block is always the lowest one seen so far when the next entry is tested.
        return a.area.top < b.area.top || (a.area.top == b.area.top && a.area.left < b.area.left);
    });
    std::vector<Block> blocks;
    for (const LegendEntry& entry : entries)
    {
        // The entry joins the first block it stacks under; otherwise it starts a new block of its
        // own.
        auto stack = std::find_if(blocks.begin(), blocks.end(), [&](const Block& block) {
            return stacksUnder(block.members.back().area, entry.area);
        });
        if (stack == blocks.end())
        {
            blocks.push_back(Block {entry.area, {entry}});
        }
        else
        {
            // Only the bottom grows, since stacksUnder already requires the same left and width.
            stack->area.bottom = entry.area.bottom;
            stack->members.push_back(entry);
        }
    }

    // Then rows of blocks by their centres, each row left to right.
    std::sort(blocks.begin(), blocks.end(),
              [](const Block& a, const Block& b) { return a.area.getCenter().y < b.area.getCenter().y; });
    std::vector<LegendEntry> ordered;
    // Rows are built greedily: a row starts at the first remaining block and takes each following
    // block whose centre lies within kRowTolerance of that first block's centre, not of its
    // neighbour's. Centres 50, 80, 95 and 130 give the rows {50, 80} and {95, 130}, because 95 -
    // 50 = 45.
    for (size_t first = 0; first < blocks.size();)
    {
        size_t end = first + 1;
        while (end < blocks.size() &&
               blocks[end].area.getCenter().y - blocks[first].area.getCenter().y <= kRowTolerance)
            ++end;
        // Sorting inside a row moves whole blocks, so members keep their top-to-bottom order
        // within each block.
        std::sort(blocks.begin() + static_cast<std::ptrdiff_t>(first), blocks.begin() + static_cast<std::ptrdiff_t>(end),
                  [](const Block& a, const Block& b) { return a.area.getCenter().x < b.area.getCenter().x; });
        for (size_t i = first; i < end; ++i)
            for (const LegendEntry& member : blocks[i].members)
                ordered.push_back(member);
        first = end;
    }
    // Numbers start at 1 and follow the reading order.
    for (size_t i = 0; i < ordered.size(); ++i)
        ordered[i].number = static_cast<int>(i) + 1;
    return ordered;
}

// A side marker is centred 9 points left of the left edge at mid height, so its right edge sits
// one point clear of the control. Any other marker is centred on the control's top-left corner.
CRect markerArea(const LegendEntry& entry)
{
    const CRect& a = entry.area;
    const CPoint c = a.getCenter();
    const CCoord side = kMarkerRadius + 1;
    return entry.sideMarker ? circleAt(a.left - side, c.y) : circleAt(a.left, a.top);
}

namespace {

// The first of the places around a control where its marker covers no
// other control and no marker placed before, within the panel.
std::vector<CRect> placeMarkers(const std::vector<LegendEntry>& entries, const CRect& panel)
{
    // Parallel to entries: placed[i] is entry i's marker.
    std::vector<CRect> placed;
    for (const LegendEntry& entry : entries)
    {
        const CRect& a = entry.area;
        const CPoint c = a.getCenter();
        const CCoord side = kMarkerRadius + 1;
        // The default spot comes first, followed by top-left, left, top-right, right, above and
        // below.
        std::vector<CRect> candidates {markerArea(entry)};
        for (const CRect& r : {circleAt(a.left, a.top), circleAt(a.left - side, c.y), circleAt(a.right, a.top),
                               circleAt(a.right + side, c.y), circleAt(c.x, a.top - side), circleAt(c.x, a.bottom + side)})
            candidates.push_back(r);
        // If no candidate is free, the default spot is used even though it overlaps something.
        CRect chosen = candidates.front();
        for (const CRect& candidate : candidates)
        {
            // A candidate must lie wholly inside the panel.
            bool free = candidate.left >= panel.left && candidate.top >= panel.top && candidate.right <= panel.right &&
                        candidate.bottom <= panel.bottom;
            for (const LegendEntry& other : entries)
                if (free && other.number != entry.number && overlaps(candidate, other.area))
                    free = false;
            // Only markers placed earlier count, so each marker gives way to those with lower
            // indices.
            for (const CRect& marker : placed)
                if (free && overlaps(candidate, marker))
                    free = false;
            if (free)
            {
                chosen = candidate;
                break;
            }
        }
        placed.push_back(chosen);
    }
    return placed;
}

} // namespace

bool drawLegend(CFrame* frame, const std::vector<LegendEntry>& entries, double zoom, const std::string& path)
{
    if (!frame)
        return false;
    // The zoom is set before getDeviceSize is read, so the offscreen has the zoomed size: an 855 x
    // 325 panel at 2 gives 1710 x 650.
    frame->setZoom(zoom);
    const CRect device = frame->getDeviceSize();
    COffscreenContext offscreen(static_cast<int32_t>(device.getWidth()), static_cast<int32_t>(device.getHeight()));
    if (!offscreen.isValid())
        return false;
    // The panel is painted first so that the markers are drawn over it.
    offscreen.paintFrame(frame);

    CDrawContext* context = offscreen.getDrawContext();
    context->saveGlobalState();
    // Markers are computed in 1x panel coordinates; scaling by the zoom lines them up with the
    // zoomed picture.
    context->scaleBy(frame->getZoom());
    context->setAntialias(true);
    const std::vector<CRect> markers = placeMarkers(entries, CRect(0, 0, frame->getWidth(), frame->getHeight()));
    const CFontDesc font(kNormalFontSmall.getName(), 10, kBoldFace);
    for (size_t i = 0; i < entries.size(); ++i)
    {
        context->setFillColor(CColor(196, 28, 36, 240));
        context->setFrameColor(kWhiteCColor);
        context->setLineWidth(1.5);
        context->drawEllipse(markers[i], kDrawFilledAndStroked);
        context->setFont(font);
        context->setFontColor(kWhiteCColor);
        // The number is drawn centred in its marker's square.
        context->drawString(std::to_string(entries[i].number), markers[i], kCenterText);
    }
    context->restoreGlobalState();
    // The global state is restored before the snapshot; the result is whether the PNG was saved.
    return offscreen.snapshot().savePNG(path);
}

} // namespace panel_legend
