# Strict warnings for our own code; third-party code is compiled without them.
# (-Wnon-virtual-dtor is left out: the VST 3 interfaces are COM-style and
# released through release(), never deleted through a base pointer.)
add_library(zelvar_warnings INTERFACE)
target_compile_options(zelvar_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Woverloaded-virtual
  -Wcast-align -Wdouble-promotion -Wformat=2
  -Wno-unused-parameter)
