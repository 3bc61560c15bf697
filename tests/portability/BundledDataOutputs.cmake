# SPDX-License-Identifier: Apache-2.0
# Compiles the bundled word lists with the built tool and records what the
# build makes of them in OUT: the three images, the suggestions for a fixed
# set of typed words, a context database learned from the bundled sample
# text with a fixed recency stamp, and the words the tool proposes from it.
# Every file depends only on the data and the code, so any two builds (of
# any processor) must write the same bytes; SameOutputs.cmake compares them.
# Usage: cmake -DTOOL=kestarin -DDATA=data -DOUT=folder -P BundledDataOutputs.cmake
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})

# run(output-file args...): runs the tool (by path: a cross build's programs
# run through qemu's binfmt handler), fails on a non-zero exit, and appends
# the command and its standard output to output-file when one is given.
function(run output)
  execute_process(COMMAND ${TOOL} ${ARGN}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "kestarin ${ARGN} failed (${status}):\n${err}")
  endif()
  if(output)
    # The command as typed in the source tree, without the build's paths.
    string(REPLACE ";" " " command "${ARGN}")
    string(REPLACE "${OUT}/" "" command "${command}")
    string(REPLACE "${DATA}/" "data/" command "${command}")
    file(APPEND ${output} "$ kestarin ${command}\n${out}")
  endif()
endfunction()

set(lists ar ${DATA}/ar/words.tsv en ${DATA}/en/words.tsv sample ${DATA}/sample/arabic-small.tsv)
while(lists)
  list(POP_FRONT lists name source)
  run("" makedict ${source} -o ${OUT}/${name}.dict)
endwhile()

set(suggestions ${OUT}/suggestions.txt)
set(arabic --layout ${DATA}/layouts/arabic.txt)
set(latin --layout ${DATA}/layouts/qwerty.txt)
foreach(typed كتب مدرسة العربي فى)
  run(${suggestions} suggest ${OUT}/ar.dict ${typed} ${arabic})
  run(${suggestions} suggest ${OUT}/sample.dict ${typed} ${arabic})
endforeach()
foreach(typed hel teh wrld keyboard)
  run(${suggestions} suggest ${OUT}/en.dict ${typed} ${latin})
endforeach()

set(learned ${OUT}/learned.txt)
run("" learn ${OUT}/learned.db ${DATA}/ar/sample-text.txt --recency 100)
foreach(previous في من على إلى)
  run(${learned} next ${OUT}/learned.db ${previous} --recency 100)
  run(${learned} next ${OUT}/learned.db ${previous} ا ${arabic} --recency 100)
endforeach()
file(SIZE ${learned} size)
if(size EQUAL 0)
  message(FATAL_ERROR "nothing was learned from ${DATA}/ar/sample-text.txt")
endif()
message(STATUS "outputs of the bundled data in ${OUT}")
