// What a user does to the running shell beyond keys and commands: dropping files on the main window
// and picking a program in the list by its name. Works on the shell that GuiShell started.
#pragma once

#include <string>
#include <vector>

namespace gui {

// Posts a drop of `paths` on the main window (as Explorer would); the next pump delivers it.
void DropFiles(const std::vector<std::string>& paths);
// Selects the row showing `name` as a click would; false (and a test failure) when none shows it.
bool SelectRowNamed(const std::string& name);
bool Listed(const std::string& name);

}  // namespace gui
