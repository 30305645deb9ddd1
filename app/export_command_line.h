// A backup as a .reg file from the command line:
//
//   Reverezaviv.exe /export <backup file or set folder> <file.reg>
//
// The backup is an entry backup (.bak) or a leftover set folder; the file gets what regedit imports
// (backup/reg_file.h), replacing a file of that name. Switches are case-insensitive and may start with
// '-'; /? anywhere asks for the usage of every verb.
//
// Platform-free: export_command_line_win.cpp writes the file.
#pragma once

#include <string>
#include <string_view>

constexpr int kExportExitDone = 0;
constexpr int kExportExitFailed = 1;  // the backup could not be read or the file not written
constexpr int kExportExitBadCommandLine = 2;
constexpr int kExportExitNoSuchBackup =
    3;  // also a file or folder that is no backup, or a set of files alone

enum class ExportCommandKind { Usage, Export, Invalid };

struct ExportCommand {
  ExportCommandKind kind = ExportCommandKind::Invalid;
  std::string error;  // Invalid: what is wrong, one sentence
  std::string backup;
  std::string target;
};

// Whether the first argument is /export (or -export).
bool IsExportCommandLine(std::string_view commandLine);
ExportCommand ParseExportCommandLine(std::string_view commandLine);
const char* ExportCommandUsage();
