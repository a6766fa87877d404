// The eleven bitmaps of the front panel: file name, size at 1x, frame
// layout and the function that draws each at a scale.
#pragma once

#include "Surface.h"

#include <functional>
#include <string>
#include <vector>

namespace zelvar::artwork {

struct ArtworkEntry
{
    std::string fileName; // as the panel description names it, ".png" included
    int width;            // pixels at 1x, the panel's units
    int height;
    int frames; // stacked top to bottom; 1 for a single image
    std::function<Surface(double scale)> render;

    // The pixel size at a scale: each frame is rounded on its own.
    int pixelWidth(double scale) const { return Surface::pixels(width, scale); }
    int pixelHeight(double scale) const { return frames * Surface::pixels(height / frames, scale); }
};

// The file name of a bitmap drawn at a scale: "knob.png" at 2 is
// "knob@2x.png", at 1.5 "knob@1.5x.png"; at 1 the name itself.
std::string scaledFileName(const std::string& fileName, double scale);

const std::vector<ArtworkEntry>& artworkCatalog();

// The entry of a file name, or null.
const ArtworkEntry* findArtwork(const std::string& fileName);

} // namespace zelvar::artwork
