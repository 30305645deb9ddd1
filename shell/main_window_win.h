// The main window: its globals (set once during start-up; every other module reaches the windows
// here), start-up and shutdown, the layout, the message loop and the five settings that outlive the
// process. main_window_win.cpp holds the window; settings_win.cpp the settings.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

extern HINSTANCE global_hInstance;
extern HWND hWndMain;
extern HMENU hMenuMain;
extern HWND hWndToolbar;
extern HWND hWndRebar;
extern HWND hWndStatusbar;
extern HWND hWndTaskPane;
extern HWND hWndUninstallList;  // the list operations touch the list view only while this is set

// Whether the layout shows the task pane (owned by the pane; 1 at start). The pane takes its place
// only once hWndTaskPane exists; until then the list view spans the full width.
extern int bTaskPaneVisible;

constexpr int kTaskPaneWidth = 210;
constexpr int kSettingDefault = static_cast<int>(0x80000000u);  // "let the platform choose"

// Settings in HKEY_CURRENT_USER\Software\Vemo Reverezaviv\1.0: "WindowX", "WindowY", "WindowWidth",
// "WindowHeight" (the restored rectangle) and "ViewStyle".
int ReadSettingInt(const char* name, int defaultValue);
int WriteSettingInt(const char* name, int value);

void GUI_Run(int showCommand, const char* commandLine);
int GUI_Init();
void GUI_Shutdown();
void GUI_SaveSettings();
int GUI_InitCommCtrls();
HWND GUI_CreateMainWindow();
HWND GUI_CreateRebarWindow(HWND parent, HWND toolbar);
HWND GUI_CreateStatusWindow(HWND parent);
void MainWnd_OnSize(HWND window);
LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

void GUI_SetTipText(const char* text);
void GUI_GetTooltipText(NMHDR* request);
void GUI_OnDropFiles(HWND window, HDROP drop);

// One turn of the message loop for a fetched message: accelerators against the main window first,
// then translation and dispatch. The loop of GUI_Run and the tests' message pumps both use it.
void GUI_HandleMessage(HACCEL accelerators, MSG* message);

// Features that take over what the shell receives plug in here (null: nothing happens).
// A file dropped on the main window (the first of the drop), and the command line at start-up.
extern void (*pfnDroppedFile)(HWND owner, const char* path);
extern void (*pfnStartupCommandLine)(const char* commandLine);
