// The uninstall entry editor and its icon picker through the real shell: commands 819 and 820, files
// dropped on the main window, every dialog answered through the dialog driver, and the registry read
// afterwards.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "backup/entry_editor_win.h"
#include "backup/icon_choice_win.h"
#include "catalogue/registry_win.h"
#include "catalogue/text_rules.h"
#include "catalogue/text_win.h"
#include "catalogue/uninstall_list_win.h"
#include "resources/resource.h"
#include "app/main_window_win.h"
#include "shell/uninstall_listview_win.h"
#include "tests/support/dialog_driver_win.h"
#include "tests/support/golden.h"
#include "tests/support/gui_fixture_win.h"
#include "tests/support/shell_input_win.h"
#include "tests/support/shell_link_win.h"

namespace {

constexpr const char* kEditor = "Uninstall Entry Editor";
constexpr const char* kPicker = "Pick Icon";
constexpr const char* kNone = "(none)";

std::string Value(const std::string& key, const char* name) {
  // Opened in two steps: the entry's name alone may be as long as a key name can be.
  HKEY uninstall;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUninstallKeyPath, 0, KEY_READ, &uninstall) != ERROR_SUCCESS)
    return "(no key)";
  HKEY entry;
  const LONG opened = RegOpenKeyExA(uninstall, key.c_str(), 0, KEY_READ, &entry);
  RegCloseKey(uninstall);
  if (opened != ERROR_SUCCESS) return "(no key)";
  char text[4096];
  DWORD size = sizeof text;
  DWORD type = 0;
  const LONG read = RegQueryValueExA(entry, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
  RegCloseKey(entry);
  if (read != ERROR_SUCCESS) return kNone;
  EXPECT_EQ(static_cast<DWORD>(REG_SZ), type) << name;
  EXPECT_TRUE(size > 0 && text[size - 1] == '\0') << name << " is stored with its terminator";
  return std::string(text);
}

// A value's type and bytes as stored, or type REG_NONE when it is missing.
std::pair<DWORD, std::string> RawValue(const std::string& key, const char* name) {
  HKEY entry;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, (std::string(kUninstallKeyPath) + "\\" + key).c_str(), 0, KEY_READ,
                    &entry) != ERROR_SUCCESS)
    return {REG_NONE, ""};
  std::string data(8192, '\0');
  DWORD size = static_cast<DWORD>(data.size()), type = REG_NONE;
  const LONG read = RegQueryValueExA(entry, name, nullptr, &type, reinterpret_cast<BYTE*>(&data[0]), &size);
  RegCloseKey(entry);
  if (read != ERROR_SUCCESS) return {REG_NONE, ""};
  data.resize(size);
  return {type, data};
}

bool Registered(const std::string& key) {
  return RegistrySandbox::KeyExists(HKEY_LOCAL_MACHINE, std::string(kUninstallKeyPath) + "\\" + key);
}

HICON ShownIcon(DialogView& d) {
  return reinterpret_cast<HICON>(SendDlgItemMessageA(d.hwnd(), IDC_ENTRY_ICON, STM_GETICON, 0, 0));
}

bool SamePath(const std::string& a, const std::string& b) {
  return STR_CompareNoCaseA(a.c_str(), b.c_str()) == 0;
}

HWND IconList(DialogView& d) { return GetDlgItem(d.hwnd(), IDC_PICK_ICON_LIST); }

std::vector<std::string> IconLabels(DialogView& d) {
  std::vector<std::string> labels;
  const int count = ListView_GetItemCount(IconList(d));
  for (int i = 0; i < count; ++i) {
    char text[16] = "";
    ListView_GetItemText(IconList(d), i, 0, text, sizeof text);
    labels.push_back(text);
  }
  return labels;
}

void SelectIcons(DialogView& d, std::vector<int> positions) {
  for (int i : positions) ListView_SetItemState(IconList(d), i, LVIS_SELECTED, LVIS_SELECTED);
}

// The control of `dialog` that was last given the keyboard focus. Read from the focus messages rather
// than GetFocus(): tests in other processes may take the foreground (and with it this thread's focus)
// at any moment.
std::vector<HWND> focusGiven;
LRESULT CALLBACK RecordFocus(int code, WPARAM wParam, LPARAM lParam) {
  const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && message->message == WM_SETFOCUS) focusGiven.push_back(message->hwnd);
  return CallNextHookEx(nullptr, code, wParam, lParam);
}
HWND LastFocusedIn(HWND dialog) {
  for (auto at = focusGiven.rbegin(); at != focusGiven.rend(); ++at)
    if (IsWindow(*at) && GetParent(*at) == dialog) return *at;
  return nullptr;
}

// Refusals a test machine never gives.
LONG WINAPI RefuseUninstallStringValue(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data,
                                       DWORD size) {
  if (lstrcmpW(name, L"UninstallString") == 0) return ERROR_ACCESS_DENIED;
  return RegSetValueExW(key, name, reserved, type, data, size);
}
LONG WINAPI RefuseDisplayIconDeletion(HKEY key, LPCWSTR name) {
  if (lstrcmpW(name, L"DisplayIcon") == 0) return ERROR_ACCESS_DENIED;
  return RegDeleteValueW(key, name);
}
LONG WINAPI RefuseUninstallKey(HKEY parent, LPCWSTR name, DWORD options, REGSAM access, PHKEY result) {
  if (parent == HKEY_LOCAL_MACHINE) return ERROR_ACCESS_DENIED;
  return RegOpenKeyExW(parent, name, options, access, result);
}

class EntryEditorTest : public GuiFixture {
 protected:
  std::string icons;  // three icons: 0 red, 1 green, 2 blue
  HHOOK focusHook = nullptr;

