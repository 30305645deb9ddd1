#!/usr/bin/env bash
# Configures and builds the platform-free code for the host in build/host: its tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, and the libFuzzer targets (clang).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
if [ ! -f build/host/build.ninja ]; then
  CC=clang CXX=clang++ cmake -S host -B build/host -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
fi
cmake --build build/host -- -j"$(nproc)" "$@"
