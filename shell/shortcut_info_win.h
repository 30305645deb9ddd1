// Resolving a shortcut (a shell link file) to the file it points to, through the shell's own link
// object. Used by drag-and-uninstall and by the entry editor for a dropped shortcut.
#pragma once

#include "shell/shortcut_path.h"

// True, with the target's path in `targetPath` (kShortcutPathSize bytes), when the shortcut could be
// loaded and resolved and points to a file-system object; false otherwise (a missing or unreadable
// file, a link to a web address or a control panel item). COM is initialised and uninitialised
// around the call, and every interface obtained is released, on every path.
bool ParseShortcutInfo(const char* shortcutPath, char* targetPath);
