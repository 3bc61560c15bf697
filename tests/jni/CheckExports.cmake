# SPDX-License-Identifier: Apache-2.0
# Fails unless the defined dynamic symbols of LIBRARY are exactly JNI_OnLoad.
# Usage: cmake -DNM=nm -DLIBRARY=libjni_kestarinconime.so -P CheckExports.cmake
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(STRIP "${symbols}" symbols)
string(REPLACE "\n" ";" lines "${symbols}")
set(names "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^.* " "" name "${line}")
  list(APPEND names "${name}")
endforeach()
if(NOT names STREQUAL "JNI_OnLoad")
  message(FATAL_ERROR "exported symbols of ${LIBRARY} are not just JNI_OnLoad:\n${symbols}")
endif()
message(STATUS "exports: ${names}")
