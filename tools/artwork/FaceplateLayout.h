// Where the panel description puts its controls and its light-on-dark
// labels, in the coordinates of the main container whose background the
// faceplate is. The faceplate draws knob scales, bezels and insets around
// these places; if the description moves a control, move it here too.
#pragma once

namespace zelvar::artwork {

struct PlaceRect
{
    double x;
    double y;
    double width;
    double height;

    double centreX() const { return x + width / 2.0; }
    double centreY() const { return y + height / 2.0; }
    double right() const { return x + width; }
    double bottom() const { return y + height; }
};

// The background bitmap is 818 x 298; the container shows 815 x 295 of it.
constexpr int kFaceplateWidth = 818;
constexpr int kFaceplateHeight = 298;
constexpr double kVisibleWidth = 815.0;
constexpr double kVisibleHeight = 295.0;

// The eleven knobs (42 x 42 views): Bass, Treble, Volume, Cab Vol L,
// Cab Vol R, Width, Mids, Gain, OverDrive, NG2 Threshold, PA Push.
constexpr PlaceRect kKnobPlaces[] = {
    {456, 82, 42, 42},  {266, 82, 42, 42},  {646, 82, 42, 42},  {551, 182, 42, 42},
    {635, 180, 42, 42}, {456, 182, 42, 42}, {361, 82, 42, 42},  {146, 82, 42, 42},
    {46, 182, 42, 42},  {171, 227, 42, 42}, {591, 127, 42, 42},
};

// The two slider tracks (12 x 43): SlopeShift, Trim. The handle is 12
// pixels high and travels the rest of the track.
constexpr PlaceRect kSliderPlaces[] = {{223, 79, 12, 43}, {60, 85, 12, 43}};
constexpr double kSliderHandleHeight = 12.0;

// The four LED meters (17 x 85): InL, OutL, InR, OutR.
constexpr PlaceRect kMeterPlaces[] = {{37, 50, 17, 85}, {719, 50, 17, 85}, {82, 50, 17, 85}, {762, 50, 17, 85}};

// The option menus: Cab, Microphone, MicDistance, MicPosition,
// MicEnvironment, Session stacked in one column, then TSModel and GSModel.
constexpr PlaceRect kCabinetMenuColumn = {265, 155, 64, 120};
constexpr PlaceRect kToneStackMenu = {150, 185, 79, 20};
constexpr PlaceRect kGainStageMenu = {135, 130, 63, 20};

// The mode and source switches with their white labels ("S", "M", "L",
// "R", "Mode/Source") need a dark ground.
constexpr PlaceRect kModeSourceArea = {13, 226, 114, 58};

// The brand label "Orvessa" and the version label.
constexpr PlaceRect kBrandLabel = {575, 255, 143, 22};

} // namespace zelvar::artwork
