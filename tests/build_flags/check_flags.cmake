cmake_minimum_required(VERSION 3.20)
# Configures the fixture with a forbidden flag in each place a flag can sit, and once clean:
# every forbidden one must stop the configure and name itself, the clean one must pass.
# cmake -DTIDELARK_SOURCE_DIR=... -DSCRATCH=... -P check_flags.cmake
set(fixture ${CMAKE_CURRENT_LIST_DIR}/fixture)
set(cases
    "variable|-ffast-math" "variable|-Ofast" "folder|-ffp-contract=fast" "target|-ffp-contract=on"
    "interface|-funsafe-math-optimizations" "source|-fassociative-math" "target|-ffinite-math-only"
    "none|")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 where)
  list(LENGTH parts n)
  set(flag "")
  if(n GREATER 1)
    list(GET parts 1 flag)
  endif()
  set(build ${SCRATCH}/${where}${flag})
  file(REMOVE_RECURSE ${build})
  set(extra "")
  if(where STREQUAL "variable")
    set(extra "-DCMAKE_CXX_FLAGS=-g ${flag}")
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${fixture} -B ${build} -DTIDELARK_SOURCE_DIR=${TIDELARK_SOURCE_DIR}
            -DWHERE=${where} -DFLAG=${flag} ${extra}
    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  file(REMOVE_RECURSE ${build})
  string(REPLACE "\n" " " said "${err}")
  string(REGEX REPLACE " +" " " said "${said}")
  if(where STREQUAL "none")
    if(NOT code EQUAL 0)
      message(FATAL_ERROR "a build without such flags was refused: ${err}")
    endif()
  elseif(code EQUAL 0)
    message(FATAL_ERROR "${flag} set on the ${where} was let through")
  elseif(NOT said MATCHES "sets ${flag}:")
    message(FATAL_ERROR "${flag} on the ${where} stopped the configure, but not naming it: ${err}")
  endif()
endforeach()
