// Where the command-line verbs write: standard output and error when the program inherited such a
// handle (a script redirected it, or the console companion Reverezaviv.com passed its own); otherwise
// the console of the process that started the program, when it has one; otherwise nowhere, so a
// scheduled task never waits on a window. The handles are found once and kept for the run.
#pragma once

#include <string>

// Writes the text; false when there is nowhere to write it.
bool ConsoleMessages_Out(const std::string& text);
bool ConsoleMessages_Err(const std::string& text);
