#include "shell/main_window_win.h"

HINSTANCE global_hInstance;
HWND hWndMain;
HMENU hMenuMain;
HWND hWndToolbar;
HWND hWndRebar;
HWND hWndStatusbar;
HWND hWndTaskPane;
HWND hWndUninstallList;
int bTaskPaneVisible = 1;
