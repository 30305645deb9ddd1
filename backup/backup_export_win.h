// The backup manager's "Export .reg ..." (control 1054) and the .reg twins of its rows: the button is
// enabled only for a selected row that has registry items (an entry backup, a leftover set holding
// keys or values); pressing it asks where to save and writes the row's backup there as a .reg file
// (reg_file_win.h), so older backups get their twin too. Deleting an entry backup deletes its twin.
#pragma once

#include <windows.h>

// Enables or grays the button for the selected row of the dialog's list.
void BackupDlg_UpdateExport(HWND dialog);
// Asks for a file name (the save dialog asks before replacing a file) and writes the selected row's
// backup to it; a failure is shown. Nothing selected, or a row without registry items: nothing.
void BackupDlg_ExportBackup(HWND dialog);
// After the backup file at backupPath was deleted: deletes its .reg twin. When a twin stays, says so.
void BackupDlg_DeleteTwin(HWND dialog, const char* backupPath);