  void Prepare() override {
    icons = gui::HelperPath("icon_sample.exe");
    std::vector<EntrySpec> entries = gui::SmallCatalogue();
    entries[3].values.push_back({"Publisher", "Beta Soft"});  // beta Player: "DisplayIcon" names icon 2
    EntrySpec cached = gui::Entry("CachedKey", "Cached Icon", "notepad.exe");
    cached.hasArpRecord = true;
    cached.arp.iconPath = icons;
    entries.push_back(cached);
    sandbox.AddEntries(entries);
  }
  void SetUp() override {
    GuiFixture::SetUp();
    focusGiven.clear();
    focusHook = SetWindowsHookExA(WH_CALLWNDPROC, RecordFocus, nullptr, GetCurrentThreadId());
  }
  void TearDown() override {
    UnhookWindowsHookEx(focusHook);
    GuiFixture::TearDown();
    registryApi = kRegistryPlatform;
    entryExtractIcon = ExtractIconA;
  }

  std::string CopyOfRedIcon() {
    const std::string copy = files.File("red.ico");
    CopyFileA(SourcePath("tests/helpers/icon_red.ico").c_str(), copy.c_str(), FALSE);
    return copy;
  }
};

}  // namespace

TEST_F(EntryEditorTest, NewEntriesGetTheUpperCasedNameAndTheFirstFreeCounter) {
  const std::string program = files.Touch("My Tools\\un inst.exe");
  {
    DialogDriver driver;
    driver.Expect(kEditor)
        .Check([](DialogView& d) {
          EXPECT_EQ("", d.Text(IDC_ENTRY_NAME));
          EXPECT_EQ("", d.Text(IDC_ENTRY_COMMAND));
          EXPECT_EQ(nullptr, ShownIcon(d));
        })
        .SetText(IDC_ENTRY_NAME, "Foo")
        .Press(IDC_ENTRY_BROWSE)
        .Check(
            [&](DialogView& d) { EXPECT_TRUE(SamePath(program, d.Text(IDC_ENTRY_COMMAND))) << "no quotes"; })
        .Press(IDOK);
    driver.Expect("Open Uninstall Program").SetFileName(program).Press(IDOK);
    gui::PressKey('N', true);
    EXPECT_TRUE(driver.AllAnswered());
  }
  EXPECT_EQ("Foo", Value("FOO0", "DisplayName"));
  EXPECT_TRUE(SamePath(program, Value("FOO0", "UninstallString")));
  EXPECT_EQ(kNone, Value("FOO0", "DisplayIcon"));
  EXPECT_TRUE(gui::Listed("Foo")) << "the list is read again";

  DialogDriver again;
  again.Expect(kEditor).SetText(IDC_ENTRY_NAME, "foo").SetText(IDC_ENTRY_COMMAND, "x.exe").Press(IDOK);
  gui::SendCommand(CMD_NEW_UNINSTALL_ENTRY);
  EXPECT_TRUE(again.AllAnswered());
  EXPECT_EQ("foo", Value("FOO1", "DisplayName"));
  EXPECT_EQ("x.exe", Value("FOO1", "UninstallString"));
  EXPECT_EQ("Foo", Value("FOO0", "DisplayName"));
}

// The editor shows icon 0 of the icon file ("DisplayIcon" names icon 2); only the name was changed,
// so only the name is written.
TEST_F(EntryEditorTest, EditingWritesOnlyTheChangedNameAndLeavesOtherValues) {
  gui::SelectRowNamed("beta Player");
  DialogDriver driver;
  driver.Expect(kEditor)
      .Check([&](DialogView& d) {
        EXPECT_EQ("beta Player", d.Text(IDC_ENTRY_NAME));
        EXPECT_EQ("notepad.exe /x", d.Text(IDC_ENTRY_COMMAND));
        EXPECT_NE(nullptr, ShownIcon(d));
        EXPECT_EQ(icons, PickIcon_IconPath);
        EXPECT_EQ(0, PickIcon_IconIndex);
      })
      .SetText(IDC_ENTRY_NAME, "Beta Player 2")
      .Press(IDOK);
  gui::PressKey('E', true);
  EXPECT_TRUE(driver.AllAnswered());
  EXPECT_EQ("Beta Player 2", Value("BetaKey", "DisplayName"));
  EXPECT_EQ(icons + ",2", Value("BetaKey", "DisplayIcon"));
  EXPECT_EQ("notepad.exe /x", Value("BetaKey", "UninstallString"));
  EXPECT_EQ("Beta Soft", Value("BetaKey", "Publisher"));
  EXPECT_TRUE(gui::Listed("Beta Player 2"));
  EXPECT_FALSE(Registered("BETA PLAYER 20")) << "an edit keeps its key";
}

// An icon shown from the cache is not the entry's own value: left alone, nothing is written; the
// user's Clear is a change and deletes "DisplayIcon".
TEST_F(EntryEditorTest, IconFromTheCacheIsShownButNotWrittenAndClearDeletesTheValue) {
  gui::SelectRowNamed("Cached Icon");
  {
    DialogDriver driver;
    driver.Expect(kEditor).Check([](DialogView& d) { EXPECT_NE(nullptr, ShownIcon(d)); }).Press(IDOK);
    gui::SendCommand(CMD_EDIT_UNINSTALL_ENTRY);
    EXPECT_TRUE(driver.AllAnswered());
  }
  EXPECT_EQ(kNone, Value("CachedKey", "DisplayIcon"));

  gui::SelectRowNamed("Alpha Tools");
  DialogDriver clear;
  clear.Expect(kEditor)
      .Press(IDC_ENTRY_CLEAR_ICON)
      .Check([](DialogView& d) { EXPECT_EQ(nullptr, ShownIcon(d)); })
      .Press(IDOK);
  gui::SendCommand(CMD_EDIT_UNINSTALL_ENTRY);
  EXPECT_TRUE(clear.AllAnswered());
  EXPECT_EQ(kNone, Value("AlphaKey", "DisplayIcon"));
  EXPECT_EQ("Alpha Tools", Value("AlphaKey", "DisplayName"));
}

