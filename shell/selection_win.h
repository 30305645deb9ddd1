// The selection as the commands see it, and the commands' enabled state in the menu and toolbar.
// The list view reports every selection change through pfnSelectionChanged, which the top of the
// program sets at start-up to the handler that grays commands and updates the task pane; the
// services and features below it never call upwards themselves.
#pragma once

// The item id of the selected program as last seen by the selection handler; -1 for none. Starts at
// 0, which counts as a selection until the first selection change.
extern int nCurrentSelection;

// Called on every selection change of the list view (null: nobody listens).
extern void (*pfnSelectionChanged)();

// Enables or grays command id's toolbar button (no toolbar: nothing happens).
void Tb_EnableButton(int id, int enable);
// Enables or grays command id in the main menu and on the toolbar.
void Selection_EnableCommand(unsigned id, bool enabled);
