// What a leftover set judges alone of an item's place, before any rule of the program is asked.
#include "backup/leftover_item.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Files, folders and shortcuts (root 0) must be absolute paths on a drive or a share, with at
// least one name below that root. Refused are: no "." or ".." parts, empty parts, trailing
// separators, forward slashes, parts ending in a dot or space, a colon past the drive, wildcards
// and control characters. Device and "\\?\" forms are refused too. Registry items must lie
// strictly below Software, matched in any case, under one of the known roots; 7 and -1 are
// refused.
TEST(LeftoverItem, OnlyPlainAbsolutePathsAndKeysBelowSoftwareAreRestorablePlaces) {
  const struct {
    LeftoverKind kind;
    int root;
    const char* path;
    bool restorable;
  } cases[] = {
      {LeftoverKind::kFolder, 0, "C:\\Program Files\\Aurora", true},
      {LeftoverKind::kFile, 0, "\\\\server\\share\\Aurora\\a.txt", true},
      {LeftoverKind::kShortcut, 0, "c:\\Users\\bob\\Desktop\\Sketch pad.lnk", true},
      {LeftoverKind::kFolder, 0, "C:\\", false},
      {LeftoverKind::kFolder, 0, "C:", false},
      {LeftoverKind::kFolder, 0, "\\\\server\\share", false},
      {LeftoverKind::kFolder, 0, "\\\\?\\C:\\Windows", false},
      {LeftoverKind::kFolder, 0, "\\\\.\\PhysicalDrive0\\x", false},
      {LeftoverKind::kFolder, 0, "Aurora", false},
      {LeftoverKind::kFolder, 0, "\\Aurora", false},
      {LeftoverKind::kFolder, 0, "C:Aurora", false},
      {LeftoverKind::kFolder, 0, "C:\\Program Files\\..\\Windows", false},
      {LeftoverKind::kFolder, 0, "C:\\Program Files\\.\\Aurora", false},
      {LeftoverKind::kFolder, 0, "C:\\Program Files\\\\Aurora", false},
      {LeftoverKind::kFolder, 0, "C:\\Program Files\\Aurora\\", false},
      {LeftoverKind::kFolder, 0, "C:/Program Files/Aurora", false},
      {LeftoverKind::kFolder, 0, "C:\\Program Files\\Aurora.", false},
      {LeftoverKind::kFolder, 0, "C:\\Program Files\\Aurora \\x", false},
      {LeftoverKind::kFile, 0, "C:\\a.txt:stream", false},
      {LeftoverKind::kFile, 0, "C:\\a*.txt", false},
      {LeftoverKind::kFile, 0, "C:\\a\tb", false},
      {LeftoverKind::kKey, kSourceUser, "Software\\Aurora", true},
      {LeftoverKind::kKey, kSourceMachine64, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{A-B}",
       true},
      {LeftoverKind::kValue, kSourceMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", true},
      {LeftoverKind::kKey, kSourceUser, "Software", false},
      {LeftoverKind::kKey, kSourceUser, "Software\\", false},
      {LeftoverKind::kKey, kSourceMachine, "SYSTEM\\CurrentControlSet\\Services\\X", false},
      {LeftoverKind::kKey, kSourceMachine, "Software\\..\\SYSTEM", false},
      {LeftoverKind::kKey, kSourceMachine, "Software\\Aurora\\\\X", false},
      {LeftoverKind::kKey, kSourceMachine, "Software\\Aurora\\", false},
      {LeftoverKind::kKey, kSourceMachine, "Software\\Aur\nora", false},
      {LeftoverKind::kKey, 7, "Software\\Aurora", false},
      {LeftoverKind::kKey, -1, "Software\\Aurora", false},
  };
  // Only kind, root and path are set and every other field keeps its default, so each verdict
  // rests on these three alone.
  for (const auto& c : cases) {
    LeftoverItem item;
    item.kind = c.kind;
    item.root = c.root;
    item.path = c.path;
    EXPECT_EQ(c.restorable, Leftover_IsRestorablePlace(item)) << c.path;
  }
}

// Depth orders a restore so that a container is put back before what it holds: a key before its
// values, those values before a subkey, and a folder before a file in it.
TEST(LeftoverItem, DepthPutsWhatHoldsAnItemBeforeIt) {
  LeftoverItem key, value, child, folder, file;
  key.kind = LeftoverKind::kKey;
  key.path = "Software\\Aurora";
  // Value and child start as copies of key, so each differs from it only in the field changed on
  // the next line.
  value = key;
  value.kind = LeftoverKind::kValue;
  child = key;
  child.path = "Software\\Aurora\\Recent";
  EXPECT_LT(Leftover_Depth(key), Leftover_Depth(value));
  EXPECT_LT(Leftover_Depth(value), Leftover_Depth(child));
  // An old value gets the same depth as a plain value of the same key, so it too is put back only
  // after its key exists.
  LeftoverItem old = value;
  old.kind = LeftoverKind::kOldValue;
  EXPECT_EQ(Leftover_Depth(value), Leftover_Depth(old)) << "an old value goes back after its key";
  folder.kind = LeftoverKind::kFolder;
  folder.path = "C:\\Aurora";
  file.kind = LeftoverKind::kFile;
  file.path = "C:\\Aurora\\a.txt";
  EXPECT_LT(Leftover_Depth(folder), Leftover_Depth(file));
}

// An old value is a registry item shown and judged as the value it is, with a kind of its own.
TEST(LeftoverItem, AnOldValueIsShownAsItsValueWithItsOwnKind) {
  LeftoverItem old;
  old.kind = LeftoverKind::kOldValue;
  old.root = kSourceUser;
  old.path = "Software\\Aurora\\Shared";
  old.valueName = "Theme";
  old.why = "put back the value it had before the install";
  EXPECT_TRUE(Leftover_IsRegistry(old));
  EXPECT_TRUE(Leftover_IsRestorablePlace(old));
  // The line joins a leading dash, the kind's label, the root's short name with the path and the
  // value name in brackets, and the reason, with tabs between them.
  EXPECT_EQ(
      "-\told value\tHKCU\\Software\\Aurora\\Shared [Theme]\tput back the value it had before the install",
      Leftover_Line(old));
  old.path = "System\\Aurora";
  EXPECT_FALSE(Leftover_IsRestorablePlace(old)) << "below Software only, as every registry item";
}

}  // namespace
