#!/usr/bin/env bash
# A real printer for the printing tests and the demo: CUPS with its PDF printer "PDF", whose jobs land
# as PDF files in build/print/pdf (one file per document, labelled with its job number).
#   print-session.sh start   start cupsd unless it runs already, add the PDF printer, point its output
#                            here; prints the output folder
#   print-session.sh stop    stop cupsd if this script started it
#   print-session.sh dir     prints the output folder
# cupsd is one per machine: a cupsd that was running before is used as it is and left running. Its
# own output goes to build/print/cupsd.log; nothing keeps the caller's stdio open.
set -u
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
state=$root/build/print
out=$state/pdf
started_flag=$state/cupsd.started-here
conf=/etc/cups/cups-pdf.conf
ppd=lsb/usr/cups-pdf/CUPS-PDF_opt.ppd

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi

cups_up() { lpstat -r 2>/dev/null | grep -q 'is running'; }

# Out and Label as we need them: output here, every file named with its job number so copies of the
# same document do not overwrite one another.
configure_pdf_output() {
  [ -f "$conf" ] || return 1
  local want_out="Out $out" want_label="Label 2"
  if grep -qx "$want_out" "$conf" && grep -qx "$want_label" "$conf"; then return 0; fi
  $SUDO sed -i -e '/^#\?Out[[:space:]]/d' -e '/^#\?Label[[:space:]]/d' "$conf" &&
    printf '%s\n%s\n' "$want_out" "$want_label" | $SUDO tee -a "$conf" >/dev/null
}

start() {
  if [ ! -x /usr/sbin/cupsd ] || [ ! -e /usr/lib/cups/backend/cups-pdf ]; then
    echo "print-session: CUPS or its PDF printer is not installed (scripts/setup-deps.sh installs them)" >&2
    return 1
  fi
  mkdir -p "$out"
  rm -f "$out"/*.pdf
  configure_pdf_output || { echo "print-session: cannot configure $conf" >&2; return 1; }
  if ! cups_up; then
    $SUDO mkdir -p /run/cups /var/spool/cups-pdf/SPOOL
    $SUDO /usr/sbin/cupsd </dev/null >>"$state/cupsd.log" 2>&1 || { echo "print-session: cupsd did not start" >&2; return 1; }
    touch "$started_flag"
    for _ in $(seq 100); do cups_up && break; sleep 0.1; done
    cups_up || { echo "print-session: cupsd is not answering" >&2; return 1; }
  fi
  if ! lpstat -p PDF >/dev/null 2>&1; then
    $SUDO lpadmin -p PDF -v cups-pdf:/ -E -m "$ppd" </dev/null >>"$state/cupsd.log" 2>&1 ||
      { echo "print-session: cannot add the PDF printer" >&2; return 1; }
  fi
  $SUDO cupsenable PDF </dev/null >/dev/null 2>&1
  $SUDO cupsaccept PDF </dev/null >/dev/null 2>&1
  $SUDO lpadmin -d PDF </dev/null >/dev/null 2>&1
  echo "$out"
}

stop() {
  [ -f "$started_flag" ] || return 0
  rm -f "$started_flag"
  # Jobs sent just before the end still become their PDF files.
  for _ in $(seq 150); do [ -z "$(lpstat -o 2>/dev/null)" ] && break; sleep 0.1; done
  local pid
  pid=$(cat /run/cups/cupsd.pid 2>/dev/null)
  [ -n "$pid" ] || return 0
  $SUDO kill "$pid" 2>/dev/null
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
  $SUDO kill -9 "$pid" 2>/dev/null
  return 0
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  dir) echo "$out" ;;
  *) echo "usage: $0 start|stop|dir" >&2; exit 2 ;;
esac
