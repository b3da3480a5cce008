# The game's subsystem targets (see src/CMakeLists.txt).
#
# scrawlix_subsystem(<name> SOURCES <file.cpp...> [HEADERS <file.h...>]
#                    [USES <subsystem...>]
#                    [LIBS <target_link_libraries arguments...>])
# makes the static library scrawlix_<name> from SOURCES (relative to the
# calling folder), with that folder as public include directory, linking the
# used subsystems publicly. Headers named like the sources belong to the
# subsystem, and so do HEADERS (headers without a source of their own).
function(scrawlix_subsystem name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;HEADERS;USES;LIBS")
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  set(files)
  set(headers)
  foreach(src ${arg_SOURCES})
    list(APPEND files ${dir}/${src})
    get_filename_component(base ${src} NAME_WE)
    if(EXISTS ${dir}/${base}.h)
      list(APPEND headers ${base}.h)
    endif()
  endforeach()
  list(APPEND headers ${arg_HEADERS})
  set_property(GLOBAL APPEND PROPERTY scrawlix_subsystems ${name})
  set_property(GLOBAL PROPERTY scrawlix_${name}_headers ${headers})
  set_property(GLOBAL PROPERTY scrawlix_${name}_sources ${arg_SOURCES})
  set_property(GLOBAL PROPERTY scrawlix_${name}_uses ${arg_USES})

  add_library(scrawlix_${name} STATIC ${files})
  target_include_directories(scrawlix_${name} PUBLIC ${dir})
  foreach(used ${arg_USES})
    target_link_libraries(scrawlix_${name} PUBLIC scrawlix_${used})
  endforeach()
  if(arg_LIBS)
    target_link_libraries(scrawlix_${name} ${arg_LIBS})
  endif()
  target_link_libraries(scrawlix_${name} PRIVATE scrawlix_warnings)
endfunction()

# Headers of the subsystems <name> does not use (and is not): the ones it
# may not include. Result in <out>.
function(scrawlix_forbidden_headers name out)
  get_property(all GLOBAL PROPERTY scrawlix_subsystems)
  get_property(uses GLOBAL PROPERTY scrawlix_${name}_uses)
  set(forbidden)
  foreach(other ${all})
    if(NOT other STREQUAL name AND NOT other IN_LIST uses)
      get_property(h GLOBAL PROPERTY scrawlix_${other}_headers)
      list(APPEND forbidden ${h})
    endif()
  endforeach()
  set(${out} ${forbidden} PARENT_SCOPE)
endfunction()

# scrawlix_check_includes(<target> <subsystem> <files...>): a build step of
# <target>, rerun whenever one of the files changes, that fails when one of
# them includes a header of a subsystem <subsystem> does not use.
function(scrawlix_check_includes target name)
  scrawlix_forbidden_headers(${name} forbidden)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_includes.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DSUBSYSTEM=${name} "-DFILES=${ARGN}" "-DFORBIDDEN=${forbidden}"
            -DSTAMP=${stamp} -P ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake
    DEPENDS ${ARGN} ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake
    COMMENT "Checking the includes of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${stamp})
endfunction()

# After the last scrawlix_subsystem: attaches the include check to every
# subsystem, and stops configuring when a *.cpp beside the calling
# CMakeLists.txt is in no subsystem's SOURCES or in more than one (the
# arguments are files built otherwise).
function(scrawlix_finish_subsystems)
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  get_property(all GLOBAL PROPERTY scrawlix_subsystems)
  set(listed)
  foreach(name ${all})
    get_property(sources GLOBAL PROPERTY scrawlix_${name}_sources)
    get_property(headers GLOBAL PROPERTY scrawlix_${name}_headers)
    set(checked)
    foreach(f ${sources} ${headers})
      list(APPEND checked ${dir}/${f})
    endforeach()
    scrawlix_check_includes(scrawlix_${name} ${name} ${checked})
    foreach(src ${sources})
      if(src IN_LIST listed)
        message(FATAL_ERROR "src/${src} is listed in two subsystems in src/CMakeLists.txt")
      endif()
      list(APPEND listed ${src})
    endforeach()
  endforeach()
  file(GLOB present CONFIGURE_DEPENDS RELATIVE ${dir} ${dir}/*.cpp)
  foreach(src ${present})
    if(NOT src IN_LIST listed AND NOT src IN_LIST ARGN)
      message(FATAL_ERROR "src/${src} belongs to no subsystem: add it to the SOURCES of one in src/CMakeLists.txt")
    endif()
  endforeach()
endfunction()
