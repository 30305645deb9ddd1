#!/usr/bin/env bash
# Configures and builds the Windows program and its tests: the build tree is build/win, the program,
# the tests and the help file land in build/bin.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
if [ ! -f build/win/build.ninja ]; then
  cmake -S . -B build/win -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" -DREVEREZAVIV_BIN_DIR="$root/build/bin" >/dev/null
fi
cmake --build build/win -- -j"$(nproc)" "$@"
