#!/usr/bin/env bash
# Fuzzes every libFuzzer target (fuzz/*_fuzz.cpp) for FUZZ_SECONDS (default 60), starting from its
# seed corpus. New inputs go to build/fuzz/<name>, so the committed seeds stay as they are.
#
# Each target's coverage is measured twice: over its seeds alone (a run that only replays them) and
# at the end of the fuzzing, and the summary prints both. A target fails when it crashed (on its
# seeds or while fuzzing: a crash, a leak, a time-out or running out of memory, the input kept in
# build/fuzz), or when its seeds reach fewer than 10 edges (min_seed_edges): it is then not reaching
# the code it tests (say, code built without coverage instrumentation). A small parser whose seeds
# already reach every edge it has cannot grow: it is reported as saturated, which is no failure.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
./scripts/host-build.sh
seconds=${FUZZ_SECONDS:-60}
min_seed_edges=10
logs=build/fuzz/logs
mkdir -p "$logs"

# The "cov:" figure of libFuzzer's last status line (DONE, or the last line printed) in a log.
final_cov() { grep -o 'cov: [0-9]*' "$1" | tail -1 | grep -o '[0-9]*' || echo 0; }

summary=()
status=0
for src in fuzz/*_fuzz.cpp; do
  name=$(basename "$src" .cpp)
  corpus=${name%_fuzz}
  mkdir -p "build/fuzz/$corpus"
  seeds_log=$logs/$name.seeds.log
  fuzz_log=$logs/$name.log
  seeds_status=0
  "build/host/$name" -runs=0 "fuzz/corpus/$corpus" >"$seeds_log" 2>&1 || seeds_status=$?
  seed_cov=$(final_cov "$seeds_log")
  echo "fuzzing $name for ${seconds}s (seeds cover $seed_cov)"
  run_status=0
  "build/host/$name" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="build/fuzz/$corpus-" \
      "build/fuzz/$corpus" "fuzz/corpus/$corpus" >"$fuzz_log" 2>&1 || run_status=$?
  cov=$(final_cov "$fuzz_log")
  verdict="grew"
  if [ "$seeds_status" -ne 0 ]; then
    verdict="FAILED: crashed on its seeds (exit $seeds_status, see $seeds_log)"
    status=1
  elif [ "$run_status" -ne 0 ]; then
    verdict="FAILED: crashed (exit $run_status, see $fuzz_log)"
    status=1
  elif [ "$seed_cov" -lt "$min_seed_edges" ]; then
    verdict="FAILED: its seeds reach only $seed_cov edges (fewer than $min_seed_edges)"
    status=1
  elif [ "$cov" -le "$seed_cov" ]; then
    verdict="saturated"
  fi
  line="$name: coverage $seed_cov from the seeds, $cov after ${seconds}s: $verdict"
  echo "$line"
  summary+=("$line")
done

echo
echo "fuzz coverage (libFuzzer edges):"
for line in "${summary[@]}"; do echo "  $line"; done
exit $status
