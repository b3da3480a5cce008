# armel: soft-float EABI. The libraries are Debian's armel packages (ARMv5TE);
# the game's own code is built for the handheld's ARM920T (ARMv4T, no FPU) so
# no newer instruction sneaks in. Use through scripts/cross.sh armel.
set(SCRAWLIX_ARM_TRIPLET arm-linux-gnueabi)
set(SCRAWLIX_ARM_FLAGS "-march=armv4t -mtune=arm920t -mfloat-abi=soft")
# Programs run on an emulated ARM926 (ARMv5TE, Debian's armel baseline).
set(SCRAWLIX_QEMU_ARGS -cpu arm926)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-arm-common.cmake)
