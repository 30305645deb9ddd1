// Launching documents, links and command lines through the shell. Both GUI_ calls report a failure
// in the error dialog and return 0; 1 on success. Which part of a command line is the program is
// decided by launch_command.h. A command of an entry of the machine's 64-bit view is read in the
// 64-bit file system (`view`, catalogue/native_view_win.h): its System32 is the 64-bit system folder.
#pragma once

#include <string>

#include "catalogue/native_view.h"
#include "shell/launch_command.h"

// The questions of launch_command.h answered by the real file system and executable search, in the
// view given, with the system folder's MsiExec.
LaunchFileSystem Launch_FileSystem(FileView view = FileView::Process);
// The full path of msiexec.exe in the system folder; empty when the folder is not known.
std::string SystemMsiExec();

// The program and arguments of a command line, decided against the real file system and the
// executable search by the rules of launch_command.h. The program is the path as the command names it;
// FileView_Path turns it into the one this process starts.
LaunchTarget Launch_FindTarget(const char* commandLine, FileView view = FileView::Process);

int GUI_ShellExecute(const char* file, const char* parameters, const char* directory);
int GUI_StringExecute(const char* commandLine, FileView view = FileView::Process);
// The shell's result code: above 32 is success. Starts nothing when no program is found (2) or the
// line is too long (kLaunchCommandTooLong).
int executeCommand(const char* commandLine, FileView view = FileView::Process);
