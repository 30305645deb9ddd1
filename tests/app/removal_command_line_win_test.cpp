// /uninstall from outside: the program's test copy runs as a child on the test's sandboxed registry
// (test hook) with a scratch backups folder for its journal. The uninstallers are the relay helper,
// which removes the entry through the sandbox's real path (uninstallers do not see the remapping),
// and the recording helper, which writes down what it was given.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/leftovers_command_line_win.h"
#include "app/removal_command_line.h"
#include "app/test_registry_hook_win.h"
#include "catalogue/registry_win.h"
#include "tests/support/child_process_win.h"
#include "tests/support/registry_sandbox_win.h"

namespace {

std::string ReadText(const std::string& path) {
  std::string text;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, got);
    std::fclose(f);
  }
  return text;
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class RemovalRun : public ::testing::Test {
 protected:
  RegistrySandbox sandbox;
  TempDir backups;  // the journal's folder
  TempDir dir;      // the uninstallers' copies and marks

  void TearDown() override {
    // A helper left running past a time limit still holds its copy: let it end before the folder goes.
    for (int i = 0; i < 200 && !NamesIn(dir.File("relay-*.exe")).empty(); ++i) {
      for (const std::string& copy : NamesIn(dir.File("relay-*.exe"))) DeleteFileA(dir.File(copy).c_str());
      Sleep(50);
    }
  }

  void Entry(const std::string& key, const std::string& name, const std::string& uninstall) {
    sandbox.AddEntry({key, {{"DisplayName", name}, {"UninstallString", uninstall}}});
  }
  // An uninstaller that hands its work to a copy of itself, which removes the entry `key`.
  std::string Removing(const std::string& key, const std::string& more = "") const {
    return "\"" + BinFilePath("relay_uninstaller.exe") + "\" /hops:1 \"/dir:" + dir.path() +
           "\" \"/delete:HKCU\\" + sandbox.EntryPathForChildren(key) + "\" " + more;
  }
  ChildRun Uninstall(const std::string& arguments, const std::string& recordTo = "") const {
    ChildOptions options;
    options.environment = {{kTestRegistryVariable, sandbox.ScratchPath()},
                           {kTestBackupsVariable, backups.path()}};
    if (!recordTo.empty()) options.environment.push_back({"RECORD_ARGS_OUT", recordTo});
    return RunChildProcess(BinFilePath("ReverezavivTest.exe"), "/uninstall " + arguments, options);
  }
  std::string Journal() const { return ReadText(backups.File("uninstall-journal.txt")); }
  bool Listed(const std::string& key) const {
    return RegistrySandbox::KeyExists(HKEY_LOCAL_MACHINE, std::string(kUninstallKeyPath) + "\\" + key);
  }
};

}  // namespace

// The uninstaller removed its entry but left a helper running past the limit: the program is gone.
TEST_F(RemovalRun, ATimeLimitThatEndsWithTheEntryGoneIsARemoval) {
  Entry("Lingering", "Lingering App", Removing("Lingering", "/linger:6000"));
  ChildRun run = Uninstall("HKLM:Lingering /timeout:0.05");
  EXPECT_EQ(0u, run.exitCode) << run.err;
  EXPECT_EQ("removed\tHKLM:Lingering\tthe uninstaller was still running after 0.05 minutes\r\n", run.out);
  EXPECT_FALSE(Listed("Lingering"));

  // With /leftovers nothing is searched while the uninstaller may still be deleting.
  Entry("Lingering", "Lingering App", Removing("Lingering", "/linger:6000"));
  run = Uninstall("\"Lingering App\" /timeout:0.05 /leftovers");
  EXPECT_EQ(static_cast<DWORD>(kUninstallExitNotRemoved), run.exitCode) << run.err;
  EXPECT_EQ(
      "removed\tLingering App\tthe uninstaller was still running after 0.05 minutes; leftovers not "
      "searched: the uninstaller is still running\r\n",
      run.out);
  EXPECT_EQ(0u, Count(Journal(), "\tleftovers\t")) << Journal();

  // Still there at the limit: failed, and left running.
  Entry("Slow", "Slow App", Removing("Slow", "/wait:6000"));
  run = Uninstall("HKLM:Slow /timeout:0.05");
  EXPECT_EQ(static_cast<DWORD>(kUninstallExitNotRemoved), run.exitCode) << run.err;
  EXPECT_EQ("failed\tHKLM:Slow\tstill running after 0.05 minutes; nothing was stopped\r\n", run.out);
}

TEST_F(RemovalRun, AnEntryNamedTwiceHoweverSpeltRunsOnce) {
  Entry("Twice", "Twice App", Removing("Twice"));
  const ChildRun run = Uninstall("\"Twice App\" HKLM:twice \"TWICE APP\" /timeout:1");
  EXPECT_EQ(0u, run.exitCode) << run.err;
  EXPECT_EQ(
      "removed\tTwice App\texit code 0\r\n"
      "removed\tHKLM:twice\tnamed twice: run once\r\n"
      "removed\tTWICE APP\tnamed twice: run once\r\n",
      run.out);
  EXPECT_EQ(1u, Count(Journal(), "\tuninstall\tstart ")) << Journal();
}

