// /uninstall, /leftovers and /restore for an entry of the machine's 64-bit view, from outside: the
// program itself runs as a child in the test session's throwaway 64-bit prefix, where it runs under
// WOW64, on the real registry there. It is copied into a scratch folder first, so its backups folder
// (beside it) is scratch too. The keys and the folder in the 64-bit Program Files are named after
// this process and removed afterwards.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/child_process_win.h"
#include "tests/support/machine_views_win.h"
#include "tests/support/registry_sandbox_win.h"

namespace {

constexpr const char* kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr const char* kAppPathsKey = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths";

class Wow64Removal : public ::testing::Test {
 protected:
  const std::string id = std::to_string(GetCurrentProcessId());
  const std::string key = "ReverezavivWow64Removal" + id;
  const std::string entry = std::string(kUninstallKey) + "\\" + key;
  const std::string appPath = std::string(kAppPathsKey) + "\\removal" + id + ".exe";
  std::string folder;  // the program's, in the 64-bit Program Files
  TempDir app;         // our program, and its backups folder

  void SetUp() override {
    const char* throwaway = std::getenv("REVEREZAVIV_THROWAWAY_WOW64_PREFIX");
    char programFiles64[MAX_PATH] = "";
    if (!throwaway || std::string(throwaway) != "1" ||
        !GetEnvironmentVariableA("ProgramW6432", programFiles64, sizeof programFiles64))
      GTEST_SKIP() << "needs the throwaway 64-bit prefix of the test session";
    ASSERT_TRUE(CopyFileA(BinFilePath("Reverezaviv.exe").c_str(), app.File("Reverezaviv.exe").c_str(), TRUE));
    folder = std::string(programFiles64) + "\\Reverezaviv Removal " + id;
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder;
    HANDLE file =
        CreateFileA((folder + "\\removal.exe").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    DWORD written = 0;
    WriteFile(file, "MZ removal", 10, &written, nullptr);
    CloseHandle(file);

    // Its own quiet uninstaller removes the entry of the 64-bit view.
    SetMachineText(KEY_WOW64_64KEY, entry, "DisplayName", "Removal Sixty-four " + id);
    SetMachineText(KEY_WOW64_64KEY, entry, "InstallLocation", folder);
    SetMachineText(KEY_WOW64_64KEY, entry, "UninstallString", folder + "\\removal.exe");
    SetMachineText(KEY_WOW64_64KEY, entry, "QuietUninstallString",
                   "C:\\windows\\system32\\reg.exe delete \"HKLM\\" + entry + "\" /f /reg:64");
    // App Paths is one key in both views.
    SetMachineText(KEY_WOW64_64KEY, appPath, nullptr, folder + "\\removal.exe");
    // The same key name in the 32-bit view is another program.
    SetMachineText(KEY_WOW64_32KEY, entry, "DisplayName", "Removal Thirty-two " + id);
  }

  void TearDown() override {
    for (const REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
      DeleteMachineKey(view, entry);
      DeleteMachineKey(view, appPath);
    }
    if (!folder.empty()) {
      DeleteFileA((folder + "\\removal.exe").c_str());
      RemoveDirectoryA(folder.c_str());
    }
  }

  ChildRun Run(const std::string& arguments) const {
    return RunChildProcess(app.File("Reverezaviv.exe"), arguments);
  }
};

}  // namespace

TEST_F(Wow64Removal, AnEntryOfThe64BitViewIsRemovedWithItsLeftoversAndTheSetComesBackThere) {
  ChildRun run = Run("/uninstall HKLM64:" + key + " /quiet /leftovers");
  EXPECT_EQ(0u, run.exitCode) << run.out << run.err;
  // The uninstaller (reg.exe) writes to the same console first.
  const std::string line = "\nremoved\tHKLM64:" + key + "\texit code 0; 2 leftovers moved into ";
  EXPECT_NE(std::string::npos, run.out.find(line)) << run.out;
  EXPECT_FALSE(MachineKeyExists(KEY_WOW64_64KEY, entry));
  EXPECT_FALSE(MachineKeyExists(KEY_WOW64_64KEY, appPath));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(folder.c_str()));
  EXPECT_EQ("Removal Thirty-two " + id, MachineText(KEY_WOW64_32KEY, entry, "DisplayName"))
      << "the 32-bit view's entry of the same name stays";

  const std::vector<std::string> sets = NamesIn(app.File("backups\\leftovers*"));
  ASSERT_EQ(1u, sets.size());
  EXPECT_NE(std::string::npos, run.out.find(app.File("backups\\" + sets[0])));
  run = Run("/restore \"" + app.File("backups\\" + sets[0]) + "\"");
  EXPECT_EQ(0u, run.exitCode) << run.out << run.err;
  EXPECT_EQ(folder + "\\removal.exe", MachineText(KEY_WOW64_64KEY, appPath, nullptr));
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((folder + "\\removal.exe").c_str()));
  EXPECT_EQ("Removal Thirty-two " + id, MachineText(KEY_WOW64_32KEY, entry, "DisplayName"));
}
