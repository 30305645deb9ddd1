// The uninstall keys a program can see, known everywhere by one number and one name: the machine's
// key in the process's own registry view, the machine's key in the 64-bit view (a 32-bit process on
// 64-bit Windows sees only the 32-bit view unless it asks for the other), and the current user's key,
// where programs installed for one user alone register. Entries, command-line arguments ("HKLM:<key>"),
// backup files and leftover items (whose registry roots are these three) all use these numbers and
// names, so a source written by one is read back by the others as the same key.
//
// Platform-free: uninstall_source_win.h opens the keys.
#pragma once

#include <string_view>

// The numbers are kept in memory only (files hold the names), but every layer shares them: add a source
// at the end.
enum UninstallSource : int {
  kSourceMachine = 0,    // HKLM\...\Uninstall as the process sees it (the 32-bit view under WOW64)
  kSourceMachine64 = 1,  // HKLM\...\Uninstall, 64-bit view; only when the process runs under WOW64
  kSourceUser = 2,       // HKCU\...\Uninstall
};
constexpr int kUninstallSourceCount = 3;

// The uninstall key below the machine's root, as Windows spells it there.
constexpr const char* kUninstallKeyPath = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
// The same key below the current user's root, as Windows spells it there. The registry ignores case;
// the spelling shows in .reg files, and leftover items spell the key so below every root.
constexpr const char* kUserUninstallKeyPath = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// The path of the source's uninstall key below its root.
constexpr const char* UninstallSource_Path(int source) {
  return source == kSourceUser ? kUserUninstallKeyPath : kUninstallKeyPath;
}

// The source's name: "HKLM", "HKLM64", "HKCU"; null for any other number.
constexpr const char* UninstallSource_Label(int source) {
  switch (source) {
    case kSourceMachine:
      return "HKLM";
    case kSourceMachine64:
      return "HKLM64";
    case kSourceUser:
      return "HKCU";
    default:
      return nullptr;
  }
}

// The source a name stands for, compared as the registry compares names (case folded); -1 for a name
// that is none of them.
int UninstallSource_FromLabel(std::string_view name);