TEST_F(RemovalRun, EveryNamingGetsItsLineWhenTheJournalFails) {
  Entry("Kept", "Kept App", "\"" + BinFilePath("record_args.exe") + "\"");
  // The journal cannot be written at all: nothing runs, and every naming says so.
  ChildRun run = Uninstall("\"Kept App\" Missing \"/log:" + dir.File("no such folder\\log.txt") + "\"");
  EXPECT_EQ(static_cast<DWORD>(kUninstallExitFailed), run.exitCode);
  EXPECT_EQ(
      "not-run\tKept App\tthe journal could not be written: nothing was run\r\n"
      "not-run\tMissing\tthe journal could not be written: nothing was run\r\n",
      run.out);

  // The first uninstaller puts a folder where the /log copy was: the batch stops after it, and the
  // entries after it still get their lines.
  const std::string log = dir.File("log.txt");
  Entry("Breaker", "Breaker",
        "C:\\windows\\system32\\cmd.exe /c del \"" + log + "\" & mkdir \"" + log + "\"");
  run = Uninstall("Breaker \"Kept App\" Missing \"/log:" + log + "\"");
  EXPECT_EQ(static_cast<DWORD>(kUninstallExitNotRemoved), run.exitCode);
  EXPECT_EQ(
      "remained\tBreaker\texit code 0, but the entry is still in the list\r\n"
      "not-run\tKept App\tthe journal could not be written: nothing more was run\r\n"
      "not-run\tMissing\tthe journal could not be written: nothing more was run\r\n",
      run.out);
  EXPECT_NE(std::string::npos, run.err.find("the batch stopped at \"Breaker\"")) << run.err;
}

// A script splits the output at line breaks of any kind: none may come from a name.
TEST_F(RemovalRun, LineBreaksInANameBecomeBlanks) {
  const ChildRun run = Uninstall(
      "\"A\vB\fC\x1c"
      "D\xc2\x85"
      "E\xe2\x80\xa8"
      "F\xe2\x80\xa9G\"");
  EXPECT_EQ(static_cast<DWORD>(kUninstallExitNotFound), run.exitCode);
  EXPECT_EQ("not-found\tA B C D E F G\tno such entry in the list\r\n", run.out);
}

// Unquoted commands of 32-bit programs on 64-bit Windows: "C:\Program Files" exists as a folder.
TEST_F(RemovalRun, AnUnquotedCommandRunsItsProgramNotAFolderItsFirstWordsName) {
  const std::string folder = dir.File("Program Files (x86)\\Vendor App");
  dir.Touch("Program Files\\other.txt");
  const std::string relay = dir.Touch("Program Files (x86)\\Vendor App\\uninst.exe");
  ASSERT_TRUE(CopyFileA(BinFilePath("relay_uninstaller.exe").c_str(), relay.c_str(), FALSE));
  Entry("Vendor", "Vendor App", relay + " \"/delete:HKCU\\" + sandbox.EntryPathForChildren("Vendor") + "\"");
  ChildRun run = Uninstall("HKLM:Vendor");
  EXPECT_EQ(0u, run.exitCode) << run.err;
  EXPECT_EQ("removed\tHKLM:Vendor\texit code 0\r\n", run.out);

  // A command that names only a folder has no uninstaller to wait for.
  Entry("Folder", "Folder Only", dir.File("Program Files") + " /S");
  run = Uninstall("HKLM:Folder");
  EXPECT_EQ(static_cast<DWORD>(kUninstallExitNotRemoved), run.exitCode);
  EXPECT_EQ("failed\tHKLM:Folder\tthe uninstaller could not be started: it names the folder \"" +
                dir.File("Program Files") + "\", not a program\r\n",
            run.out);
}

// What the program builds itself for a Windows Installer entry: the system folder's MsiExec, never one
// found beside the program or in the current folder, and never a restart in the middle of a batch.
TEST_F(RemovalRun, WindowsInstallerRunsFromTheSystemFolderWithoutARestart) {
  const std::string code = "{6D1A2B3C-4D5E-4F60-8172-93A4B5C6D7E9}";
  sandbox.AddEntry({code, {{"DisplayName", "Installer App"}, {"UninstallString", "MsiExec.exe /I" + code}}});
  // A planted MsiExec.exe in the current folder, which records being run.
  ASSERT_TRUE(CopyFileA(BinFilePath("record_args.exe").c_str(), dir.File("MsiExec.exe").c_str(), FALSE));
  char current[MAX_PATH] = "";
  GetCurrentDirectoryA(sizeof current, current);
  SetCurrentDirectoryA(dir.path().c_str());
  const ChildRun run = Uninstall("\"Installer App\" /quiet", dir.File("planted.txt"));
  SetCurrentDirectoryA(current);
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(dir.File("planted.txt").c_str()))
      << "the planted MsiExec.exe ran: " << ReadText(dir.File("planted.txt"));
  char system[MAX_PATH] = "";
  GetSystemDirectoryA(system, sizeof system);
  // Wine's MsiExec knows no such product (1605) and the entry stays; the code comes with the system's
  // own text for it.
  EXPECT_NE(std::string::npos, Journal().find("start HKLM:" + code + ": \"" + system + "\\msiexec.exe\" /X" +
                                              code + " /qn /norestart"))
      << Journal();
  EXPECT_EQ(
      0u,
      run.out.find("failed\tInstaller App\texit code 1605: Unknown product.; the entry is still in the list"))
      << run.out;
}
