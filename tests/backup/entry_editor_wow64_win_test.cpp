// The entry editor on an entry of the machine's 64-bit view, in the test session's throwaway 64-bit
// prefix (never a user's), where this program runs under WOW64 and its System32 is the 32-bit
// SysWOW64. The entry's icon file lies in the 64-bit system folder alone; another file lies in the
// 32-bit one alone, as the Open dialog of this process shows it in "System32".
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "catalogue/text_rules.h"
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
  const std::string file32 = "rvz-editor-icon32-" + id + ".exe";
  std::string windows;
  GuiShell shell;

  // Starts the program and selects the entry.
  void SelectEntry() {
    ASSERT_TRUE(shell.Start());
    int itemId = -1;
    for (int i = 0; i < nNumApps; ++i) {
      const UninstallItem* item = UninstallList_GetSortedItem(i);
      if (item->nSource == kSourceMachine64 && key == item->tcsKeyName) itemId = item->nItemId;
    }
    ASSERT_NE(-1, itemId);
    UninstallList_SetWindowSel(itemId);
  }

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
    ASSERT_TRUE(CopyFileA(BinFilePath("icon_sample.exe").c_str(), (windows + "\\System32\\" + file32).c_str(),
                          FALSE));
    ASSERT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((windows + "\\Sysnative\\" + file32).c_str()));
    SetMachineText(KEY_WOW64_64KEY, entry, "DisplayName", "Editor Native " + id);
    SetMachineText(KEY_WOW64_64KEY, entry, "UninstallString", "notepad.exe");
    SetMachineText(KEY_WOW64_64KEY, entry, "DisplayIcon", windows + "\\System32\\" + iconFile + ",1");
  }
  void TearDown() override {
    shell.Stop();
    DeleteMachineKey(KEY_WOW64_64KEY, entry);
    if (windows.empty()) return;
    DeleteFileA((windows + "\\Sysnative\\" + iconFile).c_str());
    DeleteFileA((windows + "\\System32\\" + file32).c_str());
  }
};

}  // namespace

TEST_F(Wow64EntryEditor, ShowsTheIconOfA64BitEntryFromThe64BitSystemFolder) {
  SelectEntry();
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

// The picker shows the icons of the file the entry names, and picking one keeps the entry's name of it.
TEST_F(Wow64EntryEditor, ThePickerShowsTheIconsOfThe64BitFileAndKeepsItsName) {
  SelectEntry();
  const UINT icons = static_cast<UINT>(reinterpret_cast<UINT_PTR>(ExtractIconA(
      GetModuleHandleA(nullptr), (windows + "\\Sysnative\\" + iconFile).c_str(), static_cast<UINT>(-1))));
  ASSERT_GT(icons, 1u);
  int listed = -1;
  bool shown = false;
  DialogDriver driver;
  driver.Expect("Uninstall Entry Editor")
      .Press(IDC_ENTRY_PICK_ICON)
      .Check([&](DialogView& d) {
        shown = SendDlgItemMessageA(d.hwnd(), IDC_ENTRY_ICON, STM_GETICON, 0, 0) != 0;
      })
      .Press(IDOK);
  driver.Expect("Pick Icon")
      .Check([&](DialogView& d) {
        HWND list = GetDlgItem(d.hwnd(), IDC_PICK_ICON_LIST);
        listed = ListView_GetItemCount(list);
        ListView_SetItemState(list, 0, LVIS_SELECTED, LVIS_SELECTED);
      })
      .Press(IDOK);
  gui::SendCommand(CMD_EDIT_UNINSTALL_ENTRY);
  EXPECT_TRUE(driver.AllAnswered());
  EXPECT_EQ(static_cast<int>(icons), listed) << "the picker read the 32-bit system folder";
  EXPECT_TRUE(shown);
  EXPECT_EQ(windows + "\\System32\\" + iconFile + ",0", MachineText(KEY_WOW64_64KEY, entry, "DisplayIcon"));
}

// Files chosen in this process's Open dialog under "System32" lie in the 32-bit system folder: the entry,
// read by 64-bit programs, names them there, for the icon and the uninstall command alike.
TEST_F(Wow64EntryEditor, FilesChosenInTheRedirectedSystemFolderAreNamedWhereTheyLie) {
  SelectEntry();
  const std::string chosen = windows + "\\System32\\" + file32;
  const std::string lies = windows + "\\SysWOW64\\" + file32;
  std::string fileBox;
  int listed = -1;
  DialogDriver driver;
  driver.Expect("Uninstall Entry Editor").Press(IDC_ENTRY_BROWSE).Press(IDC_ENTRY_PICK_ICON).Press(IDOK);
  driver.Expect("Open Uninstall Program").SetFileName(chosen).Press(IDOK);
  driver.Expect("Pick Icon")
      .Press(IDC_PICK_ICON_BROWSE)
      .Check([&](DialogView& d) {
        fileBox = d.Text(IDC_PICK_ICON_FILE);
        HWND list = GetDlgItem(d.hwnd(), IDC_PICK_ICON_LIST);
        listed = ListView_GetItemCount(list);
        ListView_SetItemState(list, 1, LVIS_SELECTED, LVIS_SELECTED);
      })
      .Press(IDOK);
  driver.Expect("Open Icon").SetFileName(chosen).Press(IDOK);
  gui::SendCommand(CMD_EDIT_UNINSTALL_ENTRY);
  EXPECT_TRUE(driver.AllAnswered());
  EXPECT_TRUE(STR_EqualNoCase(lies, fileBox)) << fileBox;
  EXPECT_GT(listed, 1);
  const std::string icon = MachineText(KEY_WOW64_64KEY, entry, "DisplayIcon");
  EXPECT_TRUE(STR_EqualNoCase(lies + ",1", icon)) << icon;
  const std::string command = MachineText(KEY_WOW64_64KEY, entry, "UninstallString");
  EXPECT_TRUE(STR_EqualNoCase(lies, command)) << command;
}
