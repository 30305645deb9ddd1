// The backup manager of command 816: the modal dialog "Restore Backup" that lists the backup files of
// the backup directory with the application name stored in each and the local date and time the file
// was created, newest first, and restores or deletes the selected one. Each row holds a copy of its file's
// full path as its item data. The uninstall list is refreshed once, when the dialog closes, so restored
// entries appear. Files are read and restored through backup_file_win.h.
#pragma once

#include <windows.h>

#include <string>

// Runs the dialog owned by owner; returns its result (2 once closed).
INT_PTR GUI_Backups(HWND owner);

INT_PTR CALLBACK BackupDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL BackupDlg_OnInitDlg(HWND dialog);
void BackupDlg_RestoreBackup(HWND dialog);
void BackupDlg_DeleteBackup(HWND dialog);
// A backup's creation time (UTC, as the file system holds it) as the list shows it: the local long
// date and the time without seconds, "<long date> <time>" in the user's formats; the date alone when
// the time cannot be formatted, empty when the date cannot.
std::string BackupDlg_TimeText(const FILETIME& created);
// The list view's comparison: the two rows' path copies; the file created later comes first.
int CALLBACK BackupDlg_SortList(LPARAM first, LPARAM second, LPARAM unused);
