// /uninstall from outside: the program's test copy runs as a child on the test's sandboxed registry
// (test hook) with a scratch backups folder for its journal. The uninstallers are the relay helper,
// which removes the entry through the sandbox's real path (uninstallers do not see the remapping),
// and the recording helper, which writes down what it was given.
#include <windows.h>

#include <gtest/gtest.h>

#include <shlobj.h>

#include <string>
#include <vector>

#include "app/leftovers_command_line_win.h"
#include "app/removal_command_line.h"
#include "app/removal_command_line_win.h"
#include "backup/backup_file_win.h"
#include "backup/leftover_set_win.h"
#include "app/test_registry_hook_win.h"
#include "catalogue/registry_win.h"
#include "tests/support/child_process_win.h"
#include "tests/support/golden.h"
#include "tests/support/registry_sandbox_win.h"
#include "tests/support/registry_refusals_win.h"
#include "tests/support/scratch_dir_win.h"
#include "tests/support/shell_link_win.h"

namespace {

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// "<result>\t<entry>" of each output line, without the detail.
std::vector<std::string> Results(const std::string& out) {
  std::vector<std::string> results;
  for (std::size_t at = 0; at < out.size();) {
    const std::size_t end = out.find("\r\n", at);
    const std::string line = out.substr(at, end == std::string::npos ? std::string::npos : end - at);
    results.push_back(line.substr(0, line.find('\t', line.find('\t') + 1)));
    at = end == std::string::npos ? out.size() : end + 2;
  }
  return results;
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
    return RemovingKey(sandbox.EntryPathForChildren(key), more);
  }
  // The same for any key of the sandbox, given by its path below HKEY_CURRENT_USER.
  std::string RemovingKey(const std::string& path, const std::string& more = "") const {
    return "\"" + BinFilePath("relay_uninstaller.exe") + "\" /hops:1 \"/dir:" + dir.path() +
           "\" \"/delete:HKCU\\" + path + "\" " + more;
  }
  ChildRun Uninstall(const std::string& arguments, const std::string& recordTo = "") const {
    ChildOptions options;
    options.environment = {{kTestRegistryVariable, sandbox.ScratchPath()},
                           {kTestBackupsVariable, backups.path()}};
    if (!recordTo.empty()) options.environment.push_back({"RECORD_ARGS_OUT", recordTo});
    return RunChildProcess(BinFilePath("ReverezavivTest.exe"), "/uninstall " + arguments, options);
  }
  std::string Journal() const { return ReadBinaryFile(backups.File("uninstall-journal.txt")); }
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

