// The text side of drag-and-uninstall: finding a shortcut's path in the command line, the program
// name taken from the shortcut's file name, and the message shown when no entry matches. No
// Windows here: shell/shortcut_info_win.cpp resolves the shortcut, drag_and_uninstall_win.cpp runs the
// feature.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "shell/shortcut_path.h"

// Longer command lines than kShortcutPathSize - 1 bytes are cut before they are tokenised.

// Cuts the command line into tokens (blanks separate; a double quote opens a token that runs to the
// next double quote or the end) and copies the first token whose text from its last '.' on is ".lnk"
// (A-Z folded) into `shortcutPath` (kShortcutPathSize bytes). False, with the output untouched, when
// there is none.
bool ParseShortcutName(const char* commandLine, char* shortcutPath);

// The name searched for: what follows the last backslash, cut at its first '.'
// ("C:\Links\Foo 1.5 Setup.lnk" gives "Foo 1").
std::string ShortcutProgramName(std::string_view shortcutPath);

// The text of the "Application not found." box, at most kAppNotFoundMessageSize - 1 bytes: a name
// that would not fit is cut.
constexpr std::size_t kAppNotFoundMessageSize = 2048;
std::string AppNotFoundMessage(std::string_view programName);
