// Puts the caller's own compatibility layer back into the program's environment. The console companion
// starts the program under RunAsInvoker and hands the caller's own __COMPAT_LAYER (or its absence) on
// in REVEREZAVIV_CALLER_LAYER (console_companion.h). The layer matters only when a process starts, so
// the program, already running at the rights it was given, restores exactly the caller's layer once,
// first thing: everything it starts (an uninstaller, a document, a support link) inherits it and runs
// as the caller would have run it, an uninstaller that needs administrator rights included.
#pragma once

// Does nothing when the program was not started by the companion (no REVEREZAVIV_CALLER_LAYER).
void CallerLayer_Restore();
