# armhf: ARMv7-A with VFPv3-D16, hard-float EABI (Debian's armhf baseline), as
# on today's ARM Linux handhelds. Use through scripts/cross.sh armhf.
set(SCRAWLIX_ARM_TRIPLET arm-linux-gnueabihf)
set(SCRAWLIX_ARM_FLAGS "")
# Programs run on an emulated Cortex-A7 (ARMv7-A with VFPv4 and NEON).
set(SCRAWLIX_QEMU_ARGS -cpu cortex-a7)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-arm-common.cmake)