  // An uninstaller puts a folder where the /log copy was: the batch stops after it, the entries after it
  // still get their lines, standard error says where it stopped, and the exit code is 1 unless an
  // entry had earned a higher one.
  const std::string reg = "C:\\windows\\system32\\reg.exe";
  const struct {
    const char* what;
    const char* entries;
    bool removes;  // whether the breaking uninstaller also removes its entry
    DWORD exitCode;
    std::vector<std::string> results;
  } cases[] = {
      {"nothing higher earned",
       "Breaker \"Kept App\" Missing",
       true,
       kUninstallExitFailed,
       {"removed\tBreaker", "not-run\tKept App", "not-run\tMissing"}},
      {"an entry not found before",
       "Missing Breaker \"Kept App\"",
       true,
       kUninstallExitNotFound,
       {"not-found\tMissing", "removed\tBreaker", "not-run\tKept App"}},
      {"the breaker's entry remained",
       "Breaker \"Kept App\" Missing",
       false,
       kUninstallExitNotRemoved,
       {"remained\tBreaker", "not-run\tKept App", "not-run\tMissing"}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string log = dir.File("log" + std::to_string(++n) + ".txt");
    std::string breaker = "C:\\windows\\system32\\cmd.exe /c del \"" + log + "\" & mkdir \"" + log + "\"";
    if (c.removes)
      breaker += " & " + reg + " delete \"HKCU\\" + sandbox.EntryPathForChildren("Breaker") + "\" /f >nul";
    Entry("Breaker", "Breaker", breaker);
    run = Uninstall(std::string(c.entries) + " \"/log:" + log + "\"");
    EXPECT_EQ(c.exitCode, run.exitCode) << run.out << run.err;
    EXPECT_EQ(c.results, Results(run.out)) << run.out;
    EXPECT_NE(std::string::npos, run.out.find("\tthe journal could not be written: nothing more was run\r\n"))
        << run.out;
    EXPECT_NE(std::string::npos, run.err.find("the batch stopped at \"Breaker\"")) << run.err;
    EXPECT_EQ(c.removes, !Listed("Breaker"));
  }
}

// When several results apply, the exit code is the highest: an entry not found (3) with one whose
// uninstaller failed (4) gives 4, and an entry with no quiet way (5) wins over both, in any order.
TEST_F(RemovalRun, TheHighestExitCodeWins) {
  sandbox.AddEntry({"Fails",
                    {{"DisplayName", "Fails"},
                     {"UninstallString", "C:\\windows\\system32\\cmd.exe /c exit 7"},
                     {"QuietUninstallString", "C:\\windows\\system32\\cmd.exe /c exit 7"}}});
  Entry("NoQuiet", "NoQuiet", "\"" + BinFilePath("record_args.exe") + "\"");
  const struct {
    const char* entries;
    DWORD exitCode;
    std::vector<std::string> results;
  } cases[] = {
      {"Fails Missing", kUninstallExitNotRemoved, {"failed\tFails", "not-found\tMissing"}},
      {"Missing Fails", kUninstallExitNotRemoved, {"not-found\tMissing", "failed\tFails"}},
      {"NoQuiet Fails Missing",
       kUninstallExitNoQuietWay,
       {"no-quiet-way\tNoQuiet", "failed\tFails", "not-found\tMissing"}},
      {"Missing Fails NoQuiet",
       kUninstallExitNoQuietWay,
       {"not-found\tMissing", "failed\tFails", "no-quiet-way\tNoQuiet"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entries);
    const ChildRun run = Uninstall(std::string(c.entries) + " /quiet");
    EXPECT_EQ(c.exitCode, run.exitCode) << run.out << run.err;
    EXPECT_EQ(c.results, Results(run.out)) << run.out;
  }
}

// /leftovers, and one leftover cannot be moved: another program keeps its Start menu folder open
// without sharing its deletion. The program's folder, moved before it, goes back; the line
// says so; the batch did not do all it was asked (exit code 4). The Start menu folder lies in the test
// prefix's own Start menu, which the program searches, under a name of the test's own.
TEST_F(RemovalRun, LeftoversThatCannotAllMoveAreAllPutBack) {
  ScratchDir places;
  const std::string app = places.Touch("Left App\\app.exe", "MZ left");
  places.Touch("Left App\\data\\state.dat", "state");
  char programs[MAX_PATH] = "";
  ASSERT_TRUE(SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_PROGRAMS, nullptr, SHGFP_TYPE_CURRENT, programs)));
  struct MenuFolder {
    std::string path, link;
    ~MenuFolder() {
      DeleteFileA(link.c_str());
      RemoveDirectoryA(path.c_str());
    }
  } menu;
  menu.path = std::string(programs) + "\\Left App " + places.path().substr(3);
  menu.link = menu.path + "\\Left App.lnk";
  ASSERT_TRUE(CreateDirectoryA(menu.path.c_str(), nullptr));
  ASSERT_TRUE(WriteShortcut(menu.link, app));
  sandbox.AddEntry({"LeftApp",
                    {{"DisplayName", "Left App"},
                     {"InstallLocation", places.File("Left App")},
                     {"UninstallString", Removing("LeftApp")}}});
  // Held as a file browser's window on it holds it (Wine renames a folder whatever is open inside).
  HANDLE held = CreateFileA(menu.path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  const ChildRun run = Uninstall("\"Left App\" /leftovers");
  CloseHandle(held);
  EXPECT_EQ(static_cast<DWORD>(kUninstallExitNotRemoved), run.exitCode) << run.out << run.err;
  EXPECT_EQ(0u,
            run.out.find("removed\tLeft App\texit code 0; leftovers not removed (what was moved is back): "
                         "Could not remove " +
                         menu.path))
      << run.out;
  EXPECT_FALSE(Listed("LeftApp"));
  EXPECT_EQ("MZ left", ReadBinaryFile(app)) << "the program's folder is back";
  EXPECT_EQ("state", ReadBinaryFile(places.File("Left App\\data\\state.dat")));
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(menu.link.c_str()));
  EXPECT_TRUE(NamesIn(backups.File("leftovers*")).empty()) << "no set is left behind";
  EXPECT_NE(std::string::npos, Journal().find("Left App\tleftovers\tfailed: ")) << Journal();
}

