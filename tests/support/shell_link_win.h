// Real shortcut files for tests, written through the shell's own link object.
#pragma once

#include <string>

// Writes a shortcut at `linkPath` pointing to the file `targetPath`. False on any failure.
bool WriteShortcut(const std::string& linkPath, const std::string& targetPath);
// Writes a shortcut at `linkPath` to a shell folder that is no file (a CSIDL_ value such as
// CSIDL_CONTROLS or CSIDL_DRIVES).
bool WriteFolderShortcut(const std::string& linkPath, int csidl);
