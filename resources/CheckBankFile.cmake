# cmake -DBANK=... -DOUT=... -P CheckBankFile.cmake
# Copies a supplied cabinet bank into the build after checking its size, so
# a wrong file stops the build with a message instead of a broken plug-in.
set(_expected 9609216) # 1173 tables x 1024 doubles x 8 bytes
if(NOT EXISTS "${BANK}")
  message(FATAL_ERROR "ZELVAR_CABINET_BANK_FILE: ${BANK} does not exist")
endif()
file(SIZE "${BANK}" _size)
if(NOT _size EQUAL _expected)
  message(FATAL_ERROR "ZELVAR_CABINET_BANK_FILE: ${BANK} has ${_size} bytes; a cabinet bank is "
                      "1173 x 1024 little-endian doubles = ${_expected} bytes")
endif()
configure_file("${BANK}" "${OUT}" COPYONLY)