TEST_F(EntryEditorTest, CancelWritesNothingAndDoesNotReadTheListAgain) {
  gui::SelectRowNamed("delta");
  sandbox.AddEntry(gui::Entry("Late", "Late Arrival"));
  const std::vector<std::string> rows = gui::RowTexts();
  DialogDriver driver;
  driver.Expect(kEditor).SetText(IDC_ENTRY_NAME, "changed").Press(IDC_ENTRY_CLEAR_ICON).Press(IDCANCEL);
  gui::SendCommand(CMD_EDIT_UNINSTALL_ENTRY);
  EXPECT_TRUE(driver.AllAnswered());
  EXPECT_EQ("delta", Value("DeltaKey", "DisplayName"));
  EXPECT_EQ(icons + ",1", Value("DeltaKey", "DisplayIcon"));
  EXPECT_EQ(rows, gui::RowTexts());
}

TEST_F(EntryEditorTest, EditWithNothingSelectedDoesNothing) {
  gui::ClearSelection();
  DialogDriver driver;  // any dialog is a failure
  gui::PressKey('E', true);
  EXPECT_EQ(0, GUI_EditUninstallEntry(hWndMain));
  EXPECT_TRUE(driver.Seen().empty());
}

TEST_F(EntryEditorTest, EmptyBoxesAreRefusedButBlanksPass) {
  DialogDriver driver;
  driver.Expect(kEditor)
      .Press(IDOK)
      .Check([](DialogView& d) { EXPECT_EQ(GetDlgItem(d.hwnd(), IDC_ENTRY_NAME), LastFocusedIn(d.hwnd())); })
      .SetText(IDC_ENTRY_NAME, "  ")
      .Press(IDOK)
      .Check(
          [](DialogView& d) { EXPECT_EQ(GetDlgItem(d.hwnd(), IDC_ENTRY_COMMAND), LastFocusedIn(d.hwnd())); })
      .SetText(IDC_ENTRY_COMMAND, " ")
      .Press(IDOK);
  // The sentence is the caption, "Field Empty!" the text.
  driver.Expect("Please enter an application name.").WithText("Field Empty!").Press(IDOK);
  driver.Expect("Please enter an uninstall command.").WithText("Field Empty!").Press(IDOK);
  gui::SendCommand(CMD_NEW_UNINSTALL_ENTRY);
  EXPECT_TRUE(driver.AllAnswered());
  EXPECT_EQ(" ", Value("  0", "UninstallString"));
}

TEST_F(EntryEditorTest, DroppedFilesFillTheCommandAndOnlyLowerCaseShortcutsAreResolved) {
  const std::string link = files.File("Sample.lnk");
  const std::string upper = files.File("Upper.LNK");
  ASSERT_TRUE(WriteShortcut(link, icons));
  ASSERT_TRUE(WriteShortcut(upper, icons));
  const std::string broken = files.Touch("Broken.lnk", "no link");
  const std::string red = CopyOfRedIcon();
  struct Case {
    std::string dropped;
    std::string command;
    bool icon;
  } cases[] = {{link, icons, true}, {upper, upper, false}, {broken, broken, false}, {red, red, true}};
  for (const Case& c : cases) {
    DialogDriver driver;
    driver.Expect(kEditor)
        .Check([&](DialogView& d) {
          EXPECT_EQ("", d.Text(IDC_ENTRY_NAME));
          EXPECT_TRUE(SamePath(c.command, d.Text(IDC_ENTRY_COMMAND))) << d.Text(IDC_ENTRY_COMMAND);
          if (c.icon) {
            EXPECT_NE(nullptr, ShownIcon(d)) << c.dropped;
          }
          EXPECT_TRUE(SamePath(c.command, PickIcon_IconPath));
          EXPECT_EQ(GetDlgItem(d.hwnd(), IDC_ENTRY_NAME), LastFocusedIn(d.hwnd()));
        })
        .Press(IDCANCEL);
    gui::DropFiles({c.dropped, files.Touch("second.txt")});
    gui::PumpMessages();
    EXPECT_TRUE(driver.AllAnswered()) << c.dropped;
  }
}

TEST_F(EntryEditorTest, DroppedShortcutBecomesANewEntryWithItsTargetsIcon) {
  const std::string link = files.File("Sample.lnk");
  ASSERT_TRUE(WriteShortcut(link, icons));
  DialogDriver driver;
  driver.Expect(kEditor).SetText(IDC_ENTRY_NAME, "Dropped").Press(IDOK);
  gui::DropFiles({link});
  gui::PumpMessages();
  EXPECT_TRUE(driver.AllAnswered());
  EXPECT_TRUE(SamePath(icons, Value("DROPPED0", "UninstallString")));
  EXPECT_TRUE(SamePath(icons + ",0", Value("DROPPED0", "DisplayIcon")));
  EXPECT_TRUE(gui::Listed("Dropped"));
}

TEST_F(EntryEditorTest, PickerShowsEveryIconNoneSelectedAndOkWithoutSelectionChangesNothing) {
  gui::SelectRowNamed("delta");  // "DisplayIcon" names icon 1: the editor starts from icon 0 of the file
  HICON before = nullptr;
  DialogDriver driver;
  driver.Expect(kEditor)
      .Check([&](DialogView& d) { before = ShownIcon(d); })
      .Press(IDC_ENTRY_PICK_ICON)
      .Check([&](DialogView& d) {
        EXPECT_EQ(before, ShownIcon(d));
        EXPECT_EQ(0, PickIcon_IconIndex);
      })
      .Press(IDOK);
  driver.Expect(kPicker)
      .Check([&](DialogView& d) {
        EXPECT_EQ(icons, d.Text(IDC_PICK_ICON_FILE));
        EXPECT_EQ((std::vector<std::string>{"0", "1", "2"}), IconLabels(d));
        EXPECT_EQ(-1, ListView_GetNextItem(IconList(d), -1, LVNI_SELECTED));
        EXPECT_EQ(IconList(d), LastFocusedIn(d.hwnd()));
      })
      .Press(IDOK);
  gui::SendCommand(CMD_EDIT_UNINSTALL_ENTRY);
  EXPECT_TRUE(driver.AllAnswered());
  EXPECT_EQ(icons + ",1", Value("DeltaKey", "DisplayIcon")) << "no icon picked: the entry's index stays";
}

