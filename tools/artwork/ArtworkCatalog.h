// The eleven bitmaps of the front panel: file name, pixel size, frame
// layout and the function that draws each.
#pragma once

#include "Surface.h"

#include <functional>
#include <string>
#include <vector>

namespace zelvar::artwork {

struct ArtworkEntry
{
    std::string fileName; // as the panel description names it, ".png" included
    int width;
    int height;
    int frames; // stacked top to bottom; 1 for a single image
    std::function<Surface()> render;
};

const std::vector<ArtworkEntry>& artworkCatalog();

// The entry of a file name, or null.
const ArtworkEntry* findArtwork(const std::string& fileName);

} // namespace zelvar::artwork
