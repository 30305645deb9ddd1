#!/usr/bin/env bash
# Prepares and runs the Wine side of the test suite.
#   wine-session.sh start   make the 32-bit prefix once (headless, no debugger on crash), then start a
#                           persistent wineserver, the services and a keeper process so each test costs ~0.1 s
#   wine-session.sh stop    end the keeper and the wineserver of this prefix
# Every long-lived process is started with its stdio away from the caller, so nothing holds CI's output open.
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
export WINEPREFIX=${REVEREZAVIV_WINEPREFIX:-$root/build/wine/prefix}
export WINEARCH=win32
export WINEDEBUG=-all
export WINEDLLOVERRIDES=mscoree,mshtml=
unset DISPLAY
state=$(dirname "$WINEPREFIX")
keeper_pid_file=$state/keeper.pid
REG='C:\windows\system32\reg.exe'

make_prefix() {
  [ -f "$WINEPREFIX/.reverezaviv-ready" ] && return 0
  rm -rf "$WINEPREFIX"
  mkdir -p "$state"
  echo "wine-session: creating the test prefix in $WINEPREFIX"
  wineboot -i </dev/null >"$state/wineboot.log" 2>&1
  wineserver -w
  (
    cd "$state" || exit 1
    wine "$REG" add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f
    wine "$REG" add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /d '' /f
    wine "$REG" add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Auto /d 0 /f
    wine "$REG" add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f
    wine "$REG" add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Courier New' /d 'Liberation Mono' /f
    wine "$REG" add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Arial' /d 'Liberation Sans' /f
  ) </dev/null >>"$state/wineboot.log" 2>&1
  wineserver -w
  touch "$WINEPREFIX/.reverezaviv-ready"
}

start() {
  make_prefix
  wineserver -p </dev/null >/dev/null 2>&1
  (cd "$state" && wine cmd /c exit) </dev/null >/dev/null 2>&1
  # Scratch keys of test processes that were killed before they could clean up.
  (cd "$state" && wine "$REG" delete 'HKCU\Software\ReverezavivTests' /f) </dev/null >/dev/null 2>&1
  if ! { [ -f "$keeper_pid_file" ] && kill -0 "$(cat "$keeper_pid_file")" 2>/dev/null; }; then
    (cd "$state" && exec wine notepad.exe) </dev/null >/dev/null 2>&1 &
    echo $! >"$keeper_pid_file"
  fi
}

stop() {
  if [ -f "$keeper_pid_file" ]; then
    kill "$(cat "$keeper_pid_file")" 2>/dev/null
    rm -f "$keeper_pid_file"
  fi
  wineserver -k </dev/null >/dev/null 2>&1
  wineserver -w </dev/null >/dev/null 2>&1
  true
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  *) echo "usage: $0 start|stop" >&2; exit 2 ;;
esac
