// The entry editor on an entry of the machine's 64-bit view, in the test session's throwaway 64-bit
// prefix (never a user's), where this program runs under WOW64 and its System32 is the 32-bit
// SysWOW64. The entry's icon file lies in the 64-bit system folder alone.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "catalogue/uninstall_list_win.h"
#include "catalogue/uninstall_source_win.h"
#include "resources/resource.h"
#include "shell/uninstall_listview_win.h"
#include "tests/support/child_process_win.h"
#include "tests/support/dialog_driver_win.h"
#include "tests/support/gui_fixture_win.h"
#include "tests/support/machine_views_win.h"

namespace {

constexpr const char* kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

class Wow64EntryEditor : public ::testing::Test {
 protected:
  const std::string id = std::to_string(GetCurrentProcessId());
  const std::string key = "ReverezavivWow64Editor" + id;
  const std::string entry = std::string(kUninstallKey) + "\\" + key;
  const std::string iconFile = "rvz-editor-icon-" + id + ".exe";
  std::string windows;
  GuiShell shell;

  void SetUp() override {
    const char* throwaway = std::getenv("REVEREZAVIV_THROWAWAY_WOW64_PREFIX");
    if (!throwaway || std::string(throwaway) != "1" || !UninstallSource_Available(kSourceMachine64))
      GTEST_SKIP() << "needs the throwaway 64-bit prefix of the test session";
    char directory[MAX_PATH] = "";
    GetSystemWindowsDirectoryA(directory, sizeof directory);
    windows = directory;
    ASSERT_TRUE(CopyFileA(BinFilePath("icon_sample.exe").c_str(),
                          (windows + "\\Sysnative\\" + iconFile).c_str(), FALSE));
    ASSERT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((windows + "\\System32\\" + iconFile).c_str()))
        << "the 32-bit view sees another folder";
    SetMachineText(KEY_WOW64_64KEY, entry, "DisplayName", "Editor Native " + id);
    SetMachineText(KEY_WOW64_64KEY, entry, "UninstallString", "notepad.exe");
    SetMachineText(KEY_WOW64_64KEY, entry, "DisplayIcon", windows + "\\System32\\" + iconFile + ",1");
  }
  void TearDown() override {
    shell.Stop();
    DeleteMachineKey(KEY_WOW64_64KEY, entry);
    if (!windows.empty()) DeleteFileA((windows + "\\Sysnative\\" + iconFile).c_str());
  }
};

}  // namespace

TEST_F(Wow64EntryEditor, ShowsTheIconOfA64BitEntryFromThe64BitSystemFolder) {
  ASSERT_TRUE(shell.Start());
  int itemId = -1;
  for (int i = 0; i < nNumApps; ++i) {
    const UninstallItem* item = UninstallList_GetSortedItem(i);
    if (item->nSource == kSourceMachine64 && key == item->tcsKeyName) itemId = item->nItemId;
  }
  ASSERT_NE(-1, itemId);
  UninstallList_SetWindowSel(itemId);
  bool shown = false;
  DialogDriver driver;
  driver.Expect("Uninstall Entry Editor")
      .Check([&](DialogView& d) {
        shown = SendDlgItemMessageA(d.hwnd(), IDC_ENTRY_ICON, STM_GETICON, 0, 0) != 0;
      })
      .Press(IDCANCEL);
  gui::SendCommand(CMD_EDIT_UNINSTALL_ENTRY);
  EXPECT_TRUE(driver.AllAnswered());
  EXPECT_TRUE(shown) << "the icon was looked for in the 32-bit system folder";
}
