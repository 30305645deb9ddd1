// Drag-and-uninstall: a shortcut named on the command line at start-up (dropped on the program's
// icon) selects the entry of the program it belongs to and starts the uninstall wizard for it; when
// no entry matches, the user is pointed to the search page. Start-up (app/main_window_win.cpp) calls
// DragAndUninstall once, after the list is loaded and before the message loop runs.
#pragma once

// The item id of the list entry that best matches the shortcut's target and program name, or -1.
int FindApp(const char* targetPath, const char* programName);

// The whole feature for the command line (the text after the program's own name).
void DragAndUninstall(const char* commandLine);
