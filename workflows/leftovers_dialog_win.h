// The user's side of leftovers: the search with its progress window (cancellable), the "Leftovers"
// dialog listing what was found with the evidence for each item, and the removal of the checked items
// into a leftover set. Opened by command 821 for the selected entry and by the uninstall wizard once
// an entry is gone.
#pragma once

#include <windows.h>

#include <vector>

#include "workflows/leftover_rules.h"

// Searches for the program's leftovers and shows them. With nothing found it says so, unless
// quietWhenNone (the wizard asks only when there is something to show). Returns 1 when checked items
// were removed.
int GUI_ShowLeftovers(HWND owner, const LeftoverProgram& program, bool quietWhenNone);
// Command 821: the leftovers of the selected entry.
void GUI_FindLeftovers(HWND owner);

// The dialog alone, on items already found: "Remove" removes the checked ones (1 when they went),
// "Close" removes nothing (0). The check boxes the user changed are written back into items. For a
// program still installed it says so, and Remove is disabled.
int Leftovers_ShowDialog(HWND owner, const std::string& programName, std::vector<LeftoverItem>* items,
                         bool stillInstalled = false);
INT_PTR CALLBACK Leftovers_DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
