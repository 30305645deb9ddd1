// Launching documents, links and command lines through the shell. Both GUI_ calls report a failure
// in the error dialog and return 0; 1 on success. Which part of a command line is the program is
// decided by launch_command.h.
#pragma once

#include "shell/launch_command.h"

// The program and arguments of a command line, decided against the real file system and the
// executable search by the rules of launch_command.h.
LaunchTarget Launch_FindTarget(const char* commandLine);

int GUI_ShellExecute(const char* file, const char* parameters, const char* directory);
int GUI_StringExecute(const char* commandLine);
// The shell's result code: above 32 is success. Starts nothing when no program is found (2) or the
// line is too long (kLaunchCommandTooLong).
int executeCommand(const char* commandLine);
