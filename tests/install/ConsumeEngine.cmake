# SPDX-License-Identifier: Apache-2.0
# Run with cmake -P by the install tests: builds the consumer project in
# consumer/ against the engine and runs it.
#   -DMODE=install     installs BUILD_DIR into WORK/prefix with cmake --install
#                      and builds the consumer with find_package(Kestarin)
#                      (CMAKE_PREFIX_PATH=WORK/prefix); also runs the installed
#                      tool from the prefix with no source tree to lean on.
#   -DMODE=subdirectory builds the consumer with add_subdirectory(SOURCE_DIR)
# Also takes READELF, GENERATOR, CXX_COMPILER, C_COMPILER, LAUNCHER (a compiler
# launcher, may be empty), BUILD_TYPE and FLAGS (compile and link flags the
# engine was built with, e.g. the sanitizers). Any failure is FATAL_ERROR.
cmake_minimum_required(VERSION 3.25)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    string(REPLACE ";" " " line "${ARGN}")
    message(FATAL_ERROR "failed (${status}): ${line}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(configure ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR}/consumer -B ${WORK}/build
  -G ${GENERATOR} -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
  -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_C_COMPILER=${C_COMPILER}
  "-DCMAKE_CXX_FLAGS=${FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${FLAGS}")
if(LAUNCHER)
  list(APPEND configure -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER} -DCMAKE_C_COMPILER_LAUNCHER=${LAUNCHER})
endif()

if(MODE STREQUAL "install")
  set(prefix ${WORK}/prefix)
  run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
  foreach(file include/kestarin/dictionary/StaticWordDictionary.h
               include/kestarin/context/ContextDict.h
               lib/cmake/Kestarin/KestarinConfig.cmake
               bin/kestarin share/kestarin/layouts/arabic.txt share/doc/kestarin/LICENSE)
    if(NOT EXISTS ${prefix}/${file})
      message(FATAL_ERROR "cmake --install did not install ${file}")
    endif()
  endforeach()
  # lib/ holds no library named like one of the platform's, which would
  # shadow it for whatever searches the prefix; the host stand-in
  # libandroid.so lives in lib/kestarin-host/, where the installed JNI
  # library finds it.
  file(GLOB libraries RELATIVE ${prefix}/lib ${prefix}/lib/*.so*)
  foreach(library IN LISTS libraries)
    if(library MATCHES "^lib(android|log|c|m|dl|z|c\\+\\+|c\\+\\+_shared|stdc\\+\\+|sqlite|sqlite3)[.]so")
      message(FATAL_ERROR "cmake --install put ${library}, a platform library's name, in lib/")
    endif()
  endforeach()
  if(EXISTS ${prefix}/lib/libjni_kestarinconime.so)
    if(NOT EXISTS ${prefix}/lib/kestarin-host/libandroid.so)
      message(FATAL_ERROR "cmake --install did not install lib/kestarin-host/libandroid.so")
    endif()
    execute_process(COMMAND ${READELF} -d ${prefix}/lib/libjni_kestarinconime.so OUTPUT_VARIABLE dynamic)
    if(NOT dynamic MATCHES "\\(RUNPATH\\)[^\n]*[[:]\\$ORIGIN/kestarin-host[]:]")
      message(FATAL_ERROR "the installed JNI library's run path leaves out $ORIGIN/kestarin-host:\n${dynamic}")
    endif()
  endif()
  run(${configure} -DCMAKE_PREFIX_PATH=${prefix})
  # The installed tool finds its layouts from where it stands.
  file(WRITE ${WORK}/words.tsv "كتاب\t200\nwork\t100\n")
  run(${prefix}/bin/kestarin makedict ${WORK}/words.tsv -o ${WORK}/words.dict)
  run(${prefix}/bin/kestarin suggest ${WORK}/words.dict wprk)
elseif(MODE STREQUAL "subdirectory")
  run(${configure} -DKESTARIN_SOURCE=${SOURCE_DIR})
else()
  message(FATAL_ERROR "MODE must be install or subdirectory")
endif()
run(${CMAKE_COMMAND} --build ${WORK}/build --target consumer)
run(${WORK}/build/consumer)