TEST_F(EntryEditorTest, PickerBrowsesToAnIconFileAndHandsBackTheSelectedIcon) {
  const std::string red = CopyOfRedIcon();
  gui::SelectRowNamed("Alpha Tools");
  DialogDriver driver;
  driver.Expect(kEditor)
      .Press(IDC_ENTRY_PICK_ICON)
      .Check([](DialogView& d) { EXPECT_NE(nullptr, ShownIcon(d)); })
      .Press(IDOK);
  driver.Expect(kPicker)
      .Press(IDC_PICK_ICON_BROWSE)
      .Check([&](DialogView& d) {
        EXPECT_TRUE(SamePath(red, d.Text(IDC_PICK_ICON_FILE)));
        EXPECT_EQ(std::vector<std::string>{"0"}, IconLabels(d));
        SelectIcons(d, {0});
      })
      .Press(IDOK);
  driver.Expect("Open Icon").SetFileName(red).Press(IDOK);
  gui::SendCommand(CMD_EDIT_UNINSTALL_ENTRY);
  EXPECT_TRUE(driver.AllAnswered());
  EXPECT_TRUE(SamePath(red + ",0", Value("AlphaKey", "DisplayIcon")));
}

TEST_F(EntryEditorTest, PickerTakesTheLowestOfSeveralSelectedIcons) {
  gui::SelectRowNamed("Alpha Tools");
  DialogDriver driver;
  driver.Expect(kEditor).Press(IDC_ENTRY_PICK_ICON).Press(IDOK);
  driver.Expect(kPicker).Check([](DialogView& d) { SelectIcons(d, {2, 1}); }).Press(IDOK);
  gui::SendCommand(CMD_EDIT_UNINSTALL_ENTRY);
  EXPECT_TRUE(driver.AllAnswered());
  EXPECT_EQ(icons + ",1", Value("AlphaKey", "DisplayIcon"));
}

TEST_F(EntryEditorTest, PickerCancelAfterBrowsingKeepsTheEditorsChoice) {
  const std::string red = CopyOfRedIcon();
  gui::SelectRowNamed("beta Player");
  DialogDriver driver;
  driver.Expect(kEditor)
      .Press(IDC_ENTRY_PICK_ICON)
      .Check([&](DialogView&) {
        EXPECT_EQ(icons, PickIcon_IconPath);
        EXPECT_EQ(0, PickIcon_IconIndex);
      })
      .Press(IDOK);
  driver.Expect(kPicker)
      .Press(IDC_PICK_ICON_BROWSE)
      .Check([](DialogView& d) { SelectIcons(d, {0}); })
      .Press(IDCANCEL);
  driver.Expect("Open Icon").SetFileName(red).Press(IDOK);
  gui::SendCommand(CMD_EDIT_UNINSTALL_ENTRY);
  EXPECT_TRUE(driver.AllAnswered());
  EXPECT_EQ(icons + ",2", Value("BetaKey", "DisplayIcon"));
}

TEST_F(EntryEditorTest, PickerOnAFileWithoutIconsShowsNothingAndOkActsAsCancel) {
  const std::string text = files.Touch("notes.txt", "no icons here");
  gui::SelectRowNamed("Alpha Tools");
  DialogDriver driver;
  driver.Expect(kEditor)
      .Press(IDC_ENTRY_PICK_ICON)
      .Check([&](DialogView&) { EXPECT_EQ(icons, PickIcon_IconPath); })
      .Press(IDCANCEL);
  driver.Expect(kPicker)
      .Press(IDC_PICK_ICON_BROWSE)
      .Check([](DialogView& d) { EXPECT_TRUE(IconLabels(d).empty()); })
      .Press(IDOK);
  driver.Expect("Open Icon").SetFileName(text).Press(IDOK);
  gui::SendCommand(CMD_EDIT_UNINSTALL_ENTRY);
  EXPECT_TRUE(driver.AllAnswered());
}

// A failed write is reported, keeps the dialog open with what was typed, and leaves no half-written
// new key behind; the same OK succeeds once the registry lets it.
TEST_F(EntryEditorTest, FailedWriteIsReportedAndLeavesNoNewKey) {
  registryApi.setValue = RefuseUninstallStringValue;
  DialogDriver driver;
  driver.Expect(kEditor)
      .SetText(IDC_ENTRY_NAME, "Foo")
      .SetText(IDC_ENTRY_COMMAND, "C:\\Foo\\u.exe")
      .Press(IDOK)
      .Check([](DialogView& d) {
        EXPECT_FALSE(Registered("FOO0")) << "the new key is removed again";
        EXPECT_EQ("Foo", d.Text(IDC_ENTRY_NAME));
        EXPECT_EQ("C:\\Foo\\u.exe", d.Text(IDC_ENTRY_COMMAND));
        registryApi.setValue = kRegistryPlatform.setValue;
      })
      .Press(IDOK);
  driver.Expect(kEditor).WithText("could not be saved").Press(IDOK);
  gui::SendCommand(CMD_NEW_UNINSTALL_ENTRY);
  EXPECT_TRUE(driver.AllAnswered());
  EXPECT_EQ("C:\\Foo\\u.exe", Value("FOO0", "UninstallString"));
  EXPECT_FALSE(Registered("FOO1"));
  EXPECT_TRUE(gui::Listed("Foo"));
}

