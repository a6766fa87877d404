# Every resource of the front panel, by the name the editor looks it up
# with: the panel description, then each bitmap it names. This is the one
# list of them. The embedding in CMakeLists.txt next to this file is made
# from it, and so can a Windows resource script be (the description as
# type "DATA", the bitmaps as type "PNG", each name in upper case with its
# '@' written as '$', which the resource compiler does not take).
#
# Each bitmap is also drawn at the scales of ZELVAR_PANEL_BITMAP_SCALES
# for sharper screens, as "name@Sx.png" ("knob@2x.png" for "knob.png");
# ZELVAR_PANEL_SCALED_BITMAPS lists those names, scale by scale.
set(ZELVAR_PANEL_DESCRIPTION vexa.uidesc)
set(ZELVAR_PANEL_BITMAPS
  container_brandek_amp.png
  chickenhead2.png
  chickenhead3.png
  blackplastic.png
  fxknob.png
  whitedust.png
  vsbackshort56.png
  vshandsmall56.png
  medtoggleswitch.png
  vuledon.png
  vuledoff.png
)
set(ZELVAR_PANEL_BITMAP_SCALES 1.5 2 3)

set(ZELVAR_PANEL_SCALED_BITMAPS "")
foreach(scale IN LISTS ZELVAR_PANEL_BITMAP_SCALES)
  foreach(name IN LISTS ZELVAR_PANEL_BITMAPS)
    string(REGEX REPLACE "\\.png$" "@${scale}x.png" _scaled ${name})
    list(APPEND ZELVAR_PANEL_SCALED_BITMAPS ${_scaled})
  endforeach()
endforeach()
