// Entries of the machine's 64-bit view are read as 64-bit Windows reads them, in the test session's
// throwaway 64-bit prefix (never a user's), where this program runs under WOW64: its %ProgramFiles% is
// "Program Files (x86)" and its System32 is the 32-bit SysWOW64. Each case puts a file only where
// 64-bit Windows would look, and a 32-bit stand-in (or nothing) where the 32-bit view looks; the keys
// and files are named after this process and removed afterwards.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "catalogue/native_view_win.h"
#include "catalogue/program_icons_win.h"
#include "catalogue/uninstall_list_win.h"
#include "catalogue/uninstall_source_win.h"
#include "shell/launch_wait_win.h"
#include "shell/launch_win.h"
#include "tests/support/child_process_win.h"
#include "tests/support/machine_views_win.h"
#include "tests/support/registry_sandbox_win.h"

namespace {

constexpr const char* kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

void SetExpandText(REGSAM view, const std::string& path, const char* name, const std::string& text) {
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0,
                                           KEY_SET_VALUE | view, nullptr, &key, nullptr));
  RegSetValueExA(key, name, 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>(text.size() + 1));
  RegCloseKey(key);
}

std::string Variable(const char* name) {
  char value[MAX_PATH] = "";
  const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
  return length && length < sizeof value ? value : "";
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

class Wow64NativeView : public ::testing::Test {
 protected:
  const std::string id = std::to_string(GetCurrentProcessId());
  const std::string key = "ReverezavivWow64Native" + id;
  const std::string entry = std::string(kUninstallKey) + "\\" + key;
  std::string windows, folder64, folder32, systemOnly, iconOnly;
  TempDir temp;

  void SetUp() override {
    const char* throwaway = std::getenv("REVEREZAVIV_THROWAWAY_WOW64_PREFIX");
    if (!throwaway || std::string(throwaway) != "1" || !UninstallSource_Available(kSourceMachine64) ||
        Variable("ProgramW6432").empty())
      GTEST_SKIP() << "needs the throwaway 64-bit prefix of the test session";
    char directory[MAX_PATH] = "";
    GetSystemWindowsDirectoryA(directory, sizeof directory);
    windows = directory;
    // The uninstaller of the 64-bit program, and a 32-bit edition at the same path of the 32-bit view.
    folder64 = Variable("ProgramW6432") + "\\Reverezaviv Native " + id;
    folder32 = Variable("ProgramFiles") + "\\Reverezaviv Native " + id;
    ASSERT_NE(folder64, folder32);
    for (const std::string& folder : {folder64, folder32})
      ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    ASSERT_TRUE(CopyFileA(BinFilePath("record_args.exe").c_str(), (folder64 + "\\u.exe").c_str(), FALSE));
    ASSERT_TRUE(
        CopyFileA(BinFilePath("fake_uninstaller.exe").c_str(), (folder32 + "\\u.exe").c_str(), FALSE));
    // Files in the 64-bit system folder alone (reached here through Sysnative).
    systemOnly = "rvz-native-" + id + ".exe";
    iconOnly = "rvz-native-icon-" + id + ".exe";
    ASSERT_TRUE(CopyFileA(BinFilePath("record_args.exe").c_str(),
                          (windows + "\\Sysnative\\" + systemOnly).c_str(), FALSE));
    ASSERT_TRUE(CopyFileA(BinFilePath("icon_sample.exe").c_str(),
                          (windows + "\\Sysnative\\" + iconOnly).c_str(), FALSE));
    ASSERT_FALSE(Exists(windows + "\\System32\\" + systemOnly)) << "the 32-bit view sees another folder";
    SetEnvironmentVariableA("RECORD_ARGS_OUT", temp.File("args.txt").c_str());
  }

  void TearDown() override {
    SetEnvironmentVariableA("RECORD_ARGS_OUT", nullptr);
    UninstallList_Clear();
    for (const REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
      DeleteMachineKey(view, entry);
      DeleteMachineKey(view, entry + "System");
    }
    for (const std::string& folder : {folder64, folder32}) {
      DeleteFileA((folder + "\\u.exe").c_str());
      RemoveDirectoryA(folder.c_str());
    }
    for (const std::string& file : {systemOnly, iconOnly})
      if (!file.empty()) DeleteFileA((windows + "\\Sysnative\\" + file).c_str());
  }

  // The same entry in both views: the 64-bit one is the program's own.
  void AddBoth(const std::string& suffix, const char* name, const std::string& text) {
    for (const REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
      SetMachineText(view, entry + suffix, "DisplayName", "Native " + id);
      SetExpandText(view, entry + suffix, name, text);
    }
  }

  const UninstallItem* Listed(const std::string& keyName, int source) const {
    for (int i = 0; i < nNumApps; ++i) {
      const UninstallItem* item = UninstallList_GetSortedItem(i);
      if (item->nSource == source && keyName == item->tcsKeyName) return item;
    }
    return nullptr;
  }

  // Whether the recorder ran (and so the 64-bit program, not its 32-bit stand-in), waiting briefly.
  // Its file is gone again afterwards, so that the next call asks about the next launch: the
  // recorder's handle can hold it for a moment after it appeared.
  bool Recorded() const {
    const std::string file = temp.File("args.txt");
    for (int i = 0; i < 200 && !Exists(file); ++i) Sleep(25);
    const bool recorded = Exists(file);
    for (int i = 0; i < 200 && Exists(file) && !DeleteFileA(file.c_str()); ++i) Sleep(25);
    EXPECT_FALSE(Exists(file)) << "the record stays: " << file;
    return recorded;
  }
};

}  // namespace

