#!/usr/bin/env bash
# Prepares and runs the Wine side of the test suite.
#   wine-session.sh start   make the prefixes once (headless, no debugger on a crash), then start a
#                           persistent wineserver, the services and a keeper process in each, so each
#                           test costs ~0.1 s
#   wine-session.sh stop    end the keepers and the wineservers of these prefixes
# Two prefixes: the 32-bit one every test runs in (build/wine/prefix), and a throwaway 64-bit one
# (build/wine/prefix64) where the program runs under WOW64, for the tests of the machine's 64-bit
# registry view; those tests write real keys there, so it is never a prefix of anyone's.
# A prefix that cannot boot, or in which a first program cannot run, fails the start: the tests meant
# for it would otherwise only skip, and a run would pass without them. A machine without 64-bit Wine
# says so with REVEREZAVIV_NO_WOW64=1: then no 64-bit prefix is made, and its tests run in the 32-bit
# one, where they skip (scripts/wine-run).
# Every long-lived process is started with its stdio away from the caller, so nothing holds CI's output open.
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
prefix32=${REVEREZAVIV_WINEPREFIX:-$root/build/wine/prefix}
prefix64=${REVEREZAVIV_WINEPREFIX64:-$root/build/wine/prefix64}
export WINEDEBUG=-all
export WINEDLLOVERRIDES=mscoree,mshtml=
unset DISPLAY
REG='C:\windows\system32\reg.exe'

# Runs in a subshell per prefix: use <prefix> <arch>.
use() {
  export WINEPREFIX=$1 WINEARCH=$2
  state=$(dirname "$WINEPREFIX")
  keeper_pid_file=$state/keeper-$(basename "$WINEPREFIX").pid
}

make_prefix() {
  [ -f "$WINEPREFIX/.reverezaviv-ready" ] && return 0
  rm -rf "$WINEPREFIX"
  mkdir -p "$state"
  log=$state/wineboot-$WINEARCH.log
  echo "wine-session: creating the test prefix in $WINEPREFIX ($WINEARCH)"
  if ! wineboot -i </dev/null >"$log" 2>&1; then
    wineserver -k </dev/null >/dev/null 2>&1
    echo "wine-session: wineboot failed in $WINEPREFIX ($WINEARCH); see $log" >&2
    return 1
  fi
  wineserver -w
  (
    set -e
    cd "$state" || exit 1
    wine "$REG" add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f
    wine "$REG" add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /d '' /f
    wine "$REG" add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Auto /d 0 /f
    wine "$REG" add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f
    wine "$REG" add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Courier New' /d 'Liberation Mono' /f
    wine "$REG" add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Arial' /d 'Liberation Sans' /f
  ) </dev/null >>"$log" 2>&1 || {
    echo "wine-session: setting up $WINEPREFIX ($WINEARCH) failed; see $log" >&2
    return 1
  }
  wineserver -w
  # Marks the prefix whose machine keys tests may write (scripts/wine-run tells the tests).
  if [ "$WINEARCH" = win64 ]; then touch "$WINEPREFIX/.reverezaviv-throwaway-wow64"; fi
  touch "$WINEPREFIX/.reverezaviv-ready"
}

start_one() {
  use "$1" "$2"
  make_prefix || return 1
  wineserver -p </dev/null >/dev/null 2>&1
  if ! (cd "$state" && wine cmd /c exit) </dev/null >/dev/null 2>&1; then
    echo "wine-session: no program runs in $WINEPREFIX ($WINEARCH) ('wine cmd /c exit' failed)" >&2
    return 1
  fi
  # Scratch keys of test processes that were killed before they could clean up.
  (cd "$state" && wine "$REG" delete 'HKCU\Software\ReverezavivTests' /f) </dev/null >/dev/null 2>&1
  if ! { [ -f "$keeper_pid_file" ] && kill -0 "$(cat "$keeper_pid_file")" 2>/dev/null; }; then
    (cd "$state" && exec wine notepad.exe) </dev/null >/dev/null 2>&1 &
    echo $! >"$keeper_pid_file"
  fi
}

stop_one() {
  use "$1" "$2"
  if [ -f "$keeper_pid_file" ]; then
    kill "$(cat "$keeper_pid_file")" 2>/dev/null
    rm -f "$keeper_pid_file"
  fi
  [ -d "$WINEPREFIX" ] || return 0
  wineserver -k </dev/null >/dev/null 2>&1
  wineserver -w </dev/null >/dev/null 2>&1
}

start() {
  (start_one "$prefix32" win32) || return 1
  if [ "${REVEREZAVIV_NO_WOW64:-}" = 1 ]; then
    echo "wine-session: REVEREZAVIV_NO_WOW64=1: no 64-bit prefix; its tests skip" >&2
    return 0
  fi
  if ! (start_one "$prefix64" win64); then
    echo "wine-session: the 64-bit prefix does not work; on a machine without 64-bit Wine set" \
      "REVEREZAVIV_NO_WOW64=1 (its tests then skip)" >&2
    return 1
  fi
}

stop() {
  (stop_one "$prefix32" win32)
  (stop_one "$prefix64" win64)
  true
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  *) echo "usage: $0 start|stop" >&2; exit 2 ;;
esac
