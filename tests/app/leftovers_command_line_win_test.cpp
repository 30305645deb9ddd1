// /leftovers from outside: the built program runs as a child on the test's sandboxed registry (test
// hook) with a scratch backups folder, against a small corpus of true leftovers and traps. The child
// sees the machine's own places, where the temporary folder is the user's (nothing in it starts
// checked): the programs' folders are made below the drive's root instead.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "app/leftovers_command_line.h"
#include "app/leftovers_command_line_win.h"
#include "backup/backup_file_win.h"
#include "backup/leftover_set_win.h"
#include "catalogue/registry_win.h"
#include "app/test_registry_hook_win.h"
#include "tests/support/child_process_win.h"
#include "tests/support/registry_sandbox_win.h"
#include "tests/support/scratch_dir_win.h"

namespace {

// The test copy of the program, which takes the test hooks' variables.
ChildRun RunChild(const std::string& arguments, const std::string& registry, const std::string& backups) {
  // The two variables reach the child through its environment, so the child reads the sandbox's
  // registry and writes its sets into the test's backups folder.
  return RunChildProcess(BinFilePath("ReverezavivTest.exe"), arguments,
                         {{{kTestRegistryVariable, registry}, {kTestBackupsVariable, backups}}});
}

class LeftoversCommandLineTest : public ::testing::Test {
 protected:
  RegistrySandbox sandbox;
  ScratchDir dir;
  TempDir backups;

  // The listing test calls this once per case in the same sandbox, and each case expects a single
  // entry line. The uninstall command x names no file; with an existing uninstaller the program
  // counts as still installed, so here the entry starts checked.
  void AddSketch(const std::string& location) {
    sandbox.AddEntry(
        {"Sketch", {{"DisplayName", "Sketch Pad"}, {"InstallLocation", location}, {"UninstallString", "x"}}});
  }
  ChildRun Leftovers(const std::string& arguments) {
    return RunChild("/leftovers " + arguments, sandbox.ScratchPath(), backups.path());
  }
  // Every listing ends with this line: the uninstall entry itself, checked, under HKLM with no
  // bitness suffix.
  std::string EntryLine() const {
    return "x\tkey\tHKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Sketch\tuninstall entry "
           "of "
           "Sketch Pad\r\n";
  }
};

TEST_F(LeftoversCommandLineTest, ListsTrueLeftoversAndNothingOfTheTraps) {
  dir.Touch("Sketch\\sketch.ini");
  dir.Touch("Other\\other.exe");
  // Registered without an uninstall command, so it is not listed: its folder is still its own.
  sandbox.AddEntry({"Other", {{"DisplayName", "Other"}, {"InstallLocation", dir.File("Other")}}});
  // Only the first location is the program's own. The others reach the folder that holds another
  // program's folder, a whole drive, or the folder above the scratch folder through two .. steps,
  // so nothing of them may be listed.
  const struct {
    const char* what;
    std::string location;
    std::string expected;
  } cases[] = {
      {"its own folder", dir.File("Sketch"),
       "x\tfolder\t" + dir.File("Sketch") + "\tinstall location of Sketch Pad\r\n"},
      {"a folder holding another program's", dir.path(), ""},
      {"a drive root", "C:\\", ""},
      {"a path climbing out", dir.File("Sketch\\..\\.."), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AddSketch(c.location);
    const ChildRun run = Leftovers("HKLM:Sketch");
    EXPECT_EQ(static_cast<DWORD>(kLeftoversExitDone), run.exitCode) << run.err;
    // A folder line, when there is one, comes before the entry line.
    EXPECT_EQ(c.expected + EntryLine(), run.out);
  }
}

TEST_F(LeftoversCommandLineTest, RemoveMovesTheCheckedItemsIntoARestorableSet) {
  const std::string settings = dir.Touch("Sketch\\sketch.ini", "zoom=2");
  AddSketch(dir.File("Sketch"));
  // Quoting the display name finds the entry by name; /remove takes the checked folder and the
  // entry key away together.
  const ChildRun run = Leftovers("\"Sketch Pad\" /remove");
  ASSERT_EQ(static_cast<DWORD>(kLeftoversExitDone), run.exitCode) << run.err;
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(dir.File("Sketch").c_str()));
  EXPECT_FALSE(RegistrySandbox::KeyExists(HKEY_LOCAL_MACHINE, std::string(kUninstallKeyPath) + "\\Sketch"));

  // The set is looked for in the backups folder the child wrote to; the override is cleared right
  // after restoring so later tests use the default again.
  Backup_SetDirectoryForTests(backups.path().c_str());
  const std::vector<std::string> sets = LeftoverSet_List();
  // One /remove run makes exactly one set.
  ASSERT_EQ(1u, sets.size());
  std::string report;
  EXPECT_EQ(1, LeftoverSet_Restore(sets[0].c_str(), &report)) << report;
  Backup_SetDirectoryForTests(nullptr);
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(settings.c_str()));
  EXPECT_TRUE(RegistrySandbox::KeyExists(HKEY_LOCAL_MACHINE, std::string(kUninstallKeyPath) + "\\Sketch"));
}