TEST_F(Wow64NativeView, AnEntryOfThe64BitViewIsCheckedAndStartedIn64BitPlaces) {
  AddBoth("", "UninstallString", "%ProgramFiles%\\Reverezaviv Native " + id + "\\u.exe /x");
  AddBoth("System", "UninstallString", "%SystemRoot%\\System32\\" + systemOnly);
  ASSERT_TRUE(UninstallList_RefreshItems());
  const UninstallItem* item64 = Listed(key, kSourceMachine64);
  const UninstallItem* item32 = Listed(key, kSourceMachine);
  const UninstallItem* system64 = Listed(key + "System", kSourceMachine64);
  const UninstallItem* system32 = Listed(key + "System", kSourceMachine);
  ASSERT_TRUE(item64 && item32 && system64 && system32);

  // Expanded with the 64-bit values; the 32-bit view's entry keeps the 32-bit ones.
  EXPECT_EQ(folder64 + "\\u.exe /x", item64->tcsUninstallString);
  EXPECT_EQ(folder32 + "\\u.exe /x", item32->tcsUninstallString);
  // The missing-uninstaller check looks in the 64-bit system folder for the 64-bit entry.
  EXPECT_FALSE(system64->bSuspicious) << system64->tcsUninstallString;
  EXPECT_TRUE(system32->bSuspicious) << system32->tcsUninstallString;

  // Started as 64-bit Windows starts it: the program in the 64-bit folders, never its 32-bit edition.
  EXPECT_GT(executeCommand(item64->tcsUninstallString, FileView::Native), 32);
  EXPECT_TRUE(Recorded()) << "the 32-bit edition ran instead";
  const LaunchWaitResult waited = LaunchAndWait(system64->tcsUninstallString, 20000, FileView::Native);
  EXPECT_TRUE(waited.started) << waited.startErrorText;
  EXPECT_TRUE(Recorded());
  // The 32-bit view's entry of the same text finds no such program.
  EXPECT_EQ(2, executeCommand(system32->tcsUninstallString, FileView::Process));

  // And so does /uninstall, with the entry's quiet command (the program copied into scratch, so its
  // backups folder and journal are scratch too).
  for (const REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY})
    SetExpandText(view, entry, "QuietUninstallString",
                  "%ProgramFiles%\\Reverezaviv Native " + id + "\\u.exe /q");
  ASSERT_TRUE(CopyFileA(BinFilePath("Reverezaviv.exe").c_str(), temp.File("Reverezaviv.exe").c_str(), FALSE));
  const ChildRun run = RunChildProcess(temp.File("Reverezaviv.exe"), "/uninstall HKLM64:" + key + " /quiet");
  EXPECT_EQ("remained\tHKLM64:" + key + "\texit code 0, but the entry is still in the list\r\n", run.out)
      << run.err;
  EXPECT_TRUE(Recorded()) << "the 32-bit edition ran instead";
}

TEST_F(Wow64NativeView, TheIconOfA64BitEntryComesFromThe64BitSystemFolder) {
  const std::string location = windows + "\\System32\\" + iconOnly + ",1";
  for (const REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY})
    SetMachineText(view, entry, "DisplayIcon", location);
  char* path = nullptr;
  HICON icon = Uninstall_GetIcon(key.c_str(), &path, kSourceMachine64);
  ASSERT_NE(nullptr, icon);
  DestroyIcon(icon);
  // The path as the entry names it, not the one this process reaches it by.
  EXPECT_STREQ((windows + "\\System32\\" + iconOnly).c_str(), path);
  std::free(path);
  path = nullptr;
  EXPECT_EQ(nullptr, Uninstall_GetIcon(key.c_str(), &path, kSourceMachine))
      << "the 32-bit view has no such file";
}