TEST_F(EntryEditorTest, UnopenableUninstallKeyOrEveryNameTakenIsReported) {
  for (int i = 0; i < 160; ++i) sandbox.AddEntry({"FOO" + std::to_string(i), {}});
  {
    DialogDriver driver;
    driver.Expect(kEditor)
        .SetText(IDC_ENTRY_NAME, "foo")
        .SetText(IDC_ENTRY_COMMAND, "u.exe")
        .Press(IDOK)
        .Press(IDCANCEL);
    driver.Expect(kEditor).WithText("could not be saved").Press(IDOK);
    gui::SendCommand(CMD_NEW_UNINSTALL_ENTRY);
    EXPECT_TRUE(driver.AllAnswered());
    EXPECT_FALSE(Registered("FOO160"));
    EXPECT_EQ(kNone, Value("FOO0", "DisplayName"));
  }

  gui::SelectRowNamed("delta");
  registryApi.openKey = RefuseUninstallKey;
  DialogDriver refused;
  refused.Expect(kEditor).SetText(IDC_ENTRY_NAME, "changed").Press(IDOK).Press(IDCANCEL);
  refused.Expect(kEditor).WithText("could not be saved").Press(IDOK);
  gui::SendCommand(CMD_EDIT_UNINSTALL_ENTRY);
  EXPECT_TRUE(refused.AllAnswered());
  EXPECT_EQ("delta", Value("DeltaKey", "DisplayName"));
}

TEST_F(EntryEditorTest, NewKeyNameIsOneKeyThatFitsTheRegistry) {
  const std::string longName(300, 'n');
  for (const std::string& name : {std::string("AC\\DC Tools"), longName}) {
    DialogDriver driver;
    driver.Expect(kEditor).SetText(IDC_ENTRY_NAME, name).SetText(IDC_ENTRY_COMMAND, "u.exe").Press(IDOK);
    gui::SendCommand(CMD_NEW_UNINSTALL_ENTRY);
    EXPECT_TRUE(driver.AllAnswered()) << name;
  }
  EXPECT_EQ("AC\\DC Tools", Value("AC_DC TOOLS0", "DisplayName"));
  EXPECT_FALSE(Registered("AC"));
  EXPECT_EQ(longName, Value(std::string(252, 'N') + "0", "DisplayName"));
}

