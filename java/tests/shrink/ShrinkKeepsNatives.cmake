# SPDX-License-Identifier: Apache-2.0
# Shrinks a small app that uses kestarin.jar (ShrinkApp: the main dictionary
# only) with ProGuard, as a release build of an app shrinks it, and compares
# the natives of the output with those the unshrunk jar declares: every one
# must be there, in its class, under its name, with its signature, or
# JNI_OnLoad fails to register it and the library does not load. Run twice:
# with the platform's default rule alone, which must lose some (or this test
# proves nothing), and with the keep rules the jar carries, which must keep
# them all. The library classes are Java 7's (PlatformSignatures.java), as
# an Android 5.0 app sees them, and the stand-in AssetManager.
# Usage: cmake -DJAVA=java -DJAVAP=javap -DJAR_TOOL=jar -DPROGUARD=proguard
#   -DCT_SYM=.../lib/ct.sym -DKESTARIN_JAR=kestarin.jar -DHOST_JAR=kestarin-host.jar
#   -DAPP_JAR=kestarin-shrink-app.jar -DWORK=dir -P ShrinkKeepsNatives.cmake
cmake_minimum_required(VERSION 3.22)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    string(REPLACE ";" " " line "${ARGN}")
    message(FATAL_ERROR "failed (${status}): ${line}\n${out}")
  endif()
endfunction()

# natives(JAR OUT): OUT becomes the list of "class.method descriptor" of
# every native method of every class in JAR (a descriptor's ; and [ written
# as , and {).
function(natives jar out_var)
  execute_process(COMMAND ${JAR_TOOL} tf ${jar} OUTPUT_VARIABLE entries RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot list ${jar}")
  endif()
  string(REGEX MATCHALL "[^\n]+[.]class" class_files "${entries}")
  set(classes "")
  foreach(file IN LISTS class_files)
    string(REGEX REPLACE "[.]class$" "" class "${file}")
    string(REPLACE "/" "." class "${class}")
    list(APPEND classes "${class}")
  endforeach()
  execute_process(COMMAND ${JAVAP} -p -s -cp ${jar} ${classes}
    OUTPUT_VARIABLE listing RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "javap failed on ${jar}")
  endif()
  # javap prints a class header, then each member on a line with its
  # descriptor on the next. A CMake list splits at a semicolon and not
  # inside brackets, so the descriptors' ; and [ are written as , and {.
  string(REPLACE ";" "," listing "${listing}")
  string(REPLACE "[" "{" listing "${listing}")
  string(REPLACE "]" "}" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(found "")
  set(class "")
  set(pending "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[a-z ]*(class|interface) ([^ <]+)")
      set(class "${CMAKE_MATCH_2}")
    elseif(line MATCHES " native .* ([A-Za-z0-9_$]+)\\(")
      set(pending "${class}.${CMAKE_MATCH_1}")
    elseif(pending AND line MATCHES "^ +descriptor: (.+)$")
      list(APPEND found "${pending} ${CMAKE_MATCH_1}")
      set(pending "")
    endif()
  endforeach()
  set(${out_var} "${found}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/rules)
run(${JAVA} ${CMAKE_CURRENT_LIST_DIR}/PlatformSignatures.java ${CT_SYM} 7 ${WORK}/platform.jar)
# The rules as the shrinker of an app build reads them: from the jar.
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${KESTARIN_JAR} META-INF/proguard
  WORKING_DIRECTORY ${WORK}/rules RESULT_VARIABLE status)
file(GLOB shipped_rules ${WORK}/rules/META-INF/proguard/*.pro)
if(NOT status EQUAL 0 OR NOT shipped_rules)
  message(FATAL_ERROR "${KESTARIN_JAR} carries no keep rules in META-INF/proguard/")
endif()

natives(${KESTARIN_JAR} declared)
list(LENGTH declared declared_count)
if(declared_count EQUAL 0)
  message(FATAL_ERROR "no native method found in ${KESTARIN_JAR}")
endif()

# shrink(NAME RULES... OUT): shrinks the app and the jar with the app's entry
# point, the default rule and RULES; OUT becomes the declared natives missing
# from the output.
function(shrink name)
  set(rules ${ARGN})
  list(POP_BACK rules out_var)
  set(config ${WORK}/${name}.pro)
  file(WRITE ${config} "-injars ${APP_JAR}\n-injars ${KESTARIN_JAR}(!META-INF/**)\n"
    "-outjars ${WORK}/${name}.jar\n"
    "-libraryjars ${WORK}/platform.jar\n-libraryjars ${HOST_JAR}\n"
    "-dontpreverify\n-dontnote\n"
    "-keep public class com.kestarin.shrinkapp.ShrinkApp {\n"
    "    public static void suggest(android.content.res.AssetManager);\n}\n"
    "-include ${CMAKE_CURRENT_LIST_DIR}/android-default.pro\n")
  foreach(file IN LISTS rules)
    file(APPEND ${config} "-include ${file}\n")
  endforeach()
  run(${PROGUARD} @${config})
  natives(${WORK}/${name}.jar kept)
  set(missing "")
  foreach(native IN LISTS declared)
    if(NOT native IN_LIST kept)
      list(APPEND missing "${native}")
    endif()
  endforeach()
  set(${out_var} "${missing}" PARENT_SCOPE)
endfunction()

shrink(default-rule default_missing)
list(LENGTH default_missing default_lost)
if(default_lost EQUAL 0)
  message(FATAL_ERROR "the default rule alone kept all ${declared_count} natives: "
    "the app no longer shows what the shipped rules are for")
endif()
math(EXPR default_kept "${declared_count} - ${default_lost}")
message(STATUS "default rule alone: ${default_kept} of ${declared_count} natives kept")

shrink(shipped-rules ${shipped_rules} shipped_missing)
if(shipped_missing)
  string(REPLACE ";" "\n  " listed "${shipped_missing}")
  message(FATAL_ERROR "with the shipped keep rules the shrinker dropped or renamed:\n  ${listed}")
endif()
message(STATUS "with the shipped rules: ${declared_count} of ${declared_count} natives kept")
