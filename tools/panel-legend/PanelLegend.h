// The front panel's legend: every control on the panel that is bound to a
// host parameter, numbered in the order a player reads the panel (rows top
// to bottom, each left to right), and the panel drawn with a numbered
// marker beside each of them.
#pragma once

#include "vstgui/lib/CRect.h"

#include <cstdint>
#include <string>
#include <vector>

namespace VSTGUI {
class CFrame;
class CView;
} // namespace VSTGUI

namespace Steinberg::Vst {
class IEditController;
} // namespace Steinberg::Vst

namespace panel_legend {

struct LegendEntry
{
    int number = 0;
    int32_t tag = -1;      // the host parameter's ID
    std::string title;     // the host parameter's title
    VSTGUI::CRect area;    // the control on the panel, in 1x panel coordinates
    bool sideMarker = false; // menus and the IR strip: marker on the left
};

// The panel's bound controls: every control whose tag is a host
// parameter of `controller`, in reading order, numbered from 1.
std::vector<LegendEntry> collectLegend(VSTGUI::CFrame* frame, Steinberg::Vst::IEditController* controller);

// Where an entry's marker sits, in 1x panel coordinates.
VSTGUI::CRect markerArea(const LegendEntry& entry);

// Draws the frame at `zoom` with the markers over it and writes a PNG.
bool drawLegend(VSTGUI::CFrame* frame, const std::vector<LegendEntry>& entries, double zoom,
                const std::string& path);

} // namespace panel_legend
