// Where the command-line verbs write: standard output and error when the program inherited such a
// handle (a script redirected it, or the console companion Reverezaviv.com passed its own); otherwise
// the console of the process that started the program, when it has one; otherwise nowhere, so a
// scheduled task never waits on a window. The handles are found once and kept for the run.
#pragma once

#include <windows.h>

#include <string>

// Writes the text; false when there is nowhere to write it.
bool ConsoleMessages_Out(const std::string& text);
bool ConsoleMessages_Err(const std::string& text);

// Writes text (in the process's code page) to output: a console shows bytes in its own code page, so
// it gets the characters through the wide console call; anything else gets the bytes unchanged.
bool ConsoleMessages_WriteText(HANDLE output, const std::string& text);
