// Runs a /leftovers command line (leftovers_command_line.h) without any window: loads the list, finds
// the entry, searches its leftovers, prints them on standard output and, with /remove, moves the
// checked ones into a leftover set. Errors go to standard error. The exit code is one of
// kLeftoversExit... .
#pragma once

bool LeftoversCommandLine_Is(const char* commandLine);
int LeftoversCommandLine_Run(const char* commandLine);

// The test copy of the program (ReverezavivTest.exe) keeps its leftover sets in a scratch folder:
// this variable names it, taken only for a folder below the temporary folder, and only by the test
// copy, which calls LeftoversCommandLine_ApplyTestBackups once its test registry is in place.
constexpr char kTestBackupsVariable[] = "REVEREZAVIV_TEST_BACKUPS";
void LeftoversCommandLine_ApplyTestBackups();
