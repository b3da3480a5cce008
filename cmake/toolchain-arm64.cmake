# arm64: AArch64 (ARMv8-A), as on most ARM Linux handhelds of today. Use
# through scripts/cross.sh arm64.
set(SCRAWLIX_ARM_TRIPLET aarch64-linux-gnu)
set(SCRAWLIX_ARM_PROCESSOR aarch64)
set(SCRAWLIX_ARM_FLAGS "")
# Programs run on an emulated Cortex-A53 (the cores of most of those
# handhelds' chips).
set(SCRAWLIX_QEMU_ARGS -cpu cortex-a53)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-arm-common.cmake)
