# SPDX-License-Identifier: Apache-2.0
# Fails unless every DT_NEEDED entry of LIBRARY is one of the libraries an
# Android app may link: liblog, libandroid, libc, libm, libdl and the C++
# runtime (libc++ with the NDK; libstdc++ and libgcc_s on a Debian host).
# ALSO_ALLOWED names further libraries to accept (a list of file names).
# With MIN_LOAD_ALIGN above 0, also fails unless every LOAD segment is
# aligned to at least that many bytes (16384 for phones with 16 KB pages).
# Usage: cmake -DREADELF=readelf -DLIBRARY=libjni_kestarinconime.so [-DMIN_LOAD_ALIGN=16384]
#              [-DALSO_ALLOWED=name...] -P CheckNeeded.cmake
cmake_policy(SET CMP0057 NEW)
execute_process(COMMAND ${READELF} -d ${LIBRARY}
  OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "readelf failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]+\\]" entries "${dynamic}")
set(needed "")
foreach(entry IN LISTS entries)
  string(REGEX REPLACE "^.*\\[([^]]+)\\]$" "\\1" name "${entry}")
  list(APPEND needed "${name}")
endforeach()
if(NOT needed)
  message(FATAL_ERROR "${LIBRARY} has no DT_NEEDED entry at all:\n${dynamic}")
endif()
set(allowed "^(liblog|libandroid|libc|libm|libdl|libc\\+\\+_shared|libc\\+\\+|libstdc\\+\\+|libgcc_s)\\.so(\\.[0-9]+)*$")
set(refused "")
foreach(name IN LISTS needed)
  if(NOT name MATCHES "${allowed}" AND NOT name IN_LIST ALSO_ALLOWED)
    list(APPEND refused "${name}")
  endif()
endforeach()
if(refused)
  message(FATAL_ERROR "${LIBRARY} needs libraries a phone app may not link: ${refused}\n"
    "all entries: ${needed}")
endif()
message(STATUS "needed: ${needed}")

if(MIN_LOAD_ALIGN GREATER 0)
  execute_process(COMMAND ${READELF} -l -W ${LIBRARY}
    OUTPUT_VARIABLE headers RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "readelf -l failed on ${LIBRARY}")
  endif()
  # A LOAD line ends with the segment's alignment, in hex.
  string(REGEX MATCHALL "\n[ ]*LOAD[^\n]*" loads "${headers}")
  if(NOT loads)
    message(FATAL_ERROR "${LIBRARY} has no LOAD segment:\n${headers}")
  endif()
  foreach(load IN LISTS loads)
    if(NOT load MATCHES "(0x[0-9a-fA-F]+)[ ]*$")
      message(FATAL_ERROR "no alignment in the program header line:${load}")
    endif()
    math(EXPR align "${CMAKE_MATCH_1}")
    if(align LESS MIN_LOAD_ALIGN)
      message(FATAL_ERROR "${LIBRARY} has a LOAD segment aligned to ${align} bytes, "
        "below ${MIN_LOAD_ALIGN} (link with -Wl,-z,max-page-size=16384):${load}")
    endif()
  endforeach()
  list(LENGTH loads count)
  message(STATUS "${count} LOAD segments, each aligned to at least ${MIN_LOAD_ALIGN} bytes")
endif()
