/*
 * Lists the panel bitmaps with their 1x sizes, frame counts and drawing functions, and looks them
 * up by file name. findArtwork scans the catalog for an exact name, and scaledFileName builds the
 * name under which a scaled copy is stored.
 */
#include "ArtworkCatalog.h"

#include "Faceplate.h"
#include "FaceplateLayout.h"
#include "KnobStyles.h"
#include "LedColumn.h"
#include "SliderParts.h"
#include "ToggleSwitch.h"

#include <cstdio>

namespace zelvar::artwork {

namespace {

ArtworkEntry knob(const char* fileName, KnobStyle style)
{
    // A knob is a vertical filmstrip of kKnobFrames square frames, so its height is the frame size
    // times the frame count; the lambda captures the style by value.
    return {fileName, kKnobFrameSize, kKnobFrameSize * kKnobFrames, kKnobFrames,
            [style](double scale) { return renderKnobFilmstrip(style, scale); }};
}

} // namespace

const std::vector<ArtworkEntry>& artworkCatalog()
{
    // Built once on first use, so the returned reference and the pointers from findArtwork stay
    // valid for the rest of the program.
    static const std::vector<ArtworkEntry> catalog = {
        {"container_brandek_amp.png", kFaceplateWidth, kFaceplateHeight, 1, renderFaceplate},
        knob("chickenhead2.png", KnobStyle::chickenHeadBlack),
        knob("chickenhead3.png", KnobStyle::chickenHeadOxblood),
        knob("blackplastic.png", KnobStyle::blackPlastic),
        knob("fxknob.png", KnobStyle::effects),
        knob("whitedust.png", KnobStyle::whiteDust),
        {"vsbackshort56.png", kSliderTrackWidth, kSliderTrackHeight, 1, renderSliderTrack},
        {"vshandsmall56.png", kSliderHandleSize, kSliderHandleSize, 1, renderSliderHandle},
        {"medtoggleswitch.png", kToggleFrameSize, 2 * kToggleFrameSize, 2, renderToggleSwitch},
        {"vuledon.png", kLedColumnWidth, kLedColumnHeight, 1, [](double scale) { return renderLedColumn(true, scale); }},
        {"vuledoff.png", kLedColumnWidth, kLedColumnHeight, 1, [](double scale) { return renderLedColumn(false, scale); }},
    };
    return catalog;
}

std::string scaledFileName(const std::string& fileName, double scale)
{
    if (scale == 1.0)
        return fileName;
    char suffix[32];
    // %g drops trailing zeros, so 2 gives "@2x" and 1.5 gives "@1.5x".
    std::snprintf(suffix, sizeof(suffix), "@%gx", scale);
    const auto dot = fileName.find_last_of('.');
    if (dot == std::string::npos)
        return fileName + suffix;
    return fileName.substr(0, dot) + suffix + fileName.substr(dot);
}

const ArtworkEntry* findArtwork(const std::string& fileName)
{
    for (const auto& entry : artworkCatalog())
        if (entry.fileName == fileName)
            return &entry;
    return nullptr;
}

} // namespace zelvar::artwork
