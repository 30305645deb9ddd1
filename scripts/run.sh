#!/usr/bin/env bash
# `make run`: builds the program and starts it under Wine on the demo catalogue. It builds only what it
# runs (the program, its console companion Reverezaviv.com, the help file and the demo's programs), not
# the tests and benchmarks.
#
# The demo has a Wine prefix of its own (build/wine/demo-prefix), apart from the test prefix: a copy
# of a pristine prefix (made once, kept in build/wine/demo-pristine) filled by demo_seed.exe, so every
# run starts from the same catalogue. Wine draws into a 1024x768 virtual desktop, which gives windows
# their title bars even without a window manager.
#
#   With $DISPLAY    the program runs on that display; the script returns when it ends.
#   Without          a private Xvfb server on a free display; once the main window is up the screen
#                    is written to build/screenshot.png and the program is ended.
#
# SHORTCUT="<name>" (make run SHORTCUT="Aurora Sketchpad") starts the program with that desktop
# shortcut of the demo prefix on its command line, as if it had been dropped on the program's icon:
# drag-and-uninstall selects the program and opens the uninstall wizard (or says it is not listed).
# The demo's shortcuts: "Aurora Sketchpad", "Granary Recipe Box", "Heron Font Browser 0.9 beta",
# "Kestrel Backup Pro" and "Notepad" (not in the list). Without a display the screenshot waits for
# the wizard or the message.
#
# DEMO_ARCH=win64 (make run DEMO_ARCH=win64) runs the demo in a 64-bit prefix of its own instead
# (build/wine/demo-prefix64, copied from build/wine/demo-pristine64): the program, a 32-bit program, runs
# under WOW64 there and lists the demo's 64-bit programs from the machine's 64-bit registry view beside
# the 32-bit and per-user ones, as on 64-bit Windows; it is copied into "Program Files (x86)". In the
# default 32-bit prefix the 64-bit programs are in the machine's uninstall key.
#
# DPI=<dots per inch> (make run DPI=144) writes that DPI into the demo prefix, as the display settings
# of Windows would (96 is 100%, 144 is 150%, 192 is 200%), so the program and the screenshot show it at
# that scale.
#
# The program goes into "Program Files\Vemo Reverezaviv 2006" of the prefix, where its installer puts
# it, with Reverezaviv.com beside it: the README's command lines work there as written (wine cmd, then
# cd to that folder).
#
# Either way nothing is left running: the prefix's wineserver (and Xvfb) are ended on the way out.
# Wine's own output goes to build/wine/demo.log.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

caption="Vemo Reverezaviv 2006"
state=$root/build/wine
demo_arch=${DEMO_ARCH:-win32}
dpi=${DPI:-}
case "$dpi" in
  '') ;;
  *[!0-9]*)
    echo "make run: DPI is a number of dots per inch (96, 120, 144, 192), not \"$dpi\"" >&2
    exit 2
    ;;
  *)
    if [ "$dpi" -lt 96 ] || [ "$dpi" -gt 480 ]; then
      echo "make run: DPI is between 96 and 480, not $dpi" >&2
      exit 2
    fi
    ;;
esac
case "$demo_arch" in
  win32)
    pristine=$state/demo-pristine
    prefix=$state/demo-prefix
    program_files="Program Files"
    ;;
  win64)
    pristine=$state/demo-pristine64
    prefix=$state/demo-prefix64
    program_files="Program Files (x86)"
    ;;
  *)
    echo "make run: DEMO_ARCH is win32 (the default) or win64, not \"$demo_arch\"" >&2
    exit 2
    ;;
esac
log=$state/demo.log
screenshot=$root/build/screenshot.png
pristine_stamp=$pristine/.demo-pristine
# What the pristine prefix was made with; another recipe or newly installed Wine fonts (which a prefix
# takes in only when it is made) make it again.
pristine_recipe="recipe 3, wine fonts $([ -f /usr/share/wine/fonts/marlett.ttf ] && echo yes || echo no)"
REG='C:\windows\system32\reg.exe'

export WINEARCH=$demo_arch
export WINEDEBUG=-all
export WINEDLLOVERRIDES=mscoree,mshtml=

app_pid=""
xvfb_pid=""
print_dir=""

say() { echo "make run: $*"; }

stop_wine() {
  WINEPREFIX=$1 wineserver -k </dev/null >/dev/null 2>&1
  WINEPREFIX=$1 wineserver -w </dev/null >/dev/null 2>&1
}

