// Runs an /export command line (export_command_line.h) without any window: reads the backup or the
// leftover set, writes its .reg file through a part file moved over the target, and says what it
// wrote on standard output; errors go to standard error, a wrong command line with the usage of
// every verb. The exit code is one of kExportExit... .
#pragma once

bool ExportCommandLine_Is(const char* commandLine);
int ExportCommandLine_Run(const char* commandLine);