// An entry of the current user's uninstall key is edited where it lives: the machine's key gets
// nothing, not even when it holds an entry of the same key name. Its icon file is offered even when
// its row has not been drawn yet (row icons are looked up as rows are drawn).
TEST_F(EntryEditorTest, EditingAUsersEntryWritesTheUsersKey) {
  EntrySpec mine = gui::Entry("BetaKey", "My Beta", "mine.exe");
  mine.values.push_back({"DisplayIcon", icons + ",1"});
  mine.perUser = true;
  sandbox.AddEntry(mine);
  gui::SendCommand(CMD_REFRESH_LIST);
  const std::string userEntry = std::string(kUninstallKeyPath) + "\\BetaKey";
  gui::SelectRowNamed("My Beta");
  const UninstallItem* item = UninstallList_GetItem(UninstallList_GetWindowSel());
  ASSERT_NE(nullptr, item);
  ASSERT_EQ(nullptr, item->tcsIconPath) << "the row was not drawn, so its icon was not looked up yet";
  DialogDriver driver;
  driver.Expect(kEditor)
      .Check([&](DialogView& d) {
        EXPECT_EQ("My Beta", d.Text(IDC_ENTRY_NAME));
        EXPECT_EQ(icons, PickIcon_IconPath);
        EXPECT_NE(nullptr, ShownIcon(d));
      })
      .SetText(IDC_ENTRY_NAME, "My Beta 2")
      .Press(IDOK);
  gui::PressKey('E', true);
  EXPECT_TRUE(driver.AllAnswered());

  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, userEntry.c_str(), 0, KEY_READ, &key));
  char text[256] = "";
  DWORD size = sizeof text;
  RegQueryValueExA(key, "DisplayName", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
  EXPECT_STREQ("My Beta 2", text);
  size = sizeof text;
  RegQueryValueExA(key, "DisplayIcon", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
  EXPECT_EQ(icons + ",1", std::string(text)) << "the icon was not touched";
  RegCloseKey(key);
  EXPECT_EQ("beta Player", Value("BetaKey", "DisplayName"))
      << "the machine's entry of that name is untouched";
  EXPECT_TRUE(gui::Listed("My Beta 2"));
  EXPECT_TRUE(gui::Listed("beta Player"));
}

// Values the user did not change keep their data and type, even those the editor cannot hold whole:
// a command longer than its boxes take, an icon it cannot extract in a REG_EXPAND_SZ location.
TEST_F(EntryEditorTest, UnchangedValuesKeepTheirDataAndType) {
  const std::string command = "\"C:\\Program Files\\Long\\unins000.exe\" " + std::string(3000, 'x');
  const std::string location = "%ProgramFiles%\\Long\\long.exe,3";
  EntrySpec entry = gui::Entry("LongKey", "Long Command", command);
  entry.values.push_back({"DisplayIcon", location, REG_EXPAND_SZ});
  sandbox.AddEntry(entry);
  gui::SendCommand(CMD_REFRESH_LIST);
  const std::pair<DWORD, std::string> icon = RawValue("LongKey", "DisplayIcon");
  const std::pair<DWORD, std::string> uninstall = RawValue("LongKey", "UninstallString");
  ASSERT_EQ(static_cast<DWORD>(REG_EXPAND_SZ), icon.first);

  gui::SelectRowNamed("Long Command");
  DialogDriver driver;
  driver.Expect(kEditor)
      .Check([](DialogView& d) { EXPECT_EQ(nullptr, ShownIcon(d)); })
      .SetText(IDC_ENTRY_NAME, "Long Command 2")
      .Press(IDOK);
  gui::SendCommand(CMD_EDIT_UNINSTALL_ENTRY);
  EXPECT_TRUE(driver.AllAnswered());
  EXPECT_EQ("Long Command 2", Value("LongKey", "DisplayName"));
  EXPECT_EQ(uninstall, RawValue("LongKey", "UninstallString"));
  EXPECT_EQ(icon, RawValue("LongKey", "DisplayIcon"));
}

// An expandable name and command are shown as stored, unexpanded, and an edit writes them back
// expandable: expanded, "%ProgramFiles%" would be baked into the entry as this process's folder.
TEST_F(EntryEditorTest, ExpandableTextsAreShownAsStoredAndStayExpandable) {
  sandbox.AddEntry({"ExpKey",
                    {{"DisplayName", "Exp %OS%", REG_EXPAND_SZ},
                     {"UninstallString", "\"%ProgramFiles%\\Exp\\unins.exe\" /x", REG_EXPAND_SZ}}});
  gui::SendCommand(CMD_REFRESH_LIST);
  const std::string listed = "Exp Windows_NT";
  ASSERT_TRUE(gui::Listed(listed));
  gui::SelectRowNamed(listed);
  DialogDriver driver;
  driver.Expect(kEditor)
      .Check([](DialogView& d) {
        EXPECT_EQ("Exp %OS%", d.Text(IDC_ENTRY_NAME));
        EXPECT_EQ("\"%ProgramFiles%\\Exp\\unins.exe\" /x", d.Text(IDC_ENTRY_COMMAND));
      })
      .SetText(IDC_ENTRY_NAME, "Exp 2 %OS%")
      .SetText(IDC_ENTRY_COMMAND, "\"%ProgramFiles%\\Exp\\unins.exe\" /y")
      .Press(IDOK);
  gui::SendCommand(CMD_EDIT_UNINSTALL_ENTRY);
  EXPECT_TRUE(driver.AllAnswered());
  EXPECT_EQ(std::make_pair(static_cast<DWORD>(REG_EXPAND_SZ), std::string("Exp 2 %OS%", 11)),
            RawValue("ExpKey", "DisplayName"));
  EXPECT_EQ(std::make_pair(static_cast<DWORD>(REG_EXPAND_SZ),
                           std::string("\"%ProgramFiles%\\Exp\\unins.exe\" /y") + '\0'),
            RawValue("ExpKey", "UninstallString"));
  EXPECT_TRUE(gui::Listed("Exp 2 Windows_NT"));
}

// A changed text longer than the editor holds is refused with a message before anything is
// written, and the dialog stays open with what was typed.
TEST_F(EntryEditorTest, ChangedTextsLongerThanTheEditorHoldsAreRefusedBeforeAnyWrite) {
  // The limit is in characters, whatever their script: 2048 Cyrillic letters are too many, 2047 fit
  // (4094 bytes of this program's text).
  std::string cyrillic;
  for (int i = 0; i < 2048; ++i) cyrillic += "\xd0\x96";  // Ж
  const struct {
    int box;
    const char* what;
    std::string tooLong;
  } cases[] = {{IDC_ENTRY_NAME, "application name", std::string(2048, 'y')},
               {IDC_ENTRY_COMMAND, "uninstall command", std::string(2048, 'y')},
               {IDC_ENTRY_NAME, "application name", cyrillic}};
  for (const auto& c : cases) {
    const std::string& tooLong = c.tooLong;
    gui::SelectRowNamed("delta");
    DialogDriver driver;
    driver.Expect(kEditor)
        .SetText(IDC_ENTRY_NAME, "delta renamed")
        .SetText(c.box, tooLong)
        .Press(IDOK)
        .Check([&](DialogView& d) { EXPECT_EQ(tooLong, d.Text(c.box)); })
        .Press(IDCANCEL);
    driver.Expect(kEditor)
        .WithText(std::string("The ") + c.what + " is too long: at most 2047 characters can be saved.")
        .Press(IDOK);
    gui::SendCommand(CMD_EDIT_UNINSTALL_ENTRY);
    EXPECT_TRUE(driver.AllAnswered()) << c.what;
    EXPECT_EQ("delta", Value("DeltaKey", "DisplayName")) << c.what;
    EXPECT_EQ("notepad.exe", Value("DeltaKey", "UninstallString")) << c.what;
  }
  // A text of exactly 2047 characters is saved whole, in ASCII and in Cyrillic with one ASCII letter.
  const struct {
    int box;
    std::string text;
    const char* value;
  } fitting[] = {{IDC_ENTRY_COMMAND, std::string(2047, 'z'), "UninstallString"},
                 {IDC_ENTRY_NAME, cyrillic.substr(4) + "z", "DisplayName"}};
  for (const auto& f : fitting) {
    gui::SelectRowNamed("delta");
    DialogDriver fits;
    fits.Expect(kEditor).SetText(f.box, f.text).Press(IDOK);
    gui::SendCommand(CMD_EDIT_UNINSTALL_ENTRY);
    EXPECT_TRUE(fits.AllAnswered()) << f.value;
    EXPECT_EQ(f.text, Value("DeltaKey", f.value));
  }
}

// A refusal part-way through an edit puts back what the edit had already written.
TEST_F(EntryEditorTest, RefusedIconChangeLeavesTheNameAndCommandAsTheyWere) {
  registryApi.deleteValue = RefuseDisplayIconDeletion;
  gui::SelectRowNamed("delta");
  DialogDriver driver;
  driver.Expect(kEditor)
      .SetText(IDC_ENTRY_NAME, "delta renamed")
      .SetText(IDC_ENTRY_COMMAND, "other.exe")
      .Press(IDC_ENTRY_CLEAR_ICON)
      .Press(IDOK)
      .Press(IDCANCEL);
  driver.Expect(kEditor).WithText("could not be saved").Press(IDOK);
  gui::SendCommand(CMD_EDIT_UNINSTALL_ENTRY);
  EXPECT_TRUE(driver.AllAnswered());
  EXPECT_EQ("delta", Value("DeltaKey", "DisplayName"));
  EXPECT_EQ("notepad.exe", Value("DeltaKey", "UninstallString"));
  EXPECT_EQ(icons + ",1", Value("DeltaKey", "DisplayIcon"));
}

// Refusals of the write and then of its undo: a call refused from its `from`-th use on, so that a value's
// own write passes and its put-back is refused. deleteKey matches whatever key it is asked to delete.
struct Refusal {
  enum Call { kSet, kDeleteValue, kDeleteKey } call;
  const wchar_t* name;
  int from;
};
std::vector<Refusal> refusals;
std::vector<std::pair<int, std::wstring>> calls;  // every call of the entry's values so far

bool Refuse(Refusal::Call call, LPCWSTR name) {
  const std::wstring which = name ? name : L"";
  calls.push_back({call, which});
  const int uses = static_cast<int>(std::count(calls.begin(), calls.end(), calls.back()));
  for (const Refusal& r : refusals)
    if (r.call == call && (call == Refusal::kDeleteKey || which == r.name) && uses >= r.from) return true;
  return false;
}
LONG WINAPI RefusingSet(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size) {
  if (Refuse(Refusal::kSet, name)) return ERROR_ACCESS_DENIED;
  return kRegistryPlatform.setValue(key, name, reserved, type, data, size);
}
LONG WINAPI RefusingDeleteValue(HKEY key, LPCWSTR name) {
  if (Refuse(Refusal::kDeleteValue, name)) return ERROR_ACCESS_DENIED;
  return kRegistryPlatform.deleteValue(key, name);
}
LONG WINAPI RefusingDeleteKey(HKEY parent, LPCWSTR name, REGSAM view, DWORD reserved) {
  if (Refuse(Refusal::kDeleteKey, name)) return ERROR_ACCESS_DENIED;
  return kRegistryPlatform.deleteKey(parent, name, view, reserved);
}

void RefuseFromNowOn(std::vector<Refusal> these) {
  refusals = std::move(these);
  calls.clear();
  registryApi.setValue = RefusingSet;
  registryApi.deleteValue = RefusingDeleteValue;
  registryApi.deleteKey = RefusingDeleteKey;
}

// An edit refused part-way whose undo is refused too: the failure is reported, the dialog keeps what was
// typed, every value whose put-back passes has its old data again, the one whose put-back was refused
// keeps the edit's, and the list shows what the entry now holds once the dialog is left. A put-back refused
// for a value whose own write was refused changes nothing: the entry is as it was, and the list is not
// read again.
TEST_F(EntryEditorTest, RefusedUndoOfAnEditPutsBackWhatItCanAndTheListShowsTheRest) {
  const std::string icon = icons + ",1";
  const struct {
    const char* what;
    std::vector<Refusal> refused;
    std::string name, command;
    bool readAgain;
  } cases[] = {
      {"icon refused, the command's put-back too",
       {{Refusal::kDeleteValue, L"DisplayIcon", 1}, {Refusal::kSet, L"UninstallString", 2}},
       "delta",
       "other.exe",
       true},
      {"icon refused, the name's put-back too",
       {{Refusal::kDeleteValue, L"DisplayIcon", 1}, {Refusal::kSet, L"DisplayName", 2}},
       "delta renamed",
       "notepad.exe",
       true},
      {"command refused, the name's put-back too",
       {{Refusal::kSet, L"UninstallString", 1}, {Refusal::kSet, L"DisplayName", 2}},
       "delta renamed",
       "notepad.exe",
       true},
      {"icon refused, every put-back too",
       {{Refusal::kDeleteValue, L"DisplayIcon", 1},
        {Refusal::kSet, L"DisplayName", 2},
        {Refusal::kSet, L"UninstallString", 2}},
       "delta renamed",
       "other.exe",
       true},
      {"command refused, and every write of it after",
       {{Refusal::kSet, L"UninstallString", 1}},
       "delta",
       "notepad.exe",
       false},
      {"icon refused, and every write of it after",
       {{Refusal::kDeleteValue, L"DisplayIcon", 1}, {Refusal::kSet, L"DisplayIcon", 1}},
       "delta",
       "notepad.exe",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const RegValueSpec& v :
         {RegValueSpec("DisplayName", "delta"), RegValueSpec("UninstallString", "notepad.exe"),
          RegValueSpec("DisplayIcon", icon)})
      sandbox.SetValue("DeltaKey", v);
    gui::SendCommand(CMD_REFRESH_LIST);
    gui::SelectRowNamed("delta");
    sandbox.AddEntry(gui::Entry("Late", "Late Arrival"));  // listed only if the list is read again
    RefuseFromNowOn(c.refused);
    DialogDriver driver;
    driver.Expect(kEditor)
        .SetText(IDC_ENTRY_NAME, "delta renamed")
        .SetText(IDC_ENTRY_COMMAND, "other.exe")
        .Press(IDC_ENTRY_CLEAR_ICON)
        .Press(IDOK)
        .Check([](DialogView& d) {
          EXPECT_EQ("delta renamed", d.Text(IDC_ENTRY_NAME)) << "the dialog stays open with what was typed";
          registryApi = kRegistryPlatform;
        })
        .Press(IDCANCEL);
    driver.Expect(kEditor).WithText("could not be saved").Press(IDOK);
    gui::SendCommand(CMD_EDIT_UNINSTALL_ENTRY);
    EXPECT_TRUE(driver.AllAnswered());
    EXPECT_EQ(c.name, Value("DeltaKey", "DisplayName"));
    EXPECT_EQ(c.command, Value("DeltaKey", "UninstallString"));
    EXPECT_EQ(icon, Value("DeltaKey", "DisplayIcon"));
    EXPECT_EQ(c.readAgain, gui::Listed("Late Arrival"));
    EXPECT_TRUE(gui::Listed(c.name)) << "the list shows the entry as it now is";
    if (c.name != "delta") {
      EXPECT_FALSE(gui::Listed("delta"));
    }
    sandbox.DeleteEntry("Late");
  }
}

// A new entry refused part-way whose undo is refused too: the failure is reported, and of the key it
// created only what the registry would not let go remains. A key left without its name is not listed.
TEST_F(EntryEditorTest, RefusedUndoOfANewEntryLeavesOnlyWhatTheRegistryKept) {
  const struct {
    const char* what;
    std::vector<Refusal> refused;
    bool keyLeft;
    std::string name;
  } cases[] = {
      {"the new key's deletion refused",
       {{Refusal::kSet, L"UninstallString", 1}, {Refusal::kDeleteKey, nullptr, 1}},
       true,
       kNone},
      {"the name's deletion refused, the key's passes",
       {{Refusal::kSet, L"UninstallString", 1}, {Refusal::kDeleteValue, L"DisplayName", 1}},
       false,
       "(no key)"},
      {"the name's deletion and the key's refused",
       {{Refusal::kSet, L"UninstallString", 1},
        {Refusal::kDeleteValue, L"DisplayName", 1},
        {Refusal::kDeleteKey, nullptr, 1}},
       true,
       "Foo"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RefuseFromNowOn(c.refused);
    DialogDriver driver;
    driver.Expect(kEditor)
        .SetText(IDC_ENTRY_NAME, "Foo")
        .SetText(IDC_ENTRY_COMMAND, "C:\\Foo\\u.exe")
        .Press(IDOK)
        .Check([](DialogView&) { registryApi = kRegistryPlatform; })
        .Press(IDCANCEL);
    driver.Expect(kEditor).WithText("could not be saved").Press(IDOK);
    gui::SendCommand(CMD_NEW_UNINSTALL_ENTRY);
    EXPECT_TRUE(driver.AllAnswered());
    EXPECT_EQ(c.keyLeft, Registered("FOO0"));
    EXPECT_EQ(c.name, Value("FOO0", "DisplayName"));
    EXPECT_EQ(c.keyLeft ? kNone : "(no key)", Value("FOO0", "UninstallString"));
    EXPECT_FALSE(Registered("FOO1"));
    EXPECT_FALSE(gui::Listed("Foo")) << "an entry without its command is not listed";
    if (c.keyLeft) sandbox.DeleteEntry("FOO0");
  }
}

// Paths the ANSI icon calls cannot take (MAX_PATH or more) are never handed to them: a dropped file
// there shows no icon in the editor, and the picker lists none for it.
std::vector<std::string> longIconPaths;
HICON WINAPI RecordLongIconPaths(HINSTANCE instance, LPCSTR file, UINT index) {
  if (!EntryEditor_IconPathFits(file)) longIconPaths.push_back(file);
  return ExtractIconA(instance, file, index);
}

TEST_F(EntryEditorTest, PathsOfMaxPathOrMoreAreNotHandedToTheIconCalls) {
  longIconPaths.clear();
  entryExtractIcon = RecordLongIconPaths;
  const std::string deep = files.File(std::string(MAX_PATH, 'd') + "\\red.ico");
  DialogDriver driver;
  driver.Expect(kEditor)
      .Check([&](DialogView& d) {
        EXPECT_EQ(deep, d.Text(IDC_ENTRY_COMMAND));
        EXPECT_EQ(nullptr, ShownIcon(d));
      })
      .Press(IDC_ENTRY_PICK_ICON)
      .Press(IDCANCEL);
  driver.Expect(kPicker).Check([](DialogView& d) { EXPECT_TRUE(IconLabels(d).empty()); }).Press(IDCANCEL);
  gui::DropFiles({deep});
  gui::PumpMessages();
  entryExtractIcon = ExtractIconA;
  EXPECT_TRUE(driver.AllAnswered());
  EXPECT_TRUE(longIconPaths.empty()) << longIconPaths.front();
}

// The limit of the icon calls counts UTF-16 units: a file in folders named in Cyrillic, fewer than 260
// units but more than 260 bytes long, shows its icon in the editor and its icons in the picker.
TEST_F(EntryEditorTest, IconsOfAPathShorterThanMaxPathInUnitsAreShownWhateverItsBytes) {
  std::string folder = files.path();
  std::string cyrillic;
  for (int i = 0; i < 40; ++i) cyrillic += "\xd0\x96";  // Ж
  while (Text_Wide((folder + "\\" + cyrillic + "\\icons.exe").c_str()).size() < 230) {
    folder += "\\" + cyrillic;
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder;
  }
  const std::string file = folder + "\\icons.exe";
  ASSERT_TRUE(CopyFileA(icons.c_str(), file.c_str(), FALSE));
  ASSERT_GE(file.size(), static_cast<std::size_t>(MAX_PATH));
  ASSERT_LT(Text_Wide(file.c_str()).size(), static_cast<std::size_t>(MAX_PATH));
  DialogDriver driver;
  driver.Expect(kEditor)
      .Check([](DialogView& d) { EXPECT_NE(nullptr, ShownIcon(d)); })
      .Press(IDC_ENTRY_PICK_ICON)
      .Press(IDCANCEL);
  driver.Expect(kPicker)
      .Check([](DialogView& d) {
        EXPECT_EQ((std::vector<std::string>{"0", "1", "2"}), IconLabels(d));
      })
      .Press(IDCANCEL);
  gui::DropFiles({file});
  gui::PumpMessages();
  EXPECT_TRUE(driver.AllAnswered());
}
