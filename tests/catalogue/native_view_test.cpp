/*
 * Tests three path helpers that deal with WOW64 redirection. ReferencesFor64BitView replaces the
 * environment variable references whose values WOW64 changes with their 64-bit twins.
 * SysnativePath rewrites the System32 folder directly under a given Windows folder to Sysnative.
 * LiesInWindowsDirectory says whether a path lies strictly below that folder. Each helper is tried
 * with the Windows folder in two spellings, differing in case and in the trailing backslash. An
 * empty Windows folder turns matching off.
 */
#include "catalogue/native_view.h"

#include <gtest/gtest.h>

#include <string>

TEST(NativeView, ReferencesToTheWow64VariablesBecomeTheir64BitTwins) {
  const std::pair<const char*, const char*> cases[] = {
      {"%ProgramFiles%\\App\\u.exe", "%ProgramW6432%\\App\\u.exe"},
      {"%PROGRAMFILES%\\a %commonprogramfiles%\\b", "%ProgramW6432%\\a %CommonProgramW6432%\\b"},
      {"%PROCESSOR_ARCHITECTURE%", "%PROCESSOR_ARCHITEW6432%"},
      // Already the 32-bit folder, or no variable that WOW64 changes: as written.
      {"%ProgramFiles(x86)%\\App", "%ProgramFiles(x86)%\\App"},
      {"%SystemRoot%\\System32\\x.exe", "%SystemRoot%\\System32\\x.exe"},
      // Percent signs pair as the expansion pairs them, whether the name between is defined or not.
      {"%Undefined%ProgramFiles%", "%Undefined%ProgramFiles%"},
      {"50%ProgramFiles%", "50%ProgramW6432%"},
      {"%%ProgramFiles%%", "%%ProgramFiles%%"},
      {"%ProgramFiles", "%ProgramFiles"},
      {"100% sure", "100% sure"},
      {"", ""},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(expected, ReferencesFor64BitView(text)) << text;
}

TEST(NativeView, TheSystemFolderIsReachedThroughSysnative) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Windows\\System32\\msiexec.exe", "C:\\Windows\\Sysnative\\msiexec.exe"},
      {"c:\\WINDOWS\\system32\\drivers\\x.sys", "c:\\WINDOWS\\Sysnative\\drivers\\x.sys"},
      {"C:/Windows/System32/x.exe", "C:/Windows\\Sysnative/x.exe"},
      {"C:\\Windows\\System32", "C:\\Windows\\Sysnative"},
      // Only the system folder itself.
      {"C:\\Windows\\System32x\\a.exe", "C:\\Windows\\System32x\\a.exe"},
      {"C:\\Windows\\SysWOW64\\a.exe", "C:\\Windows\\SysWOW64\\a.exe"},
      {"D:\\Windows\\System32\\a.exe", "D:\\Windows\\System32\\a.exe"},
      {"C:\\Program Files\\App\\u.exe", "C:\\Program Files\\App\\u.exe"},
      {"System32\\a.exe", "System32\\a.exe"},
      {"", ""},
  };
  for (const auto& [path, expected] : cases) {
    EXPECT_EQ(expected, SysnativePath(path, "C:\\Windows")) << path;
    EXPECT_EQ(expected, SysnativePath(path, "C:\\windows\\")) << path;
  }
  // With an empty Windows folder, nothing is rewritten.
  EXPECT_EQ("C:\\Windows\\System32\\a.exe", SysnativePath("C:\\Windows\\System32\\a.exe", ""));
}

TEST(NativeView, OnlyPlacesBelowTheWindowsFolderLieInIt) {
  const std::pair<const char*, bool> cases[] = {
      {"C:\\Windows\\SysWOW64\\a.dll", true},
      {"c:/WINDOWS/system32/a.dll", true},
      {"C:\\Windows\\regedit.exe", true},
      {"C:\\Windows", false},
      {"C:\\Windows\\", false},
      {"C:\\WindowsApps\\a.dll", false},
      {"D:\\Windows\\System32\\a.dll", false},
      {"\\\\?\\C:\\Windows\\System32\\a.dll", false},
      {"", false},
  };
  for (const auto& [path, below] : cases) {
    EXPECT_EQ(below, LiesInWindowsDirectory(path, "C:\\Windows")) << path;
    EXPECT_EQ(below, LiesInWindowsDirectory(path, "C:\\windows\\")) << path;
  }
  EXPECT_FALSE(LiesInWindowsDirectory("C:\\Windows\\a.dll", ""));
}
