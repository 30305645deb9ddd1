// Commands 800 to 821: the dispatcher that hands each id to the feature that owns it, the graying of
// the commands that need a selected program, the descriptions shown in the status bar and as
// tooltips, the toolbar with its report drop-down, the About box, and the two launch operations the
// rest of the program uses to start documents and command lines.
//
// Each command id has one row in the command table of commands_win.cpp, naming the feature that runs it.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "shell/launch_command.h"

// The item id of the selected program as last seen by Context_SelectionChanged; -1 for none. Starts
// at 0, which counts as a selection until the first selection change.
extern int nCurrentSelection;
extern HWND ui_hwndToolbar;

// Runs the handler of `id` and returns 1; 0 for 803 and for ids outside 800 to 821.
int GUI_OnCommand(unsigned short id, unsigned short code);
void Context_SelectionChanged();
// The command's one-line description, or null (unknown id, or its condition does not hold).
const char* GetCommandDescription(unsigned long id);

HWND Tb_CreateWindow(HWND parent);
HIMAGELIST HackLoadToolbarImages(unsigned long firstIconId);
void Tb_EnableButton(int id, int enable);
void GUI_ToolbarDropdown(NMTOOLBARA* notification);

// The About box (command 815): modal over the main window.
void GUI_About(HWND owner);

// Launching. Both report a failure in the error dialog and return 0; 1 on success.
int GUI_ShellExecute(const char* file, const char* parameters, const char* directory);
int GUI_StringExecute(const char* commandLine);
// The shell's result code: above 32 is success. Starts nothing when no program is found (2) or the
// line is too long (kLaunchCommandTooLong).
int executeCommand(const char* commandLine);
