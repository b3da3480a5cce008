# The browser build's SDL and FreeType as the targets the desktop build gets
# from pkg-config (PkgConfig::SDL, PkgConfig::FREETYPE).
# SDL 1.2 is emscripten's own emulation: its headers are on the compiler's
# path and its code is linked by default.
add_library(PkgConfig::SDL INTERFACE IMPORTED GLOBAL)

find_path(SCRAWLIX_FREETYPE_INCLUDE_DIR ft2build.h PATH_SUFFIXES freetype2 REQUIRED)
find_library(SCRAWLIX_FREETYPE_LIBRARY freetype REQUIRED)
find_package(ZLIB REQUIRED)
add_library(PkgConfig::FREETYPE INTERFACE IMPORTED GLOBAL)
set_target_properties(PkgConfig::FREETYPE PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${SCRAWLIX_FREETYPE_INCLUDE_DIR}"
  INTERFACE_LINK_LIBRARIES "${SCRAWLIX_FREETYPE_LIBRARY};ZLIB::ZLIB")
