# Copies the built bundle into a VST 3 folder and, with VST2_DEST, links the
# library inside it from a VST 2 folder (the same library serves both
# formats): cmake -DBUNDLE_DIR=... -DDEST=... [-DVST2_DEST=...] -P
if(NOT IS_DIRECTORY "${BUNDLE_DIR}")
  message(FATAL_ERROR "No bundle at ${BUNDLE_DIR}; build first")
endif()
get_filename_component(name "${BUNDLE_DIR}" NAME)
get_filename_component(stem "${BUNDLE_DIR}" NAME_WE)
file(REMOVE_RECURSE "${DEST}/${name}")
file(MAKE_DIRECTORY "${DEST}")
file(COPY "${BUNDLE_DIR}" DESTINATION "${DEST}")
message(STATUS "Installed ${name} into ${DEST}")

if(VST2_DEST)
  get_filename_component(library "${DEST}/${name}/Contents/x86_64-linux/${stem}.so" ABSOLUTE)
  file(MAKE_DIRECTORY "${VST2_DEST}")
  file(REMOVE "${VST2_DEST}/${stem}.so")
  file(CREATE_LINK "${library}" "${VST2_DEST}/${stem}.so" SYMBOLIC)
  message(STATUS "Linked ${VST2_DEST}/${stem}.so to ${library}")
endif()
