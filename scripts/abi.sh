# shellcheck shell=bash disable=SC2034  # triplet, build and sysroot are for the sourcing script
# Sourced by the ARM scripts: sets triplet and build (build-<abi> unless
# SCRAWLIX_BUILD_DIR says otherwise) for the ABI named in $1, or prints the
# usage given in $2 and stops.
abi=${1:-}
case "$abi" in
armel) triplet=arm-linux-gnueabi ;;
armhf) triplet=arm-linux-gnueabihf ;;
arm64) triplet=aarch64-linux-gnu ;;
*) echo "usage: $0 $2" >&2; exit 2 ;;
esac
build=${SCRAWLIX_BUILD_DIR:-$here/build-$abi}
sysroot=$build/sysroot
