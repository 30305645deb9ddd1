#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian machine; a no-op when all is present.
set -euo pipefail

need=()
have() { command -v "$1" >/dev/null 2>&1; }
have i686-w64-mingw32-g++-posix || need+=(g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix mingw-w64-i686-dev binutils-mingw-w64-i686)
have wine || need+=(wine wine32:i386 wine64)
dpkg -s wine32:i386 >/dev/null 2>&1 || need+=(wine32:i386)
have Xvfb || need+=(xvfb xauth x11-apps)
have xwininfo || need+=(x11-utils)
have cmake || need+=(cmake)
have ninja || need+=(ninja-build)
have clang || need+=(clang)
# The formatter is pinned: scripts/format-check.sh runs this version.
have clang-format-14 || need+=(clang-format-14)
dpkg -s libclang-rt-14-dev >/dev/null 2>&1 || need+=(libclang-rt-14-dev)
[ -d /usr/src/googletest ] || need+=(googletest)
dpkg -s imagemagick >/dev/null 2>&1 || need+=(imagemagick)
have chmcmd || need+=(fp-utils)
dpkg -s fonts-wine >/dev/null 2>&1 || need+=(fonts-wine)
have make || need+=(make)
dpkg -s fonts-liberation >/dev/null 2>&1 || need+=(fonts-liberation)
# Names in every script: Greek and Cyrillic (DejaVu), Chinese and Japanese (WenQuanYi Micro Hei), and
# emoji drawn in one colour (Symbola), which Wine's GDI finds through fontconfig.
dpkg -s fonts-dejavu-core >/dev/null 2>&1 || need+=(fonts-dejavu-core)
dpkg -s fonts-wqy-microhei >/dev/null 2>&1 || need+=(fonts-wqy-microhei)
dpkg -s fonts-symbola >/dev/null 2>&1 || need+=(fonts-symbola)
have makensis || need+=(nsis)
have zip || need+=(zip)
# The removal tests build a Windows Installer package of their own.
have wixl || need+=(wixl)
# Printing tests: a CUPS server with the PDF printer, Wine's 32-bit CUPS client, PDF readers.
have cupsd || [ -x /usr/sbin/cupsd ] || need+=(cups)
[ -e /usr/lib/cups/backend/cups-pdf ] || need+=(printer-driver-cups-pdf)
have pdftotext || need+=(poppler-utils)
have gs || need+=(ghostscript)
dpkg -s libcups2:i386 >/dev/null 2>&1 || need+=(libcups2:i386)

if [ ${#need[@]} -eq 0 ]; then exit 0; fi

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
echo "Installing: ${need[*]}"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
