// Runs the removal command lines (removal_command_line.h) without any window of its own: /uninstall
// runs each entry's uninstaller in turn, waits for it and everything it starts, checks the list and
// writes one line per entry; /restore puts a backup back. Every step goes into the journal
// uninstall-journal.txt in the backups folder (and the /log file) before and after it runs, so a batch
// cut short by a crash or a restart shows how far it got; when the journal cannot be written, nothing
// runs. Messages go where console_messages_win.h says.
#pragma once

// Whether WinMain hands this command line to RemovalCommandLine_Run rather than to the window.
bool RemovalCommandLine_Is(const char* commandLine);

// The whole run; returns the process exit code (removal_command_line.h).
int RemovalCommandLine_Run(const char* commandLine);
