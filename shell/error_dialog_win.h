// The error dialog (resource 170): a formatted description in a read-only text box the user can copy
// to the clipboard; the one place where failed launches are reported. And the help command, which
// opens uninstaller.chm beside the executable through HTML Help, loaded on first use.
#pragma once

#include <windows.h>

#include <string>

// The text the dialog shows; filled by GUI_Error just before it opens. Kept whole, however long.
extern std::string ErrorText;

void GUI_Error(HWND parent, const char* format, ...);
INT_PTR CALLBACK Error_DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

void GUI_HelpTopics();
