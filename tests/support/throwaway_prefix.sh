# Sourced by the end-to-end scripts that run in a throwaway copy of the test prefix (never a user's).
# It makes $work, points Wine at $work/prefix (32-bit, headless, quiet), ends that prefix's wineserver
# and removes $work on exit, and gives the checks the scripts share.
#   source throwaway_prefix.sh <name>      then: copy_test_prefix (after the script's own checks)
# Expects $root (the project's root); sets $work, $source_prefix, $failures.
source_prefix=${REVEREZAVIV_WINEPREFIX:-$root/build/wine/prefix}
work=$(mktemp -d "${TMPDIR:-/tmp}/reverezaviv-${1:?name}.XXXXXX")
export WINEPREFIX=$work/prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
unset DISPLAY
cleanup() {
  wineserver -k </dev/null >/dev/null 2>&1
  wineserver -w </dev/null >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
check() {  # check <description> <command...>
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}
fail_now() { echo "FAILED: $*"; exit 1; }
not() { ! "$@"; }

# The ready test prefix copied into $work; the session's update stamp stays behind with the original.
copy_test_prefix() {
  [ -f "$source_prefix/.reverezaviv-ready" ] || fail_now "no ready test prefix in $source_prefix"
  cp -a "$source_prefix" "$WINEPREFIX" || fail_now "copying the prefix"
  rm -f "$WINEPREFIX/.update-timestamp"
}
