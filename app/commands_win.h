// Commands 800 to 823: the dispatcher that hands each id to the feature that owns it, the graying of
// the commands that need a selected program, the descriptions shown in the status bar and as
// tooltips, the toolbar with its report drop-down and the About box. The launch operations and the
// selection they gray by are services below (shell/launch_win.h, shell/selection_win.h).
//
// Each command id has one row in the command table of commands_win.cpp, naming the feature that runs it.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "shell/launch_win.h"
#include "shell/selection_win.h"

// Runs the handler of `id` and returns 1; 0 for 803 and for ids outside 800 to 823.
int GUI_OnCommand(unsigned short id, unsigned short code);
void Context_SelectionChanged();
// The command's one-line description, or null (unknown id, or its condition does not hold).
const char* GetCommandDescription(unsigned long id);

// The toolbar, its buttons and images at the window's DPI (nWindowDpi, shell/dpi_win.h).
HWND Tb_CreateWindow(HWND parent);
// Icons firstIconId to firstIconId + 7 at size x size (32 at 96 DPI).
HIMAGELIST HackLoadToolbarImages(unsigned long firstIconId, int size = 32);
// After the window's DPI changed: buttons and images at the new scale.
void Tb_SetDpi(int dpi);
void GUI_ToolbarDropdown(NMTOOLBARA* notification);

// The About box (command 815): modal over the main window.
void GUI_About(HWND owner);
