// The uninstall wizard: runs the selected program's own uninstaller, waits for the user to say it
// has finished, then checks whether the entry is gone. A leftover entry can be removed from the list
// (optionally after a backup).
#pragma once

#include <windows.h>

extern int cmd_bCreateBackup;  // "Create Backup" on the finished-with-leftover page, kept for the run

void GUI_UninstallApplication(HWND owner);
INT_PTR CALLBACK auBeginUninstallProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK auUninstallExecuteProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK UninstallFailed_DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK UninstallSuccessful_DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void UninstallFailed_OnOk(HWND dialog);
