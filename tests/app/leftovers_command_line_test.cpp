/*
 * Checks the part of /leftovers that needs no running program: how a command line is recognised
 * and parsed into an argument, an entry source and a remove switch, and how a list of leftover
 * items becomes the text the command prints.
 */
#include "app/leftovers_command_line.h"

#include <gtest/gtest.h>

TEST(LeftoversCommandLine, ParsesTheEntryAndTheRemoveSwitch) {
  // Each row gives a line and what parsing must give; the argument, source and remove columns are
  // compared only for valid rows.
  const struct {
    const char* line;
    bool valid;
    const char* argument;
    int source;
    bool remove;
  } cases[] = {
      {"/leftovers \"Aurora Sketchpad\"", true, "Aurora Sketchpad", kEntryAnySource, false},
      {"-LEFTOVERS HKCU:Aurora /Remove", true, "HKCU:Aurora", kSourceUser, true},
      {"/leftovers /remove HKLM64:{A-B}", true, "HKLM64:{A-B}", kSourceMachine64, true},
      {"/leftovers", false, "", kEntryAnySource, false},
      {"/leftovers /remove", false, "", kEntryAnySource, true},
      {"/leftovers Aurora Sketchpad", false, "Aurora", kEntryAnySource, false},
      {"/leftovers Aurora /force", false, "Aurora", kEntryAnySource, false},
      {"/leftovers HKCU:", false, "HKCU:", kEntryAnySource, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Recognition is checked for invalid lines too: a line that starts with the switch counts as
    // /leftovers even when its arguments are wrong.
    EXPECT_TRUE(IsLeftoversCommandLine(c.line));
    const LeftoversCommand command = ParseLeftoversCommandLine(c.line);
    EXPECT_EQ(c.valid, command.valid) << command.error;
    // Validity and an empty error must agree both ways, so a valid command never carries an error
    // text.
    EXPECT_EQ(c.valid, command.error.empty());
    if (!c.valid) continue;
    EXPECT_EQ(c.argument, command.argument);
    EXPECT_EQ(c.source, command.entry.source);
    EXPECT_EQ(c.remove, command.remove);
  }
  // The empty line, another switch, a bare path and a longer word that begins with leftovers are
  // all refused, so the whole switch word must match, not a prefix.
  for (const char* other : {"", "/simple x.txt", "C:\\Desktop\\Aurora.lnk", "/leftoversx a"})
    EXPECT_FALSE(IsLeftoversCommandLine(other)) << other;
}

TEST(LeftoversCommandLine, ListingHasOneLinePerItemMarkedByItsCheck) {
  LeftoverItem folder;
  folder.kind = LeftoverKind::kFolder;
  folder.path = "C:\\Program Files\\Aurora";
  folder.why = "install location of Aurora";
  folder.checked = true;
  LeftoverItem value;
  value.kind = LeftoverKind::kValue;
  value.root = kSourceMachine64;
  value.path = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  value.valueName = "Aurora Tray";
  value.why = "started with Windows: C:\\Program Files\\Aurora\\tray.exe";
  // Each item is one tab-separated line ended by CR LF: x when checked and - when not, the kind
  // name, the place and the reason. A value's place is the root's short name, then the key path,
  // then the value name in brackets.
  EXPECT_EQ(
      "x\tfolder\tC:\\Program Files\\Aurora\tinstall location of Aurora\r\n"
      "-\tvalue\tHKLM64\\Software\\Microsoft\\Windows\\CurrentVersion\\Run [Aurora Tray]\tstarted with "
      "Windows: "
      "C:\\Program Files\\Aurora\\tray.exe\r\n",
      LeftoversListing({folder, value}));
}
