# Copies the built bundle into a VST 3 folder: cmake -DBUNDLE_DIR=... -DDEST=... -P
if(NOT IS_DIRECTORY "${BUNDLE_DIR}")
  message(FATAL_ERROR "No bundle at ${BUNDLE_DIR}; build first")
endif()
get_filename_component(name "${BUNDLE_DIR}" NAME)
file(REMOVE_RECURSE "${DEST}/${name}")
file(MAKE_DIRECTORY "${DEST}")
file(COPY "${BUNDLE_DIR}" DESTINATION "${DEST}")
message(STATUS "Installed ${name} into ${DEST}")
