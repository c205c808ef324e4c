#!/usr/bin/env bash
# Builds the Debian package orbicap_VERSION_ARCH.deb with CPack.
#   scripts/package.sh                 release build in build-package/, package there
#   scripts/package.sh --arm64         cross release build for arm64 in
#                                      build-package-arm64/, package there
#   scripts/package.sh BUILD [OUTDIR]  package an existing build folder instead
#                                      (native or cross)
# Prints the path of the package it made.
set -euo pipefail
arm64=false
if [ "${1:-}" = --arm64 ]; then
  arm64=true
  shift
fi
# Folders given on the command line are the caller's, not the repository's.
build=${1:-}
out=${2:-}
[ -n "$build" ] && build=$(cd "$build" && pwd)
if [ -n "$out" ]; then
  mkdir -p "$out"
  out=$(cd "$out" && pwd)
fi
cd "$(dirname "$0")/.."
scripts/setup.sh
if $arm64; then
  scripts/setup_arm64.sh
fi
if [ -z "$build" ]; then
  build=build-package
  toolchain=()
  if $arm64; then
    build=build-package-arm64
    toolchain=(--toolchain "$PWD/cmake/toolchains/aarch64-linux-gnu.cmake"
      -DINDI_CLIENT_LIBRARY=/usr/lib/aarch64-linux-gnu/libindiclient.so.1)
  fi
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${toolchain[@]}" \
    -DORBICAP_BUILD_TESTS=OFF -DORBICAP_BUILD_BENCH=OFF >/dev/null
  cmake --build "$build"
fi
build=$(cd "$build" && pwd)
out=${out:-$build}
arch=$(sed -n 's/^set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
arch=${arch:-$(dpkg --print-architecture)}
# dpkg-shlibdeps looks up the libraries of the package's architecture.
DEB_HOST_ARCH=$arch cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 || {
  cat "$out/cpack.log" >&2
  exit 1
}
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
package="$out/orbicap_${version}_${arch}.deb"
test -f "$package" || { echo "CPack made no $package" >&2; exit 1; }
echo "$package"
