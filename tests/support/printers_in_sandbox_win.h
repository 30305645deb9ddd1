// The machine's printers inside a RegistrySandbox. The print spooler keeps its printers in
// HKEY_LOCAL_MACHINE (drivers, ports, the printers themselves) and the default printer in
// HKEY_CURRENT_USER; under a sandbox those roots are scratch keys and no printer is seen. This copies
// the printer registration of the real registry into the sandbox's scratch keys, so a test can print
// on a real printer while the catalogue stays sandboxed. Wine registers CUPS's printers once per
// Wine session, when its first process starts: CUPS must be up before that.
#pragma once

#include "tests/support/registry_sandbox_win.h"

// Copies the printer keys that exist; false when the real registry has no printer at all.
bool CopyPrintersIntoSandbox(const RegistrySandbox& sandbox);
