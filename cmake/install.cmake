# cmake --install: the program, its data, a launcher, a desktop entry, icons
# and a man page in the usual places under the prefix.
#
#   bin/scrawlix                          launcher (keeps the player's levels in
#                                         $XDG_DATA_HOME/scrawlix/levels)
#   libexec/scrawlix/scrawlix             the program
#   share/scrawlix/data/                  artwork, sound effects, font and the
#                                         built-in levels (data/levels/)
#   share/applications/scrawlix.desktop
#   share/icons/hicolor/NxN/apps/scrawlix.png
#   share/man/man6/scrawlix.6
include(GNUInstallDirs)

set(SCRAWLIX_ICON_SIZES 16 22 24 32 48 64 128 256)
set(SCRAWLIX_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(scrawlix_icons)
foreach(size ${SCRAWLIX_ICON_SIZES})
  list(APPEND scrawlix_icons ${SCRAWLIX_ICON_DIR}/scrawlix-${size}.png)
endforeach()
# Painted like the artwork (tools/CMakeLists.txt): a cross build uses the
# build machine's artgen when it has one, else its own under the emulator.
if(CMAKE_CROSSCOMPILING AND SCRAWLIX_HOST_ARTGEN)
  set(scrawlix_icon_painter ${SCRAWLIX_HOST_ARTGEN})
  set(scrawlix_icon_painter_dep ${SCRAWLIX_HOST_ARTGEN})
elseif(CMAKE_CROSSCOMPILING)
  set(scrawlix_icon_painter ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:artgen>)
  set(scrawlix_icon_painter_dep artgen)
else()
  set(scrawlix_icon_painter artgen)
  set(scrawlix_icon_painter_dep artgen)
endif()
add_custom_command(
  OUTPUT ${scrawlix_icons}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SCRAWLIX_ICON_DIR}
  COMMAND ${scrawlix_icon_painter} --icons ${SCRAWLIX_ICON_DIR}
  DEPENDS ${scrawlix_icon_painter_dep}
  COMMENT "Painting the icons"
  VERBATIM)
add_custom_target(icons ALL DEPENDS ${scrawlix_icons})

# The launcher finds the prefix from its own place, so the installation can
# be moved.
file(RELATIVE_PATH SCRAWLIX_BIN_TO_PREFIX /prefix/${CMAKE_INSTALL_BINDIR} /prefix)
set(SCRAWLIX_LIBEXEC_REL ${CMAKE_INSTALL_LIBEXECDIR}/scrawlix)
set(SCRAWLIX_DATA_REL ${CMAKE_INSTALL_DATADIR}/scrawlix/data)
configure_file(${CMAKE_SOURCE_DIR}/cmake/scrawlix-launcher.sh.in ${CMAKE_BINARY_DIR}/scrawlix-launcher.sh @ONLY)

install(TARGETS scrawlix RUNTIME DESTINATION ${SCRAWLIX_LIBEXEC_REL})
install(PROGRAMS ${CMAKE_BINARY_DIR}/scrawlix-launcher.sh DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME scrawlix)
install(FILES
    ${SCRAWLIX_DATA_DIR}/blackboard.jpg ${SCRAWLIX_DATA_DIR}/blackboard_pow2.jpg
    ${SCRAWLIX_DATA_DIR}/crayle.png ${SCRAWLIX_DATA_DIR}/falloff3.png ${SCRAWLIX_DATA_DIR}/crayle.ttf
  DESTINATION ${SCRAWLIX_DATA_REL})
foreach(s chalk move take question landing step fellout cheer undo)
  install(FILES ${SCRAWLIX_DATA_DIR}/snd_${s}.wav DESTINATION ${SCRAWLIX_DATA_REL})
endforeach()
# The built-in levels (tools/levelgen): data the game only reads.
install(DIRECTORY ${SCRAWLIX_DATA_DIR}/levels DESTINATION ${SCRAWLIX_DATA_REL}
  FILES_MATCHING PATTERN "*.lvl" PATTERN "*.lvl.png")
install(FILES ${CMAKE_SOURCE_DIR}/cmake/scrawlix.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size ${SCRAWLIX_ICON_SIZES})
  install(FILES ${SCRAWLIX_ICON_DIR}/scrawlix-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME scrawlix.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/docs/scrawlix.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
