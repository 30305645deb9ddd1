// The leftovers of one program from the command line:
//
//   Reverezaviv.exe /leftovers <entry> [/remove]
//
// <entry> is a display name or an uninstall key name, optionally "HKLM:", "HKLM64:" or "HKCU:" in
// front to name the key it lives in (entry_argument.h). The program prints one line per item found,
// "<mark><TAB><kind><TAB><item><TAB><why>" (leftover_item.h), mark "x" for an item that starts checked
// and "-" otherwise; with /remove it then moves the checked items into a leftover set, restorable
// from the backup manager. A program that is still installed (its entry listed, its uninstaller there,
// not suspicious) has every line marked "-", and /remove refuses it (exit code 4) and removes nothing.
// Switches are case-insensitive and may start with '-'.
//
// Platform-free: leftovers_command_line_win.cpp loads the list, searches and removes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/entry_argument.h"
#include "backup/leftover_item.h"

constexpr int kLeftoversExitDone = 0;
constexpr int kLeftoversExitFailed = 1;          // the list could not be read or a removal failed
constexpr int kLeftoversExitBadCommandLine = 2;  // including a display name several entries bear
constexpr int kLeftoversExitNoEntry = 3;
constexpr int kLeftoversExitStillInstalled = 4;  // /remove of a program still installed

struct LeftoversCommand {
  bool valid = false;
  std::string error;     // invalid: what is wrong, one sentence
  std::string argument;  // the entry as written
  EntryArgument entry;
  bool remove = false;
};

// Whether the first argument is /leftovers (or -leftovers).
bool IsLeftoversCommandLine(std::string_view commandLine);
LeftoversCommand ParseLeftoversCommandLine(std::string_view commandLine);
// One line per item, each ended by CR LF.
std::string LeftoversListing(const std::vector<LeftoverItem>& items);
// The refusal of /remove for a program still installed (without the program's prefix).
std::string LeftoversStillInstalledMessage(const std::string& displayName);
const char* LeftoversUsage();
