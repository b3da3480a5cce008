# Shared part of the ARM toolchain files: expects SCRAWLIX_ARM_TRIPLET and
# SCRAWLIX_ARM_FLAGS, and SCRAWLIX_SYSROOT (-D on the command line, or the
# environment), a folder with the target's Debian packages unpacked (see
# scripts/make_sysroot.sh). Test programs run under qemu-arm (qemu-aarch64
# for SCRAWLIX_ARM_PROCESSOR aarch64) with that sysroot.
set(CMAKE_SYSTEM_NAME Linux)
if(NOT SCRAWLIX_ARM_PROCESSOR)
  set(SCRAWLIX_ARM_PROCESSOR arm)
endif()
set(CMAKE_SYSTEM_PROCESSOR ${SCRAWLIX_ARM_PROCESSOR})

if(NOT SCRAWLIX_SYSROOT AND DEFINED ENV{SCRAWLIX_SYSROOT})
  set(SCRAWLIX_SYSROOT $ENV{SCRAWLIX_SYSROOT})
endif()
if(NOT SCRAWLIX_SYSROOT OR NOT EXISTS ${SCRAWLIX_SYSROOT}/usr/include)
  message(FATAL_ERROR "SCRAWLIX_SYSROOT must name a sysroot of ${SCRAWLIX_ARM_TRIPLET} packages (scripts/cross.sh makes one)")
endif()
# try_compile projects get their own copy of the toolchain file; pass the sysroot on.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SCRAWLIX_SYSROOT)

set(CMAKE_C_COMPILER ${SCRAWLIX_ARM_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${SCRAWLIX_ARM_TRIPLET}-g++)
set(CMAKE_C_FLAGS_INIT "${SCRAWLIX_ARM_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${SCRAWLIX_ARM_FLAGS}")
set(CMAKE_LIBRARY_ARCHITECTURE ${SCRAWLIX_ARM_TRIPLET})

set(CMAKE_SYSROOT ${SCRAWLIX_SYSROOT})
set(CMAKE_FIND_ROOT_PATH ${SCRAWLIX_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the target's .pc files only and prefixes their paths.
set(ENV{PKG_CONFIG_SYSROOT_DIR} ${SCRAWLIX_SYSROOT})
set(ENV{PKG_CONFIG_LIBDIR}
  "${SCRAWLIX_SYSROOT}/usr/lib/${SCRAWLIX_ARM_TRIPLET}/pkgconfig:${SCRAWLIX_SYSROOT}/usr/lib/pkgconfig:${SCRAWLIX_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# Every test and test discovery runs under the emulator; -L finds the
# target's dynamic loader and libraries in the sysroot.
if(SCRAWLIX_ARM_PROCESSOR STREQUAL "aarch64")
  find_program(SCRAWLIX_QEMU_ARM qemu-aarch64 REQUIRED)
else()
  find_program(SCRAWLIX_QEMU_ARM qemu-arm REQUIRED)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${SCRAWLIX_QEMU_ARM} -L ${SCRAWLIX_SYSROOT} ${SCRAWLIX_QEMU_ARGS})