// /leftovers, and the registry refuses what only a user without rights is refused: the settings key
// cannot be deleted once its values are in the set, and they cannot be written back. Run in this
// process, where the refusals can be made. The folder comes back; the values stay in the set, and the
// line says where, so nothing is lost.
TEST_F(RemovalRun, LeftoversThatCannotAllBePutBackStayInTheSetAndTheLineNamesIt) {
  ScratchDir places;
  const std::string app = places.Touch("Left App\\app.exe", "MZ left");
  Entry("LeftApp", "Left App", Removing("LeftApp"));
  sandbox.SetValue("LeftApp", {"InstallLocation", places.File("Left App")});
  sandbox.SetValue("LeftApp", {"Publisher", "Left Vendor"});
  RegistrySandbox::SetValueAt(HKEY_CURRENT_USER, "Software\\Left Vendor\\Left App", {"Zoom", "2"});
  Backup_SetDirectoryForTests(backups.path().c_str());
  registryApi.deleteKey = RefuseEveryKeyDeletion;
  registryApi.setValue = RefuseEveryValueWrite;
  const int exitCode = RemovalCommandLine_Run("/uninstall \"Left App\" /leftovers");
  registryApi = kRegistryPlatform;
  const std::vector<std::string> sets = LeftoverSet_List();
  const bool whole =
      sets.size() == 1 && LeftoverSet_Examine(sets[0].c_str(), nullptr) == LeftoverSetState::kWhole;
  Backup_SetDirectoryForTests(nullptr);

  EXPECT_EQ(kUninstallExitNotRemoved, exitCode);
  EXPECT_FALSE(Listed("LeftApp"));
  EXPECT_EQ("MZ left", ReadBinaryFile(app)) << "the program's folder is back";
  EXPECT_TRUE(RegistrySandbox::KeyExists(HKEY_CURRENT_USER, "Software\\Left Vendor\\Left App"))
      << "its deletion was refused";
  EXPECT_NE(ERROR_SUCCESS, RegGetValueA(HKEY_CURRENT_USER, "Software\\Left Vendor\\Left App", "Zoom",
                                        RRF_RT_ANY, nullptr, nullptr, nullptr))
      << "its value is in the set, not back";
  ASSERT_EQ(1u, sets.size()) << Journal();
  EXPECT_TRUE(whole) << sets[0];
  EXPECT_NE(std::string::npos,
            Journal().find("Left App\tleftovers\tfailed: leftovers not removed (not everything could be put "
                           "back; it stays in \"" +
                           sets[0] + "\"): "))
      << Journal();
}

// The uninstaller took the machine's whole uninstall key with it: the list cannot be read afterwards,
// so whether its entry is gone is not known. That is no removal, and no leftovers are searched. The
// next entry of the batch is not looked up in the list from before: nothing more runs.
TEST_F(RemovalRun, AListThatCannotBeReadAfterwardsIsNoRemovalAndRunsNothingMore) {
  const std::string entryPath = sandbox.EntryPathForChildren("Taker");
  Entry("Taker", "Taker App", RemovingKey(entryPath.substr(0, entryPath.rfind('\\'))));
  Entry("After", "After App", "\"" + BinFilePath("record_args.exe") + "\"");
  const std::string record = dir.File("after.txt");
  const ChildRun run = Uninstall("HKLM:Taker HKLM:After /leftovers", record);
  EXPECT_EQ(static_cast<DWORD>(kUninstallExitNotRemoved), run.exitCode) << run.err;
  EXPECT_EQ(
      "failed\tHKLM:Taker\tthe list could not be read afterwards to check the entry\r\n"
      "not-run\tHKLM:After\tthe list of installed programs could not be read\r\n",
      run.out);
  EXPECT_NE(std::string::npos, Journal().find("HKLM:Taker\tuninstall\tfailed: the list could not be read"))
      << Journal();
  EXPECT_NE(std::string::npos, Journal().find("HKLM:After\tfind\tnot-run: the list of installed programs"))
      << Journal();
  EXPECT_EQ(std::string::npos, Journal().find("\tleftovers\t")) << Journal();
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(record.c_str())) << "nothing ran for After";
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
      << "the planted MsiExec.exe ran: " << ReadBinaryFile(dir.File("planted.txt"));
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
