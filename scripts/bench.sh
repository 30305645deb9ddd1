#!/usr/bin/env bash
# Builds and runs every benchmark under Wine; each prints "name: ratio" lines.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
./scripts/build.sh || exit 1
trap './scripts/wine-session.sh stop' EXIT
./scripts/wine-session.sh start || exit 1
status=0
for exe in build/bin/*_bench.exe; do
  [ -e "$exe" ] || continue
  echo "== $(basename "$exe" .exe)"
  ./scripts/wine-run "$exe" || status=1
done
exit $status
