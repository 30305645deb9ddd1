// The main window: start-up and shutdown, the layout, the message loop and dropped files. The window
// globals it sets and the settings it keeps are services below it (shell/app_globals_win.h,
// shell/settings_win.h), so that features reach the windows without knowing the main window.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include "shell/app_globals_win.h"
#include "shell/settings_win.h"

void GUI_Run(int showCommand, const char* commandLine);
int GUI_Init();
void GUI_Shutdown();
void GUI_SaveSettings();
int GUI_InitCommCtrls();
HWND GUI_CreateMainWindow();
HWND GUI_CreateRebarWindow(HWND parent, HWND toolbar);
HWND GUI_CreateStatusWindow(HWND parent);
void MainWnd_OnSize(HWND window);
// WM_DPICHANGED: the window moved to a screen of another scale (dpi), or that screen's scale changed.
// The task pane's fonts, the list's and the toolbar's image lists are made anew at the new DPI, the
// window takes the suggested rectangle (none: it keeps its own) and is laid out again.
void MainWnd_OnDpiChanged(HWND window, int dpi, const RECT* suggested);
LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

void GUI_SetTipText(const char* text);
void GUI_GetTooltipText(NMHDR* request);
void GUI_OnDropFiles(HWND window, HDROP drop);

// One turn of the message loop for a fetched message: accelerators against the main window first,
// then translation and dispatch. The loop of GUI_Run and the tests' message pumps both use it.
void GUI_HandleMessage(HACCEL accelerators, MSG* message);

// Features that take over what the main window receives plug in here (null: nothing happens).
// A file dropped on the main window (the first of the drop), and the command line at start-up.
extern void (*pfnDroppedFile)(HWND owner, const char* path);
extern void (*pfnStartupCommandLine)(const char* commandLine);
