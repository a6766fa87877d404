// The background of the main container, 818 x 298: an amplifier front in
// black tolex with chrome corners, a strip of grille cloth, and a cream
// control plate with scales around the knobs and sliders, bezels for the
// meters, dark insets for the menus and the mode switches, engraved
// section lines, a chrome brand plaque and a pilot lamp. It carries no
// text: the panel's labels draw their own. The main container shows the
// top-left 815 x 295 pixels; the three-pixel margin right and below is
// left transparent.
#pragma once

#include "Surface.h"

namespace zelvar::artwork {

Surface renderFaceplate(double scale = 1.0);

} // namespace zelvar::artwork
