// The command lines that change the machine rather than report on it, for scripts and software
// distribution:
//
//   Reverezaviv.exe /uninstall <entry> [<entry>...] [/quiet] [/leftovers] [/timeout:<minutes>] [/log:<file>]
//   Reverezaviv.exe /restore <file or folder>
//
// Entries are named as entry_argument.h says. Switches are case-insensitive and may start with '-'; a
// token that starts with neither '/' nor '-' is an entry (or the backup). Tokens split by the rules of
// SplitCommandLineArguments. /? anywhere asks for the usage text. <minutes> is a number with a decimal
// fraction if wanted (/timeout:0.5 is thirty seconds), at most a week; the limit is minutes x 60000
// milliseconds rounded, and one below a second is a wrong command line (a limit of nothing would start
// the next uninstaller while the first still runs).
//
// Platform-free: removal_command_line_win.cpp runs them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/command_line_switch.h"
#include "app/entry_argument.h"

// Exit codes of /uninstall; when several apply, the highest is returned.
constexpr int kUninstallExitRemoved = 0;         // every entry removed (or the usage was asked for)
constexpr int kUninstallExitFailed = 1;          // the list could not be read or the journal not written
                                                 // (an entry not run for that is "not-run")
constexpr int kUninstallExitBadCommandLine = 2;  // wrong command line, an ambiguous name among them
constexpr int kUninstallExitNotFound = 3;        // an entry is not in the list
constexpr int kUninstallExitNotRemoved = 4;      // an uninstaller failed or timed out with its entry still
                                                 // there, its entry remained, or /leftovers could not
                                                 // remove (or, with the uninstaller still running,
                                                 // search) the leftovers
constexpr int kUninstallExitNoQuietWay = 5;      // /quiet, and an entry has no quiet way known

// Exit codes of /restore.
constexpr int kRestoreExitRestored = 0;
constexpr int kRestoreExitFailed = 1;  // nothing half-restored is left behind
constexpr int kRestoreExitBadCommandLine = 2;
constexpr int kRestoreExitNoSuchBackup = 3;

constexpr double kDefaultTimeoutMinutes = 30;

enum class RemovalCommandKind { Usage, Uninstall, Restore, Invalid };

struct RemovalCommand {
  RemovalCommandKind kind = RemovalCommandKind::Invalid;
  std::string error;  // Invalid: what is wrong, one sentence
  // /uninstall
  std::vector<std::string> entryTexts;  // as typed, in order; the names of the output lines
  std::vector<EntryArgument> entries;   // the same, parsed
  bool quiet = false;
  bool leftovers = false;
  double timeoutMinutes = kDefaultTimeoutMinutes;    // as given, for the texts
  unsigned long timeoutMilliseconds = 30 * 60000UL;  // the limit itself
  std::string logFile;                               // empty: the journal in the backups folder only
  // /restore
  std::string backup;
};

// Whether the first argument is /uninstall, /restore or /? (the help of every verb).
bool IsRemovalCommandLine(std::string_view commandLine);

RemovalCommand ParseRemovalCommandLine(std::string_view commandLine);

// The usage text of these verbs, lines ended by CR LF.
const char* RemovalCommandUsage();

// The help of every command line, reports, leftovers and removal: what /? shows.
const std::string& CommandLineUsage();
