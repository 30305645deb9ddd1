// Runs a /trace command line (trace_command_line.h) without any window: records the machine, runs
// the installer and waits for it and everything it starts (at most the time limit; nothing is ever
// ended), records the machine again, writes the trace and prints the entries that appeared and the
// trace's path. With /log every step gets a line before and after it, written through at once.
// Errors go to standard error (console_messages_win.h).
#pragma once

bool TraceCommandLine_Is(const char* commandLine);
int TraceCommandLine_Run(const char* commandLine);
