#!/usr/bin/env bash
# Every test: the format check, the Windows build under Wine, then the host build under the
# sanitizers (with the layers check and the fuzz corpora replayed through their targets). The Wine
# session is ended whatever happens. The closing line names how many tests were skipped (ctest lists
# them as "(Skipped)" or "(Disabled)"): a run that passes by skipping says so.
#
# T=<regex> (make test T=<regex>) is the quick loop: the same builds and sessions, then only the tests
# whose names match (ctest -R) in build/win and build/host, without the format check.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
status=0
pattern=${T:-}
select=()
[ -n "$pattern" ] && select=(-R "$pattern")

if [ -z "$pattern" ]; then
  ./scripts/format-check.sh || status=1
fi
./scripts/build.sh || exit 1
./scripts/host-build.sh || exit 1
ctest_log=$(mktemp "${TMPDIR:-/tmp}/reverezaviv-ctest.XXXXXX")

trap './scripts/wine-session.sh stop; ./scripts/print-session.sh stop; rm -f "$ctest_log"' EXIT
# The printing tests print on CUPS's PDF printer; without it they fail and say so. Before the Wine
# session: Wine takes in CUPS's printers once per session, when its first process starts.
# A Wine session left running from before (a benchmark, a test run by hand) would keep the printers it
# saw when it started: end it first.
./scripts/wine-session.sh stop
./scripts/print-session.sh start >/dev/null
if ! ./scripts/wine-session.sh start; then
  echo "make test: FAILED (the Wine session did not start)"
  exit 1
fi
(cd build/win && ctest "${select[@]}" --output-on-failure -j"$(nproc)" --timeout 120) | tee -a "$ctest_log" || status=1
./scripts/wine-session.sh stop
./scripts/print-session.sh stop

(cd build/host && ctest "${select[@]}" --output-on-failure -j"$(nproc)") | tee -a "$ctest_log" || status=1

skipped=$(grep -cE '^[[:space:]]*[0-9]+ - .* \((Skipped|Disabled)\)$' "$ctest_log")
if [ $status -ne 0 ]; then
  echo "make test: FAILED ($skipped skipped)"
else
  echo "make test: all tests passed ($skipped skipped)"
fi
exit $status
