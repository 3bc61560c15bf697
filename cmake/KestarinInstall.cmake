# SPDX-License-Identifier: Apache-2.0
# Install rules and the package config, included by the top-level
# CMakeLists.txt when KESTARIN_INSTALL is on. `cmake --install` puts
#   lib/               the engine's static libraries (one per folder, and the
#                      dictionary compiler and decoder) and libjni_kestarinconime.so
#   lib/kestarin-host/ off the phone, the host stand-in libandroid.so, kept out
#                      of lib/ so that it never shadows the platform's library
#   include/kestarin/  the headers of the engine, by folder (text/, dictionary/, ...)
#   bin/kestarin       the command-line tool
#   share/kestarin/    the keyboard layouts
#   share/java/        kestarin.jar and its keep rules, kestarin-consumer-rules.pro
#   lib/cmake/Kestarin the package config: find_package(Kestarin) gives
#                      Kestarin::engine, Kestarin::dictionary_tools, the
#                      per-folder libraries, Kestarin::jni and Kestarin::kestarin.
include(CMakePackageConfigHelpers)

set(KESTARIN_INSTALL_TARGETS kestarin_text kestarin_platform kestarin_containers
  kestarin_storage kestarin_dictionary kestarin_dictionary_tools kestarin_correction kestarin_context
  kestarin_triples kestarin_strip
  kestarin_engine)
# With the device linkage SQLite is one of the engine's static libraries.
if(KESTARIN_DEVICE_LINKAGE)
  list(APPEND KESTARIN_INSTALL_TARGETS kestarin_sqlite)
endif()
if(KESTARIN_JAVA)
  list(APPEND KESTARIN_INSTALL_TARGETS jni_kestarinconime)
  # Off the phone, the JNI library links the host stand-in libandroid.so,
  # installed in a private folder below it and found there through $ORIGIN.
  if(TARGET kestarin_host_libandroid)
    set(KESTARIN_HOST_LIBDIR ${CMAKE_INSTALL_LIBDIR}/kestarin-host)
    install(TARGETS kestarin_host_libandroid EXPORT KestarinTargets
      LIBRARY DESTINATION ${KESTARIN_HOST_LIBDIR})
    set_target_properties(jni_kestarinconime PROPERTIES INSTALL_RPATH "$ORIGIN/kestarin-host")
  endif()
endif()
if(KESTARIN_TOOLS)
  list(APPEND KESTARIN_INSTALL_TARGETS kestarin)
endif()
# The installed tool and JNI library keep the run path of the libraries they
# link outside the build tree (Debian puts liblog under lib/<arch>/android).
foreach(target kestarin jni_kestarinconime)
  if(TARGET ${target})
    set_target_properties(${target} PROPERTIES INSTALL_RPATH_USE_LINK_PATH ON)
  endif()
endforeach()
install(TARGETS ${KESTARIN_INSTALL_TARGETS} EXPORT KestarinTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kestarin)
if(KESTARIN_TOOLS)
  install(FILES ${PROJECT_SOURCE_DIR}/data/layouts/arabic.txt ${PROJECT_SOURCE_DIR}/data/layouts/qwerty.txt
          DESTINATION ${CMAKE_INSTALL_DATADIR}/kestarin/layouts)
endif()
# The jar is built off the phone only; a phone build takes the Java
# classes from the app's own build.
if(TARGET kestarin_java)
  install_jar(kestarin_java DESTINATION ${CMAKE_INSTALL_DATADIR}/java)
  install(FILES ${PROJECT_SOURCE_DIR}/java/src/kestarin-consumer-rules.pro
          DESTINATION ${CMAKE_INSTALL_DATADIR}/java)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/NOTICE
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kestarin)

set(KESTARIN_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Kestarin)
install(EXPORT KestarinTargets NAMESPACE Kestarin:: DESTINATION ${KESTARIN_CMAKE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/KestarinConfig.cmake.in
  ${PROJECT_BINARY_DIR}/KestarinConfig.cmake INSTALL_DESTINATION ${KESTARIN_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/KestarinConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/KestarinConfig.cmake
              ${PROJECT_BINARY_DIR}/KestarinConfigVersion.cmake
        DESTINATION ${KESTARIN_CMAKE_DIR})
