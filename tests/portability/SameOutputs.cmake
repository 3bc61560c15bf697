# SPDX-License-Identifier: Apache-2.0
# Fails unless every file that BundledDataOutputs.cmake wrote in OUT has the
# same bytes as the one of the reference build in REFERENCE (another build,
# on another processor), so that images, suggestions and learned files agree.
# Usage: cmake -DOUT=folder -DREFERENCE=folder -P SameOutputs.cmake
set(files ar.dict en.dict sample.dict suggestions.txt learned.db learned.txt)
foreach(name IN LISTS files)
  if(NOT EXISTS ${REFERENCE}/${name})
    message(FATAL_ERROR "${REFERENCE}/${name} is missing: run the reference build's "
      "portability.BundledDataOutputs test first (tools/test-cross.sh does)")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/${name} ${REFERENCE}/${name}
    RESULT_VARIABLE differs)
  if(differs)
    file(SHA256 ${OUT}/${name} here)
    file(SHA256 ${REFERENCE}/${name} there)
    list(APPEND different "${name} (${here} here, ${there} in ${REFERENCE})")
  endif()
endforeach()
if(different)
  string(REPLACE ";" "\n  " different "${different}")
  message(FATAL_ERROR "outputs differ from the reference build:\n  ${different}")
endif()
message(STATUS "the same bytes as ${REFERENCE}: ${files}")
