/*
 * Defines the window globals the header declares; only bTaskPaneVisible starts nonzero.
 */
#include "shell/app_globals_win.h"

HINSTANCE global_hInstance;
HWND hWndMain;
HMENU hMenuMain;
HWND hWndToolbar;
HWND hWndRebar;
HWND hWndStatusbar;
HWND hWndTaskPane;
HWND hWndUninstallList;
HWND ui_hwndToolbar;
int bTaskPaneVisible = 1;
