# SPDX-License-Identifier: Apache-2.0
# Fails unless every DT_NEEDED entry of LIBRARY is one of the libraries an
# Android app may link: liblog, libandroid, libc, libm, libdl and the C++
# runtime (libc++ with the NDK; libstdc++ and libgcc_s on a Debian host).
# Usage: cmake -DREADELF=readelf -DLIBRARY=libjni_kestarinconime.so -P CheckNeeded.cmake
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
  if(NOT name MATCHES "${allowed}")
    list(APPEND refused "${name}")
  endif()
endforeach()
if(refused)
  message(FATAL_ERROR "${LIBRARY} needs libraries a phone app may not link: ${refused}\n"
    "all entries: ${needed}")
endif()
message(STATUS "needed: ${needed}")
