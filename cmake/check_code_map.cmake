cmake_minimum_required(VERSION 3.20)
# cmake -DROOT=<project folder> -P check_code_map.cmake
# Fails when the README's code map and src/ disagree: a src/**/*.cpp or .h
# the map does not list, or a file it lists that is not there.
#
# The map is the part of README.md between the lines "<!-- code map -->" and
# "<!-- end of code map -->". A list item starting with a folder in
# backquotes ("- `src/shell/` ...") opens that folder; every file name in
# backquotes after it (`sdlglut.cpp`, `constants.h`) is a file of that folder,
# until the next folder item. A name written with a folder (`shell/parts.h`)
# refers to another folder's file and is not counted.
if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<project folder> -P check_code_map.cmake")
endif()
set(readme ${ROOT}/README.md)
file(READ ${readme} text)
set(open_mark "<!-- code map -->")
set(close_mark "<!-- end of code map -->")
string(FIND "${text}" "${open_mark}" open)
string(FIND "${text}" "${close_mark}" close)
if(open EQUAL -1 OR close EQUAL -1 OR close LESS open)
  message(FATAL_ERROR "${readme}: no code map between \"${open_mark}\" and \"${close_mark}\"")
endif()
string(LENGTH "${open_mark}" skip)
math(EXPR start "${open} + ${skip}")
math(EXPR length "${close} - ${start}")
string(SUBSTRING "${text}" ${start} ${length} map)

# One list entry per line; the characters that mean something to CMake's
# lists are made harmless first.
string(REPLACE ";" "," map "${map}")
string(REPLACE "[" "(" map "${map}")
string(REPLACE "]" ")" map "${map}")
string(REPLACE "\n" ";" lines "${map}")

set(listed)
set(folder)
foreach(line IN LISTS lines)
  if(line MATCHES "^- `src/([A-Za-z0-9_]+/)?`")
    set(folder "${CMAKE_MATCH_1}")
    set(in_map ON)
  endif()
  if(NOT DEFINED in_map)
    continue()
  endif()
  string(REGEX MATCHALL "`[A-Za-z0-9_.]+\\.(cpp|h)`" names "${line}")
  foreach(name IN LISTS names)
    string(REPLACE "`" "" name "${name}")
    list(APPEND listed "src/${folder}${name}")
  endforeach()
endforeach()
list(REMOVE_DUPLICATES listed)

file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/src/*.cpp ${ROOT}/src/*.h)
set(missing ${sources})
if(listed)
  list(REMOVE_ITEM missing ${listed})
endif()
set(stale ${listed})
if(sources)
  list(REMOVE_ITEM stale ${sources})
endif()

set(report)
foreach(path IN LISTS missing)
  get_filename_component(dir ${path} DIRECTORY)
  get_filename_component(name ${path} NAME)
  string(APPEND report "\n  not in the map: ${path} (add `${name}` under `${dir}/`)")
endforeach()
foreach(path IN LISTS stale)
  string(APPEND report "\n  in the map but not in src/: ${path}")
endforeach()
if(report)
  message(FATAL_ERROR "README.md's code map does not match src/:${report}")
endif()
list(LENGTH sources n)
message(STATUS "code map: all ${n} sources of src/ listed")
