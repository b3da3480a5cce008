cmake_minimum_required(VERSION 3.20)
# cmake -DNM=<nm> -DSEAM=<libscrawlix_testing.a> -DGAME=<program>
#       -DWITH_SEAM=<program that links the seam>
#       [-DWITH_ORACLE=<program that links the renderer's test build>]
#       [-DWITH_PLAIN=<program that links the plain drawing reference>] -P check_no_seam.cmake
# Fails when the game holds any of the test seam. The seam is every global
# symbol the scrawlix_testing library defines, and every symbol named like
# one (sdlglut_test_*, parts_test_*, sound_test_*): the library's symbols must all be named
# so, which also catches seam code compiled into a game file. The same scan
# must find the seam in WITH_SEAM, a program that links it, so that a scan
# which cannot see symbols (a stripped program, another nm output) fails
# instead of passing.
#
# What stays of testing in the game is the layer's one way in for the seam,
# sdlglut::State::test (null unless the seam installs its clock, buttons and
# hooks there): a member, not a symbol, set only by seam code. The game must
# also hold no test switch of its own, named like the ones it once had
# (a save-step hook, a fake clock).
set(pattern "(sdlglut|parts|sound)_test_")
set(switches "test_hook|fake_clock")
# The renderer's oracle switches (vorn::raster_path, vorn::wide_replay),
# defined only in its test build (vorn_test_paths).
set(oracle_pattern "4vorn(11raster_path|11wide_replay)E")
# The screens' plain drawing, the reference the fast one is compared
# against, is chosen with set_fast_drawing, defined only in the screen tests
# (tests/src/screens/plain_draw.cpp); the game once had a fast_drawing switch.
set(plain_pattern "fast_drawing")

# Symbol names from `nm <file> <args...>` (mangled, one per list entry) whose
# type letter matches `types`. Result in <out>.
function(symbols out file types)
  execute_process(COMMAND ${NM} ${ARGN} ${file} OUTPUT_VARIABLE text ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${NM} ${file} failed (${rc}): ${err}")
  endif()
  string(REPLACE "\n" ";" lines "${text}")
  set(names)
  foreach(line ${lines})
    if(line MATCHES "^[0-9a-fA-F ]* (${types}) ([^ ]+)$")
      list(APPEND names ${CMAKE_MATCH_2})
    endif()
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# The seam in <file>: its symbols (any type) that the library defines or
# that are named like seam symbols. Result in <out>.
function(seam_in out file)
  symbols(all ${file} "[A-Za-z?-]")
  set(found)
  foreach(name ${all})
    if(name MATCHES "${pattern}" OR name MATCHES "${oracle_pattern}" OR name MATCHES "${plain_pattern}"
       OR name IN_LIST seam_defined)
      list(APPEND found ${name})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES found)
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Strong global definitions of the library (code, data, read-only data).
symbols(seam_defined ${SEAM} "[TDBR]" --defined-only)
if(NOT seam_defined)
  message(FATAL_ERROR "no symbols found in the seam library ${SEAM}")
endif()
set(misnamed)
foreach(name ${seam_defined})
  if(NOT name MATCHES "${pattern}")
    list(APPEND misnamed ${name})
  endif()
endforeach()
if(misnamed)
  list(JOIN misnamed "\n  " text)
  message(FATAL_ERROR "the seam library defines symbols not named sdlglut_test_*, parts_test_* or sound_test_*:\n  ${text}")
endif()
list(LENGTH seam_defined n_seam)

seam_in(linked ${WITH_SEAM})
if(NOT "_Z17sdlglut_test_openv" IN_LIST linked)
  message(FATAL_ERROR "the scan does not find the seam (sdlglut_test_open) in ${WITH_SEAM}, which links it")
endif()
list(LENGTH linked n_linked)

if(WITH_ORACLE)
  seam_in(oracle ${WITH_ORACLE})
  if(NOT "_ZN4vorn11raster_pathE" IN_LIST oracle OR NOT "_ZN4vorn11wide_replayE" IN_LIST oracle)
    message(FATAL_ERROR "the scan does not find the renderer's oracle switches in ${WITH_ORACLE}, which links them")
  endif()
endif()

if(WITH_PLAIN)
  seam_in(plain ${WITH_PLAIN})
  if(NOT "_Z16set_fast_drawingb" IN_LIST plain)
    message(FATAL_ERROR "the scan does not find the plain drawing's switch (set_fast_drawing) in ${WITH_PLAIN}, which links it")
  endif()
endif()

seam_in(leaked ${GAME})
symbols(game_all ${GAME} "[A-Za-z?-]")
foreach(name ${game_all})
  if(name MATCHES "${switches}")
    list(APPEND leaked ${name})
  endif()
endforeach()
if(leaked)
  list(JOIN leaked "\n  " text)
  message(FATAL_ERROR "the game ${GAME} holds test seam symbols:\n  ${text}")
endif()
message(STATUS "seam: ${n_seam} symbols in the library, ${n_linked} found in ${WITH_SEAM}, none in ${GAME}")
