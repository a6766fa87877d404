# Every resource of the front panel, by the name the editor looks it up
# with: the panel description, then each bitmap it names. This is the one
# list of them. The embedding in CMakeLists.txt next to this file is made
# from it, and so can a Windows resource script be (the description as
# type "DATA", the bitmaps as type "PNG", each name in upper case).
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
