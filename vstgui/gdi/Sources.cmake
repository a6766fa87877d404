# The GDI drawing back end of the GUI layer (Windows builds), included by
# vstgui/CMakeLists.txt.
target_sources(zelvar_vstgui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/GdiDibSection.cpp
)
target_link_libraries(zelvar_vstgui PUBLIC gdi32 msimg32 user32)
