// Keeps a running window's list up to date when the uninstall keys change behind its back (a removal
// from the command line, an installer, another copy of the program): the keys are watched with
// RegNotifyChangeKeyValue, and a timer of the main window looks at them four times a second. A change
// refreshes the list as View, Refresh List does, at most once a second, and never while the wizard, a
// command or a modal dialog has the window (the main window is disabled, or a hold is taken): then
// as soon as it is let go.
#pragma once

#include <windows.h>

constexpr UINT_PTR kListWatchTimerId = 0x4C57;  // "LW"
constexpr UINT kListWatchIntervalMs = 250;

// Starts watching the keys that exist now (missing ones are looked for again at every tick) and the
// timer of `window`. ListWatch_Stop ends both; the main window's destruction ends the timer anyway.
void ListWatch_Start(HWND window);
void ListWatch_Stop();
// The timer's tick (WM_TIMER with kListWatchTimerId to the main window).
void ListWatch_OnTimer();

// While at least one hold is taken, changes wait. The command dispatcher holds the window while a
// command runs, so the wizard's item never goes away under it.
void ListWatch_Hold();
void ListWatch_Release();

// Called after each refresh the watcher makes (null: nothing). The top sets it to bring the selection's
// commands and pages up to date.
extern void (*pfnListWatchRefreshed)();