cleanup() {
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null; fi
  [ -d "$prefix" ] && stop_wine "$prefix"
  if [ -n "$print_dir" ]; then
    ./scripts/print-session.sh stop
    # The session starts with an empty folder: anything in it now was printed during this run.
    if compgen -G "$print_dir/*.pdf" >/dev/null; then say "printed lists (PDF) are in $print_dir"; fi
  fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

build() {
  # A build directory configured before demo/ existed does not know the demo targets yet.
  if [ -f build/win/build.ninja ] && ! grep -q demo_seed build/win/build.ninja; then
    cmake build/win >/dev/null || return 1
  fi
  # What the demo runs, and nothing else: the program (its console companion comes with it), the help
  # file and the demo's programs.
  ./scripts/build.sh Reverezaviv help_file demo_catalogue
}

# Wine's Tahoma (which MS Shell Dlg, the list's and the dialogs' face, stands for) has Latin, Cyrillic
# and Arabic letters only. For other characters Wine looks in the faces it links Tahoma to, named MS UI
# Gothic, SimSun, Gulim and PMingLiU in that order; none is on a Linux machine, so the demo's Greek and
# Japanese names came out as boxes. Replacements give those names faces fontconfig has, one script
# each in that order: DejaVu Sans (Greek), WenQuanYi Micro Hei (Japanese, Chinese, Korean), Symbola
# (emoji, drawn in one colour). Links in the registry's FontLink\SystemLink do not last: Wine writes
# its own list for Tahoma there whenever a process's code page differs from the last one's.
link_fonts() {
  local key='HKCU\Software\Wine\Fonts\Replacements'
  wine "$REG" add "$key" /v 'MS UI Gothic' /d 'DejaVu Sans' /f
  wine "$REG" add "$key" /v 'SimSun' /d 'WenQuanYi Micro Hei' /f
  wine "$REG" add "$key" /v 'Gulim' /d 'Symbola' /f
  wine "$REG" add "$key" /v 'PMingLiU' /d 'WenQuanYi Micro Hei' /f
}

# A fresh prefix (32-bit, or 64-bit with DEMO_ARCH=win64) with the demo's settings: virtual desktop,
# no debugger on a crash, fonts.
make_pristine() {
  [ "$(cat "$pristine_stamp" 2>/dev/null)" = "$pristine_recipe" ] && return 0
  say "creating the pristine demo prefix${DEMO_ARCH:+ ($demo_arch)} (once)"
  stop_wine "$pristine"
  rm -rf "$pristine"
  mkdir -p "$state"
  (
    unset DISPLAY
    export WINEPREFIX=$pristine
    cd "$state" || exit 1
    wineboot -i
    wineserver -w
    wine "$REG" add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /d '' /f
    wine "$REG" add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Auto /d 0 /f
    if [ "$demo_arch" = win64 ]; then
      # The program and the demo's programs are 32-bit: they read the 32-bit view's AeDebug.
      wine "$REG" add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /d '' /f /reg:32
      wine "$REG" add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Auto /d 0 /f /reg:32
    fi
    wine "$REG" add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f
    wine "$REG" add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Courier New' /d 'Liberation Mono' /f
    wine "$REG" add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Arial' /d 'Liberation Sans' /f
    link_fonts
    wine "$REG" add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f
    wine "$REG" add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f
    wineserver -k
    wineserver -w
    # Debian's Wine does not look for its own fonts where fonts-wine puts them; without Marlett the
    # caption buttons show letters, and without Tahoma the dialogs fall back to another face.
    cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null
    true
  ) </dev/null >>"$log" 2>&1 || return 1
  echo "$pristine_recipe" >"$pristine_stamp"
}

fresh_prefix() {
  stop_wine "$prefix"
  rm -rf "$prefix"
  cp -a "$pristine" "$prefix"
}

# With DPI, the prefix's display setting (what the Display settings of Windows write). Once the display
# is known: the first Wine process of the prefix starts its desktop, which needs the display.
#
# Wine's Tahoma Bold draws its own bold letters at 8 points up to 96 DPI only; from 15 pixels up its
# letters are those of the regular face, so at 150% the task pane's caption and the Details page's
# labels looked plain. From 120 DPI on the demo prefix goes without it, and Wine makes bold from the
# regular face, which it does well at those sizes (and badly at 96 DPI's 11 pixels).
set_dpi() {
  [ -z "$dpi" ] && return 0
  [ "$dpi" -ge 120 ] && rm -f "$prefix/drive_c/windows/Fonts/tahomabd.ttf"
  (cd "$state" && wine "$REG" add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f) \
    </dev/null >>"$log" 2>&1 || { say "could not set the DPI (see $log)"; return 1; }
}

# Starts Xvfb on the first free display from :99 on and sets DISPLAY.
start_xvfb() {
  local n
  for n in $(seq 99 160); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp </dev/null >>"$state/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
      if ! kill -0 "$xvfb_pid" 2>/dev/null; then break; fi
      if xwininfo -root -display ":$n" >/dev/null 2>&1; then
        export DISPLAY=":$n"
        return 0
      fi
      sleep 0.1
    done
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=""
  done
  say "could not start Xvfb (see $state/xvfb.log)"
  return 1
}

# The catalogue (with two backups of programs removed earlier, beside the program), and the program
# itself in that folder of the prefix.
seed() {
  set_dpi || return 1
  (cd "$state" && wine "$root/build/win/demo/bin/demo_seed.exe") </dev/null >>"$log" 2>&1 || {
    say "filling the demo catalogue failed (see $log)"
    return 1
  }
  app_dir="$prefix/drive_c/$program_files/Vemo Reverezaviv 2006"
  mkdir -p "$app_dir"
  cp build/bin/Reverezaviv.exe build/bin/Reverezaviv.com "$app_dir/"
  cp build/bin/*.chm "$app_dir/" 2>/dev/null
  return 0
}

# ImageMagick's import; a program of that name earlier on the PATH may be something else.
find_import() {
  local candidate
  for candidate in "$(command -v import 2>/dev/null)" /usr/bin/import; do
    if [ -n "$candidate" ] && "$candidate" -version 2>/dev/null | grep -q ImageMagick; then
      echo "$candidate"
      return 0
    fi
  done
  return 1
}

# The main window is hidden behind the splash screen at first: wait until it is on screen.
main_window_up() { xwininfo -name "$caption" 2>/dev/null | grep -q IsViewable; }

# With SHORTCUT, the program's argument: that shortcut on the demo prefix's common desktop.
shortcut=${SHORTCUT:-}
app_args=()
if [ -n "$shortcut" ]; then
  case "$shortcut" in *.lnk) ;; *) shortcut="$shortcut.lnk" ;; esac
  app_args=("C:\\users\\Public\\Desktop\\$shortcut")
fi
# What drag-and-uninstall opens over the main window.
shortcut_answer_up() {
  xwininfo -name "Uninstall Program" 2>/dev/null | grep -q IsViewable ||
    xwininfo -name "Application not found." 2>/dev/null | grep -q IsViewable
}

build || exit 1
mkdir -p "$state"
: >"$log"
make_pristine || { say "could not create the demo prefix (see $log)"; exit 1; }
fresh_prefix || exit 1
export WINEPREFIX=$prefix
# File > Print prints on CUPS's PDF printer when CUPS can be started here.
print_dir=$(./scripts/print-session.sh start 2>>"$log") || {
  print_dir=""
  say "no printer: CUPS could not be started (see $log)"
}

if [ -n "${DISPLAY:-}" ]; then
  seed || exit 1
  say "running on $DISPLAY; close the program to end (Wine's output: $log)"
  (cd "$app_dir" && wine Reverezaviv.exe "${app_args[@]}") </dev/null >>"$log" 2>&1
  exit 0
fi

import=$(find_import) || { say "ImageMagick's import is missing"; exit 1; }
start_xvfb || exit 1
seed || exit 1
say "no display: running on Xvfb $DISPLAY"
(cd "$app_dir" && exec wine Reverezaviv.exe "${app_args[@]}") </dev/null >>"$log" 2>&1 &
app_pid=$!

status=0
for _ in $(seq 600); do
  main_window_up && break
  if ! kill -0 "$app_pid" 2>/dev/null; then break; fi
  sleep 0.1
done
if main_window_up; then
  if [ -n "$shortcut" ]; then
    for _ in $(seq 100); do shortcut_answer_up && break; sleep 0.1; done
    shortcut_answer_up || say "SHORTCUT=$SHORTCUT: neither the wizard nor the not-found message appeared"
  fi
  # The screenshot shows a program's details in the task pane: the selected one, or without a
  # shortcut the one named in Cyrillic, next to last. Wine's rich edit draws with the pane's own face
  # alone (Tahoma, no font links), which has no Greek or Japanese letters.
  page_args=(813)
  [ -z "$shortcut" ] && page_args+=(1)
  (cd "$state" && wine "$root/build/win/demo/bin/demo_show_page.exe" "${page_args[@]}") </dev/null >>"$log" 2>&1
  sleep 2  # let the list, its icons and the task pane finish painting
else
  say "the main window did not appear; the screenshot shows what there was"
  status=1
fi
"$import" -display "$DISPLAY" -window root "$screenshot" || status=1
[ -f "$screenshot" ] && say "screenshot written to $screenshot"
exit $status
