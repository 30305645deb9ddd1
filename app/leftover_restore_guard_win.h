// Registers the leftover restore guard (leftover_restore_guard.h) with the leftover sets, with the
// machine's places as the leftover search finds them. Called once at start-up, before the window or
// a command line does anything.
#pragma once

void LeftoverRestoreGuard_Register();
