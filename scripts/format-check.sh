#!/usr/bin/env bash
# Fails (exit 1) when a source file differs from the style of .clang-format, and names the files.
# The version is pinned (Debian bookworm's clang-format-14): another version formats some lines
# differently. `scripts/format-check.sh --fix` formats them in place instead.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
formatter=clang-format-14
if ! command -v "$formatter" >/dev/null 2>&1; then
  echo "format-check: $formatter is missing (scripts/setup-deps.sh installs it)"
  exit 1
fi
mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
if [ "${1:-}" = --fix ]; then
  "$formatter" -i "${files[@]}"
  exit 0
fi
bad=0
for file in "${files[@]}"; do
  if ! "$formatter" --dry-run --Werror "$file" >/dev/null 2>&1; then
    echo "format-check: $file differs from .clang-format ($formatter -i $file)"
    bad=1
  fi
done
[ $bad -eq 0 ] && echo "format-check: every file follows .clang-format"
exit $bad
