# The GDI drawing back end of the GUI layer (Windows builds), included by
# vstgui/CMakeLists.txt.
target_sources(zelvar_vstgui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/GdiDibSection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GdiText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GdiFontCache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GdiBitmap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CGdiDrawContext.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GdiOffscreen.cpp
)
# stb_image and stb_image_write (Debian's libstb-dev, header-only) decode
# and encode PNG. Only that folder is added: it holds nothing else.
target_include_directories(zelvar_vstgui PRIVATE /usr/include/stb)
# AlphaBlend lives in msimg32.
target_link_libraries(zelvar_vstgui PUBLIC gdi32 msimg32 user32)
