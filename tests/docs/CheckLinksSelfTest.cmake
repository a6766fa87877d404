# Runs CheckLinks.cmake on the fixture under fixtures/, whose links cover
# what the check must accept (existing files and folders, anchors of
# headings with punctuation and repeats, links from the root, titles, other
# schemes, same-file anchors, code spans and fenced blocks, out/) and what
# it must refuse, and compares the refusals it names with the expected ones.
#
#   cmake -DCHECK=<path of CheckLinks.cmake> -P CheckLinksSelfTest.cmake

cmake_minimum_required(VERSION 3.20)

get_filename_component(here "${CMAKE_CURRENT_LIST_FILE}" DIRECTORY)
execute_process(
  COMMAND "${CMAKE_COMMAND}" -DROOT=${here}/fixtures -P "${CHECK}"
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)

set(expected
  "README.md:13: missing link target 'docs/gone.md'"
  "README.md:13: missing link target 'docs/gone.png'"
  "README.md:14: no heading for '#no-such-heading' in 'docs/guide.md'"
  "README.md:15: missing link target 'outside/riff.wav'"
  "docs/guide.md:11: missing link target '../nothing.md'")

string(REGEX MATCHALL "[^\n]*:[0-9]+: [^\n]*" reported "${output}")
if(result EQUAL 0)
  message(FATAL_ERROR "the check passed a fixture with broken links:\n${output}")
endif()
if(NOT reported STREQUAL expected)
  string(REPLACE ";" "\n" want "${expected}")
  message(FATAL_ERROR "the check reported\n${output}\nand should have reported exactly\n${want}")
endif()
