cmake_minimum_required(VERSION 3.20)
# cmake -DSUBSYSTEM=<name> -DFILES=<paths> -DFORBIDDEN=<headers> -DSTAMP=<file>
#       -P check_includes.cmake
# Fails when one of FILES has #include "<h>" for a header h in FORBIDDEN (a
# header of a subsystem this one does not use, or an internal header it may
# not see); touches STAMP otherwise.
set(bad)
foreach(f ${FILES})
  file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" inc "${line}")
    if(inc IN_LIST FORBIDDEN)
      list(APPEND bad "${f}: #include \"${inc}\"")
    endif()
  endforeach()
endforeach()
if(bad)
  list(JOIN bad "\n  " text)
  message(FATAL_ERROR "subsystem ${SUBSYSTEM} includes headers of subsystems it does not use, or internal "
                      "headers it may not see (see src/CMakeLists.txt):\n  ${text}")
endif()
file(TOUCH ${STAMP})
