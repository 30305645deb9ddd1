// Runs a report command line (report_command_line.h): loads the list without creating any window,
// sets the report choices the command names and writes the file through the same writers as the
// window's report commands, so the file is byte for byte what the window writes. The web report gets
// the default header, as the "Save Web Report" dialog offers it.
//
// Messages: the usage text goes to standard output, errors to standard error, when the program
// inherited such a handle (a script redirected it); otherwise to the console of the process that
// started the program, when it has one (console_messages_win.h). Without any console the usage is shown in a
// message box (a person asked for it) and errors are not shown at all, so a scheduled task never waits on a
// message box; the exit code tells what happened. A console gets the text in its own characters (the wide
// console call, from the process's code page); a redirected handle gets the bytes unchanged.
#pragma once

#include <windows.h>

#include <string>

#include "app/report_command_line.h"
#include "catalogue/uninstall_list_win.h"

// Whether WinMain hands this command line to ReportCommandLine_Run rather than to the window.
bool ReportCommandLine_Is(const char* commandLine);

// What the list reads of each entry for this report: what its lines print, and no more.
UninstallListReads ReportCommandLine_Reads(const ReportCommand& command);

// The whole run; returns the process exit code (kReportExit... of report_command_line.h).
int ReportCommandLine_Run(const char* commandLine);
