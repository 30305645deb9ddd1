// The window globals: the module instance and the main windows, set once during start-up by the
// main window (app/main_window_win.cpp) and read by every module that parents a dialog, reaches a
// bar or the list view. Defined in app_globals_win.cpp, so that features and services see them
// without knowing the main window.
#pragma once

#include <windows.h>

extern HINSTANCE global_hInstance;
extern HWND hWndMain;
extern HMENU hMenuMain;
extern HWND hWndToolbar;
extern HWND hWndRebar;
extern HWND hWndStatusbar;
extern HWND hWndTaskPane;
extern HWND hWndUninstallList;  // the list operations touch the list view only while this is set
extern HWND ui_hwndToolbar;     // the toolbar control itself (hWndToolbar is what the rebar holds)

// Whether the layout shows the task pane (owned by the pane; 1 at start). The pane takes its place
// only once hWndTaskPane exists; until then the list view spans the full width.
extern int bTaskPaneVisible;

constexpr int kTaskPaneWidth = 210;
