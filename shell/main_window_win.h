// The main window's globals: set once during start-up; every other module reaches the windows here.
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
