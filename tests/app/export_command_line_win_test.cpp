// /export from outside: the program's test copy runs as a child, as a script runs it, on backups in a
// scratch folder (it reads files only; the registry it is pointed at is the test's sandbox).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/export_command_line.h"
#include "app/removal_command_line.h"
#include "app/test_registry_hook_win.h"
#include "backup/backup_file_win.h"
#include "backup/leftover_set_win.h"
#include "tests/backup/reg_file_reader.h"
#include "tests/support/child_process_win.h"
#include "tests/support/golden.h"
#include "tests/support/registry_sandbox_win.h"

namespace {

// A one-character string holding NUL. REG_SZ data read back from a .reg file keeps its terminator,
// so the expected data is written as "Foo" + kZ.
const std::string kZ(1, '\0');

// Each test gets a fresh registry sandbox and a scratch folder.
class ExportCommandLineTest : public ::testing::Test {
 protected:
  RegistrySandbox sandbox;
  TempDir dir;

  // Runs the test build as a child with "/export " in front of the arguments and returns its exit
  // code, stdout and stderr. The sandbox's scratch path goes to the child through
  // kTestRegistryVariable, so the child's registry access lands in the sandbox.
  ChildRun Export(const std::string& arguments) {
    return RunChildProcess(BinFilePath("ReverezavivTest.exe"), "/export " + arguments,
                           {{{kTestRegistryVariable, sandbox.ScratchPath()}}});
  }
  // Quoting keeps a path with blanks as one argument.
  static std::string Quoted(const std::string& path) { return "\"" + path + "\""; }
};

TEST_F(ExportCommandLineTest, WritesAnEntryBackupAndReplacesAnExistingFile) {
  const std::string backup = SourcePath("tests/backup/golden/foo.bak");
  // The target already exists with other text, so the check that follows shows it is replaced. Its
  // folder has a Greek name, which puts non-ASCII into the path.
  const std::string target = dir.Touch("Ελληνικά\\foo.reg", "an older file");
  const ChildRun run = Export(Quoted(backup) + " " + Quoted(target));
  ASSERT_EQ(static_cast<DWORD>(kExportExitDone), run.exitCode) << run.err;
  EXPECT_EQ("Exported \"" + backup + "\" to \"" + target + "\".\r\n", run.out);
  EXPECT_EQ("", run.err);
  std::vector<RegReadKey> keys;
  // The written file is parsed back, and its keys and values are compared rather than its bytes.
  ASSERT_TRUE(RegRead(ReadBinaryFile(target), &keys));
  EXPECT_EQ((std::vector<RegReadKey>{
                {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Foo",
                 {{"DisplayName", REG_SZ, "Foo" + kZ}}}}),
            keys);
  // Only foo.reg is left in the folder, so no temporary part file remains after the write.
  EXPECT_EQ(std::vector<std::string>{"foo.reg"}, NamesIn(dir.File("Ελληνικά\\*"))) << "no part file left";
}

TEST_F(ExportCommandLineTest, WritesTheRegistryItemsOfALeftoverSet) {
  RegistrySandbox::SetValueAt(HKEY_CURRENT_USER, "Software\\Heron", {"Zoom", "2"});
  // The leftover set is created under the scratch folder. The override is cleared again at 435, so
  // the child reads the set only through the path it is given.
  Backup_SetDirectoryForTests(dir.File("backups").c_str());
  LeftoverItem key;
  key.kind = LeftoverKind::kKey;
  key.root = kSourceUser;
  key.path = "Software\\Heron";
  std::string set, report;
  ASSERT_TRUE(LeftoverSet_Create("Heron", {key}, &set, &report)) << report;
  Backup_SetDirectoryForTests(nullptr);
  const ChildRun run = Export(Quoted(set) + " " + Quoted(dir.File("heron.reg")));
  ASSERT_EQ(static_cast<DWORD>(kExportExitDone), run.exitCode) << run.err;
  std::vector<RegReadKey> keys;
  ASSERT_TRUE(RegRead(ReadBinaryFile(dir.File("heron.reg")), &keys));
  EXPECT_EQ((std::vector<RegReadKey>{{"HKEY_CURRENT_USER\\Software\\Heron", {{"Zoom", REG_SZ, "2" + kZ}}}}),
            keys);
}

TEST_F(ExportCommandLineTest, ExitCodesSayWhatWentWrongAndNothingIsWritten) {
  const std::string golden = ReadBinaryFile(SourcePath("tests/backup/golden/foo.bak"));
  // The golden backup minus its last two bytes, which the child must report as damaged.
  const std::string cut = dir.Touch("cut.bak", golden.substr(0, golden.size() - 2));
  const std::string notes = dir.Touch("notes.bak", "just text");
  const std::string good = SourcePath("tests/backup/golden/foo.bak");
  // Every case below targets this file, so its unchanged content at 470 shows that no failure
  // wrote to it.
  const std::string target = dir.Touch("out.reg", "stays");
  const struct {
    std::string arguments;
    DWORD exitCode;
    const char* errFragment;
  } cases[] = {
      {Quoted(dir.File("missing.bak")) + " " + Quoted(target), kExportExitNoSuchBackup, "There is no backup"},
      {Quoted(notes) + " " + Quoted(target), kExportExitNoSuchBackup, "is no backup file"},
      {Quoted(dir.path()) + " " + Quoted(target), kExportExitNoSuchBackup, "is no leftover set"},
      {Quoted(cut) + " " + Quoted(target), kExportExitFailed, "is damaged"},
      {Quoted(good) + " " + Quoted(dir.File("no such folder\\x.reg")), kExportExitFailed,
       "could not be written"},
      {Quoted(good), kExportExitBadCommandLine, "Reverezaviv.exe /restore <file or folder>"},
  };
  // Each failure must return its own exit code, put the expected fragment on stderr and print
  // nothing on stdout. The last case gives only one path, which is a command-line error, and the
  // usage text is printed on stderr.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const ChildRun run = Export(c.arguments);
    EXPECT_EQ(c.exitCode, run.exitCode);
    EXPECT_NE(std::string::npos, run.err.find(c.errFragment)) << run.err;
    EXPECT_EQ("", run.out);
  }
  EXPECT_EQ("stays", ReadBinaryFile(target));
  // "/?" exits with the done code and prints the full usage on stdout.
  const ChildRun help = Export("/?");
  EXPECT_EQ(static_cast<DWORD>(kExportExitDone), help.exitCode);
  EXPECT_EQ(CommandLineUsage(), help.out);
}

}  // namespace
