# Checks the relative links and images of the project's Markdown files:
#
#   cmake -DROOT=<source folder> -P CheckLinks.cmake
#
# Every [text](path) and ![alt](path) in README.md, CONTRIBUTING.md and
# docs/*.md under ROOT must name a file or folder that exists, relative to
# the Markdown file (or to ROOT when the path starts with "/"). A "#anchor"
# after a Markdown file must name one of its headings, as GitHub forms the
# anchors (lower case, punctuation dropped, spaces as "-", "-1", "-2" for
# repeated headings). Links with a scheme (http:, https:, mailto: ...) and
# links to an anchor of the same file are not checked; neither is anything
# in a fenced code block or a `code span`.
#
# Each missing target is printed as FILE:LINE: message, and the script then
# fails.

cmake_minimum_required(VERSION 3.20)

if(NOT DEFINED ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source folder> -P CheckLinks.cmake")
endif()
get_filename_component(ROOT "${ROOT}" ABSOLUTE)

# Paths under ROOT that links may name before they exist. out/ holds what
# `make` writes (the built-in riff through every preset, out/<preset>.wav):
# the player's guide points at those files, but a fresh checkout, where
# this check runs, has not made them yet. Nothing else may be missing.
set(ALLOWED_MISSING_PREFIXES "out/")

# CMake lists split at ";" and treat "[" "]" specially, so the text is
# carried with those three characters replaced while it is cut into lines.
function(_encode text out)
  string(REPLACE "@" "@AT@" text "${text}")
  string(REPLACE ";" "@SC@" text "${text}")
  string(REPLACE "[" "@LB@" text "${text}")
  string(REPLACE "]" "@RB@" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(_decode text out)
  string(REPLACE "@SC@" ";" text "${text}")
  string(REPLACE "@LB@" "[" text "${text}")
  string(REPLACE "@RB@" "]" text "${text}")
  string(REPLACE "@AT@" "@" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The lines of a file as a list of encoded lines, empty lines kept.
function(_read_lines file out)
  file(READ "${file}" text)
  _encode("${text}" text)
  string(REPLACE "\r" "" text "${text}")
  string(REPLACE "\n" ";" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# GitHub's anchors for the headings of a Markdown file.
function(_anchors file out)
  _read_lines("${file}" lines)
  set(anchors "")
  set(in_fence FALSE)
  foreach(line IN LISTS lines)
    if(line MATCHES "^ *(```|~~~)")
      if(in_fence)
        set(in_fence FALSE)
      else()
        set(in_fence TRUE)
      endif()
      continue()
    endif()
    if(in_fence OR NOT line MATCHES "^#+ +(.*)$")
      continue()
    endif()
    _decode("${CMAKE_MATCH_1}" title)
    string(REGEX REPLACE " +#* *$" "" title "${title}")
    string(TOLOWER "${title}" slug)
    # ASCII punctuation but "-" and "_" goes; letters beyond ASCII stay.
    string(REGEX REPLACE "[]!\"#$%&'()*+,./:;<=>?@[\\^`{|}~]" "" slug "${slug}")
    string(REPLACE " " "-" slug "${slug}")
    set(candidate "${slug}")
    set(n 0)
    while("${candidate}" IN_LIST anchors)
      math(EXPR n "${n} + 1")
      set(candidate "${slug}-${n}")
    endwhile()
    list(APPEND anchors "${candidate}")
  endforeach()
  set(${out} "${anchors}" PARENT_SCOPE)
endfunction()

set(files "")
foreach(name README.md CONTRIBUTING.md)
  if(EXISTS "${ROOT}/${name}")
    list(APPEND files "${ROOT}/${name}")
  endif()
endforeach()
file(GLOB doc_files "${ROOT}/docs/*.md")
list(SORT doc_files)
list(APPEND files ${doc_files})
if(NOT files)
  message(FATAL_ERROR "no Markdown files under ${ROOT}")
endif()

set(failures 0)
set(checked 0)
foreach(file IN LISTS files)
  file(RELATIVE_PATH shown "${ROOT}" "${file}")
  get_filename_component(dir "${file}" DIRECTORY)
  _read_lines("${file}" lines)
  set(number 0)
  set(in_fence FALSE)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(line MATCHES "^ *(```|~~~)")
      if(in_fence)
        set(in_fence FALSE)
      else()
        set(in_fence TRUE)
      endif()
      continue()
    endif()
    if(in_fence)
      continue()
    endif()
    string(REGEX REPLACE "`[^`]*`" "" line "${line}")
    # "](target)" or "](target "title")" closes every inline link and image.
    string(REGEX MATCHALL "@RB@\\(<?[^) \t>]+>?( +\"[^\"]*\")?\\)" links "${line}")
    foreach(link IN LISTS links)
      string(REGEX REPLACE "^@RB@\\(<?([^) \t>]+).*$" "\\1" target "${link}")
      _decode("${target}" target)
      if(target MATCHES "^[A-Za-z][A-Za-z0-9+.-]*:" OR target MATCHES "^#")
        continue()
      endif()
      math(EXPR checked "${checked} + 1")
      set(anchor "")
      if(target MATCHES "^([^#]*)#(.*)$")
        set(target "${CMAKE_MATCH_1}")
        set(anchor "${CMAKE_MATCH_2}")
      endif()
      string(REPLACE "%20" " " target "${target}")
      if(target MATCHES "^/")
        set(path "${ROOT}${target}")
      else()
        set(path "${dir}/${target}")
      endif()
      get_filename_component(path "${path}" ABSOLUTE)
      if(NOT EXISTS "${path}")
        file(RELATIVE_PATH from_root "${ROOT}" "${path}")
        set(allowed FALSE)
        foreach(prefix IN LISTS ALLOWED_MISSING_PREFIXES)
          string(FIND "${from_root}" "${prefix}" at)
          if(at EQUAL 0)
            set(allowed TRUE)
          endif()
        endforeach()
        if(NOT allowed)
          message("${shown}:${number}: missing link target '${target}'")
          math(EXPR failures "${failures} + 1")
        endif()
      elseif(NOT anchor STREQUAL "" AND path MATCHES "\\.md$" AND NOT IS_DIRECTORY "${path}")
        _anchors("${path}" anchors)
        if(NOT "${anchor}" IN_LIST anchors)
          message("${shown}:${number}: no heading for '#${anchor}' in '${target}'")
          math(EXPR failures "${failures} + 1")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

list(LENGTH files file_count)
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} broken link(s) in ${file_count} Markdown file(s)")
endif()
message("${checked} relative link(s) in ${file_count} Markdown file(s), none broken")
