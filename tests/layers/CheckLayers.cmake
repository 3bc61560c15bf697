# SPDX-License-Identifier: Apache-2.0
# Run with cmake -P by the test build.LayersIncludeOnlyWhatTheyLink:
#   -DLIST=FILE   lines "SOURCE|FOLDER;FOLDER..." (written by CMakeLists.txt):
#                 a source of an engine library and the folders it may
#                 include from: its own and those of the libraries its
#                 target_link_libraries name.
# Fails, naming every offending include, when a source includes a header
# of a folder its library does not link.
cmake_minimum_required(VERSION 3.25)
file(STRINGS ${LIST} entries)
set(problems "")
foreach(entry ${entries})
  string(FIND "${entry}" "|" bar)
  string(SUBSTRING "${entry}" 0 ${bar} source)
  math(EXPR rest "${bar} + 1")
  string(SUBSTRING "${entry}" ${rest} -1 allowed)
  string(REPLACE "," ";" allowed "${allowed}")
  file(STRINGS ${source} includes REGEX "^#include \"[a-z]+/")
  foreach(line ${includes})
    string(REGEX REPLACE "^#include \"([a-z]+)/.*" "\\1" folder "${line}")
    if(NOT folder IN_LIST allowed)
      string(APPEND problems "\n  ${source}: ${line} (its library links only: ${allowed})")
    endif()
  endforeach()
endforeach()
if(problems)
  message(FATAL_ERROR "includes across layers that no target_link_libraries states:${problems}")
endif()
list(LENGTH entries count)
message(STATUS "${count} sources include only the folders their libraries link")
