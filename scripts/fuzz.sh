#!/usr/bin/env bash
# Fuzzes every libFuzzer target for FUZZ_SECONDS (default 60), starting from its seed corpus.
# New inputs go to build/fuzz/<name>, so the committed seeds stay as they are.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
./scripts/host-build.sh
seconds=${FUZZ_SECONDS:-60}
for src in fuzz/*_fuzz.cpp; do
  name=$(basename "$src" .cpp)
  corpus=${name%_fuzz}
  mkdir -p "build/fuzz/$corpus"
  echo "fuzzing $name for ${seconds}s"
  "build/host/$name" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="build/fuzz/$corpus-" \
      "build/fuzz/$corpus" "fuzz/corpus/$corpus"
done
