// Delete from list: removes a program's entry from the uninstall key without running an uninstaller,
// optionally after a backup, once the user has declined a real uninstall.
#pragma once

#include <windows.h>

extern int bCreateBackup;  // "Create Backup" of the "Delete from List" dialog, kept for the run

int GUI_DeleteFromListOfferUninstall(HWND owner);
int OfferUninstall(HWND owner);
int GUI_DeleteFromList(HWND owner);
INT_PTR CALLBACK OfferUninstall_DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK DFL_DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Shared with the wizard: the backup step and the deletion with its failure message. The entry is the
// item's: its key name in its source (uninstall_source_win.h).
// Backs up when asked; false when the backup failed and the user chose not to go on. The entry is
// held whole for the backup (names and texts exactly; what a backup file cannot hold exactly is named
// in the question), and the next DFL_DeleteEntryAndItem of the same entry deletes that very hold.
bool DFL_BackupOrAsk(HWND owner, bool createBackup, const char* keyName, const char* displayName, int source);
// Deletes the entry and removes its item; when the entry cannot be deleted, says so and keeps the item.
int DFL_DeleteEntryAndItem(HWND owner, int itemId, const char* keyName, int source);
