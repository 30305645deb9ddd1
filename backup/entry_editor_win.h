// The uninstall entry editor: the dialog in which the user creates an uninstall entry or changes
// the name, uninstall command and icon of one. Opened empty by command 819, for the selected program
// by command 820, and pre-filled with a file dropped on the main window (a shortcut resolved first).
// On OK the entry's key below the uninstall key is created or opened and its "DisplayName",
// "UninstallString" and "DisplayIcon" written: all three for a new entry, for an edit only those the
// user changed (a box's text differs from what it was filled with; an icon was picked or cleared).
// The list is then read again. The icon comes from the icon picker (icon_picker_win.cpp); the chosen
// file and index they share are in icon_choice_win.h. Every write, and its undo, calls the registry
// through registryApi (catalogue/registry_win.h), where tests refuse them.
#pragma once

#include <windows.h>

#include "backup/icon_choice_win.h"
#include "catalogue/uninstall_list_win.h"

extern UninstallItem* EntryInitItem;  // the entry being edited, or null
extern const char* EntryInitDrop;     // the dropped file (or a dropped shortcut's target), or null
extern const char* tcsEntryKeyName;   // the edited entry's key name; null for a new entry
extern int nEntrySource;              // the edited entry's uninstall key (uninstall_source_win.h)
extern HICON hAppEntryIcon;           // the chosen icon; null when none is chosen

// Each runs the dialog and, when it ends with OK, reads the list again. True for OK. A dialog left after a
// refused save whose undo was refused too also reads the list again: the entry may hold part of the edit.
int GUI_NewUninstallEntry(HWND owner);
int GUI_EditUninstallEntry(HWND owner);  // nothing (false) when no program is selected
int GUI_DropEditUninstallEntry(HWND owner, const char* path);

INT_PTR CALLBACK EntryEditor_DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void EntryEditor_OnInitDialog(HWND dialog);
void EntryEditor_OnBrowseUninstallCmd(HWND dialog);
void EntryEditor_OnPickIcon(HWND dialog);
void EntryEditor_OnClearIcon(HWND dialog);
void EntryEditor_OnOk(HWND dialog);
// Writes the entry from the dialog's boxes and the chosen icon. A text longer than the editor holds
// (kEntryTextSize - 1) is refused before anything is written. On failure nothing of a key this write
// created is left behind, values an edit had already written get their old data back, and false is
// returned. Where the registry refuses that undo too, all of it that it lets through is still done: a
// value whose put-back is refused keeps the new data, a new key whose deletion is refused stays with
// whatever of its values could not be deleted.
int EntryEditor_WriteEntry(HWND dialog);
