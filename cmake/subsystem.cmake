# The game's subsystem targets (see src/CMakeLists.txt).
#
# scrawlix_subsystem(<name> SOURCES <file.cpp...> [HEADERS <file.h...>]
#                    [USES <subsystem...>]
#                    [INTERNAL <header.h...>] [INTERNALS_OF <subsystem...>]
#                    [LIBS <target_link_libraries arguments...>])
# makes the static library scrawlix_<name> from SOURCES (relative to the
# subsystem's folder <name>/ beside the calling CMakeLists.txt), with that
# folder as public include directory, linking the used subsystems publicly. Headers named like the sources belong to the
# subsystem, and so do HEADERS (headers without a source of their own).
# INTERNAL headers belong to it too, but only its own files and
# those of the subsystems that name it in INTERNALS_OF (which must also use
# it) may include them; test suites may not.
function(scrawlix_subsystem name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;HEADERS;USES;INTERNAL;INTERNALS_OF;LIBS")
  set(dir ${CMAKE_CURRENT_SOURCE_DIR}/${name})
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
  set_property(GLOBAL PROPERTY scrawlix_${name}_internal ${arg_INTERNAL})
  foreach(owner ${arg_INTERNALS_OF})
    if(NOT owner IN_LIST arg_USES)
      message(FATAL_ERROR "subsystem ${name}: INTERNALS_OF ${owner} needs USES ${owner}")
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY scrawlix_${name}_internals_of ${arg_INTERNALS_OF})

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

# The headers files of subsystem <name> may not include: those of the
# subsystems it does not use (and is not), and the internal headers of every
# subsystem but itself and those it names in INTERNALS_OF. With SUITE the
# files are a test suite of <name>, which may include the headers of the
# subsystems in WITH too, and no internal header at all. Result in <out>.
function(scrawlix_forbidden_headers name out)
  cmake_parse_arguments(PARSE_ARGV 2 arg "SUITE" "" "WITH")
  get_property(all GLOBAL PROPERTY scrawlix_subsystems)
  get_property(uses GLOBAL PROPERTY scrawlix_${name}_uses)
  get_property(friends GLOBAL PROPERTY scrawlix_${name}_internals_of)
  if(NOT arg_SUITE)
    list(APPEND friends ${name})
  endif()
  set(forbidden)
  foreach(other ${all})
    get_property(h GLOBAL PROPERTY scrawlix_${other}_headers)
    get_property(internal GLOBAL PROPERTY scrawlix_${other}_internal)
    if(NOT other STREQUAL name AND NOT other IN_LIST uses AND NOT other IN_LIST arg_WITH)
      list(APPEND forbidden ${h} ${internal})
    elseif(NOT other IN_LIST friends)
      list(APPEND forbidden ${internal})
    endif()
  endforeach()
  set(${out} ${forbidden} PARENT_SCOPE)
endfunction()

# scrawlix_check_includes(<target> <subsystem> [SUITE [WITH <subsystem...>]]
#                         FILES <files...>): a build step of <target>, rerun
# whenever one of the files changes, that fails when one of them includes a
# header it may not (see scrawlix_forbidden_headers).
function(scrawlix_check_includes target name)
  cmake_parse_arguments(PARSE_ARGV 2 arg "SUITE" "" "WITH;FILES")
  if(arg_SUITE)
    scrawlix_forbidden_headers(${name} forbidden SUITE WITH ${arg_WITH})
  else()
    scrawlix_forbidden_headers(${name} forbidden)
  endif()
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_includes.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DSUBSYSTEM=${name} "-DFILES=${arg_FILES}" "-DFORBIDDEN=${forbidden}"
            -DSTAMP=${stamp} -P ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake
    DEPENDS ${arg_FILES} ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake
    COMMENT "Checking the includes of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${stamp})
endfunction()

# After the last scrawlix_subsystem: attaches the include check to every
# subsystem, and stops configuring when a *.cpp in a subsystem's folder is not
# in its SOURCES, or a *.cpp lies in a folder that is no subsystem's (the
# arguments, relative to the calling folder, are files built otherwise).
function(scrawlix_finish_subsystems)
  set(top ${CMAKE_CURRENT_SOURCE_DIR})
  get_property(all GLOBAL PROPERTY scrawlix_subsystems)
  set(listed)
  foreach(name ${all})
    get_property(sources GLOBAL PROPERTY scrawlix_${name}_sources)
    get_property(headers GLOBAL PROPERTY scrawlix_${name}_headers)
    get_property(internal GLOBAL PROPERTY scrawlix_${name}_internal)
    set(checked)
    foreach(f ${sources} ${headers} ${internal})
      list(APPEND checked ${top}/${name}/${f})
    endforeach()
    scrawlix_check_includes(scrawlix_${name} ${name} FILES ${checked})
    foreach(src ${sources})
      list(APPEND listed ${name}/${src})
    endforeach()
  endforeach()
  file(GLOB present CONFIGURE_DEPENDS RELATIVE ${top} ${top}/*.cpp ${top}/*/*.cpp)
  foreach(src ${present})
    if(NOT src IN_LIST listed AND NOT src IN_LIST ARGN)
      message(FATAL_ERROR "src/${src} belongs to no subsystem: add it to the SOURCES of the subsystem "
                          "named like its folder in src/CMakeLists.txt")
    endif()
  endforeach()
endfunction()