// An uninstaller file that exists, named in the uninstall command, makes the program still
// installed, so both of its items are listed unchecked.
TEST_F(LeftoversCommandLineTest, AProgramStillInstalledIsListedUncheckedAndNeverRemoved) {
  dir.Touch("Sketch\\sketch.ini");
  const std::string uninstaller = dir.Touch("Sketch\\unins.exe", "MZ");
  sandbox.AddEntry({"Sketch",
                    {{"DisplayName", "Sketch Pad"},
                     {"InstallLocation", dir.File("Sketch")},
                     {"UninstallString", "\"" + uninstaller + "\" /S"}}});
  const std::string listing =
      "-\tfolder\t" + dir.File("Sketch") +
      "\tinstall location of Sketch Pad\r\n"
      "-\tkey\tHKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Sketch\t"
      "uninstall entry of Sketch Pad\r\n";
  ChildRun run = Leftovers("\"Sketch Pad\"");
  EXPECT_EQ(static_cast<DWORD>(kLeftoversExitDone), run.exitCode) << run.err;
  EXPECT_EQ(listing, run.out);
  // With /remove the same listing is printed, then the command refuses with its own exit code and
  // message; the uninstaller, the entry and the empty backups folder show that nothing was moved.
  run = Leftovers("\"Sketch Pad\" /remove");
  EXPECT_EQ(static_cast<DWORD>(kLeftoversExitStillInstalled), run.exitCode);
  EXPECT_EQ(listing, run.out);
  EXPECT_EQ("Reverezaviv: \"Sketch Pad\" is still installed: uninstall it first.\r\n", run.err);
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(uninstaller.c_str()));
  EXPECT_TRUE(RegistrySandbox::KeyExists(HKEY_LOCAL_MACHINE, std::string(kUninstallKeyPath) + "\\Sketch"));
  Backup_SetDirectoryForTests(backups.path().c_str());
  EXPECT_TRUE(LeftoverSet_List().empty());
  Backup_SetDirectoryForTests(nullptr);
}

TEST_F(LeftoversCommandLineTest, ExitCodesForWrongLinesUnknownAndAmbiguousEntries) {
  // Two entries share the display name Twin, so a lookup by that name is ambiguous.
  sandbox.AddEntries({{"Twin1", {{"DisplayName", "Twin"}, {"UninstallString", "x"}}},
                      {"Twin2", {{"DisplayName", "Twin"}, {"UninstallString", "y"}}}});
  // An ambiguous name counts as a bad command line and its message names the entries to choose
  // from, such as HKLM:Twin2; an unknown name has an exit code of its own.
  const struct {
    const char* arguments;
    DWORD exitCode;
    const char* errFragment;
  } cases[] = {
      {"", kLeftoversExitBadCommandLine, "Usage: Reverezaviv.exe /leftovers"},
      {"Twin /bogus", kLeftoversExitBadCommandLine, "Unknown switch /bogus."},
      {"Twin", kLeftoversExitBadCommandLine, "HKLM:Twin2"},
      {"Nobody", kLeftoversExitNoEntry, "No program is registered as \"Nobody\"."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const ChildRun run = Leftovers(c.arguments);
    EXPECT_EQ(c.exitCode, run.exitCode);
    EXPECT_NE(std::string::npos, run.err.find(c.errFragment)) << run.err;
    // On every error standard output stays empty; the message goes to standard error only.
    EXPECT_EQ("", run.out);
  }
}

}  // namespace
