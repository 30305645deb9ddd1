// Installing a program and tracing what it adds, from the command line, without any window:
//
//   Reverezaviv.exe /trace <installer> [/args:<text>] [/timeout:<minutes>] [/log:<file>]
//
// <installer> is a program or a Windows Installer package (.msi, run through MsiExec.exe /i);
// /args: is the installer's own command line (quoted when it holds blanks: "/args:/S /D=C:\App");
// /timeout: how long to wait for the installer and everything it starts (30 minutes; a decimal
// fraction allowed, at most a week); /log: a file that gets a line before and after each step.
// Switches are case-insensitive and may start with '-'. There is no pause for a first run here: the
// machine is recorded again as soon as the installer has ended.
//
// Output: "entry<TAB><source>:<key><TAB><display name>" for every uninstall entry that appeared, then
// "trace<TAB><path of the trace file>". Platform-free: trace_command_line_win.cpp runs it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "backup/trace_file.h"

constexpr int kTraceExitDone = 0;
constexpr int kTraceExitFailed = 1;           // the machine could not be recorded or the trace not written
constexpr int kTraceExitBadCommandLine = 2;   // including an installer that does not exist
constexpr int kTraceExitInstallerFailed = 4;  // another code than 0, 3010, 1641, or past the time limit

constexpr double kTraceDefaultTimeoutMinutes = 30;

enum class TraceCommandKind { Usage, Trace, Invalid };

struct TraceCommand {
  TraceCommandKind kind = TraceCommandKind::Invalid;
  std::string error;  // Invalid: what is wrong, one sentence
  std::string installer;
  std::string arguments;
  double timeoutMinutes = kTraceDefaultTimeoutMinutes;
  std::string logFile;
};

// Whether the first argument is /trace (or -trace).
bool IsTraceCommandLine(std::string_view commandLine);
TraceCommand ParseTraceCommandLine(std::string_view commandLine);

// "entry<TAB><HKLM|HKLM64|HKCU>:<key><TAB><display name>" and "trace<TAB><path>", each ended by CR LF;
// a tab or line break inside a name becomes a blank, so every line stays one line of three fields.
std::string TraceEntryLine(const TraceRecord& entry);
std::string TraceFileLine(std::string_view path);

// The usage text of /trace, lines ended by CR LF, none longer than 79 columns.
const char* TraceCommandUsage();
