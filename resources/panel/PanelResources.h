// The front panel's resources compiled into the library: the panel
// description and its PNG bitmaps, each under the name the editor loads it
// by ("vexa.uidesc", "chickenhead2.png", ...).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zelvar {

struct PanelResource
{
    const char* name;
    const uint8_t* data; // constant data of the library
    size_t size;
};

// The name of the panel description.
inline constexpr const char* kPanelDescriptionResource = "vexa.uidesc";

// Every panel resource: the description first, then the bitmaps.
const std::vector<PanelResource>& panelResources();

// Registers every panel resource with VSTGUI's resource lookup under its
// name, so the editor finds the description and the bitmaps. Call it on
// the user-interface thread before the panel is built; calling it again
// changes nothing.
void registerPanelResources();

} // namespace zelvar
