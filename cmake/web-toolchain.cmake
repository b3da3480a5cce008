# Toolchain for the browser build: Debian's emscripten, plus the C libraries
# that scripts/web-deps.sh builds for WebAssembly (zlib, libpng, libjpeg-turbo,
# FreeType, Chipmunk, GoogleTest). They are found by plain find_path /
# find_library / find_package under SCRAWLIX_WEB_DEPS, without pkg-config.
#
#   cmake -S . -B build-web -DCMAKE_TOOLCHAIN_FILE=cmake/web-toolchain.cmake \
#         -DSCRAWLIX_WEB_DEPS=build-web/deps/prefix
set(SCRAWLIX_WEB_DEPS "" CACHE PATH "Prefix of the WebAssembly builds of the C libraries")
if(NOT SCRAWLIX_WEB_DEPS AND DEFINED ENV{SCRAWLIX_WEB_DEPS})
  set(SCRAWLIX_WEB_DEPS "$ENV{SCRAWLIX_WEB_DEPS}")
endif()
# try_compile projects see the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SCRAWLIX_WEB_DEPS)

set(SCRAWLIX_EMSCRIPTEN_ROOT "/usr/share/emscripten" CACHE PATH "emscripten installation")
include("${SCRAWLIX_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake")

if(SCRAWLIX_WEB_DEPS)
  get_filename_component(SCRAWLIX_WEB_DEPS "${SCRAWLIX_WEB_DEPS}" ABSOLUTE)
  list(APPEND CMAKE_FIND_ROOT_PATH "${SCRAWLIX_WEB_DEPS}")
  list(APPEND CMAKE_PREFIX_PATH "${SCRAWLIX_WEB_DEPS}")
  set(ZLIB_ROOT "${SCRAWLIX_WEB_DEPS}")
endif()

# Test programs and generated tools run under node (the machine's node needs
# Debian's node modules and no experimental fetch).
set(CMAKE_CROSSCOMPILING_EMULATOR node --no-experimental-fetch)
# emscripten's link step runs its JavaScript optimizer under the machine's
# node, which finds Debian's node modules (acorn) only through NODE_PATH.
set(CMAKE_C_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
