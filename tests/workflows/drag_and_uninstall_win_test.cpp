// Drag-and-uninstall through the whole run, in-process: GUI_Run started with a shortcut on its
// command line, the wizard or the not-found box answered through the dialog driver, the main window
// closed once they are done.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "catalogue/uninstall_list_win.h"
#include "resources/resource.h"
#include "app/commands_win.h"
#include "app/main_window_win.h"
#include "shell/uninstall_listview_win.h"
#include "tests/support/dialog_driver_win.h"
#include "tests/support/gui_fixture_win.h"
#include "tests/support/registry_sandbox_win.h"
#include "tests/support/shell_link_win.h"
#include "workflows/drag_and_uninstall_win.h"

namespace {

std::vector<const Expectation*> awaited;

BOOL CALLBACK FindDialog(HWND window, LPARAM found) {
  char className[16] = "";
  GetClassNameA(window, className, sizeof className);
  if (IsWindowVisible(window) && std::string(className) == "#32770") {
    *reinterpret_cast<bool*>(found) = true;
    return FALSE;
  }
  return TRUE;
}

bool DialogOpen() {
  bool found = false;
  EnumThreadWindows(GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&found));
  return found;
}

// Closes the main window once every expected dialog has been answered and none is open any more.
void CALLBACK CloseWhenAnswered(HWND, UINT, UINT_PTR timer, DWORD) {
  if (!hWndMain || DialogOpen()) return;
  for (const Expectation* e : awaited)
    if (!e->answered()) return;
  KillTimer(nullptr, timer);
  PostMessageA(hWndMain, WM_CLOSE, 0, 0);
}

class DragAndUninstallTest : public ::testing::Test {
 protected:
  RegistrySandbox sandbox;
  TempDir files;
  std::string fooDir;
  std::string tool;

  void SetUp() override {
    global_hInstance = GetModuleHandleA(nullptr);
    fooDir = files.path() + "\\Foo";
    tool = files.Touch("Foo\\foo.exe");
    // Enough entries before it in name order that the found one lies below the first screen.
    std::vector<EntrySpec> entries;
    for (int i = 0; i < 120; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "Another %03d", i);
      entries.push_back(gui::Entry(std::string("Other") + name, name));
    }
    entries.push_back(gui::Entry("FooKey", "Foo Editor 2.1", "\"" + fooDir + "\\uninst.exe\""));
    entries.push_back(gui::Entry("NearKey", "Foo Viewer", "notepad.exe"));
    sandbox.AddEntries(entries);
    // A small window, so that the list has rows out of view.
    WriteSettingInt("WindowX", 0);
    WriteSettingInt("WindowY", 0);
    WriteSettingInt("WindowWidth", 400);
    WriteSettingInt("WindowHeight", 300);
  }

  // GUI_Run with the command line; the window closes once `expected` have been answered.
  void Run(const std::string& commandLine, std::vector<const Expectation*> expected = {}) {
    awaited = std::move(expected);
    SetTimer(nullptr, 0, 20, CloseWhenAnswered);
    GUI_Run(SW_SHOWNORMAL, commandLine.c_str());
    awaited.clear();
    hWndMain = hWndToolbar = hWndRebar = hWndStatusbar = hWndTaskPane = hWndUninstallList = nullptr;
    hMenuMain = nullptr;
    ui_hwndToolbar = nullptr;
  }
};

struct SelectionSeen {
  std::string selectedText;
  int selectedCount = 0;
  bool focused = false;
  bool visible = false;
};

SelectionSeen ReadSelection() {
  SelectionSeen seen;
  const std::vector<gui::ListRow> rows = gui::ListRows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!rows[i].selected) continue;
    ++seen.selectedCount;
    seen.selectedText = rows[i].text;
    seen.focused = rows[i].focused;
    RECT item = {};
    RECT client = {};
    item.left = LVIR_BOUNDS;
    SendMessageA(hWndUninstallList, LVM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&item));
    GetClientRect(hWndUninstallList, &client);
    RECT overlap;
    seen.visible = IntersectRect(&overlap, &item, &client) != FALSE;
  }
  return seen;
}

}  // namespace

TEST_F(DragAndUninstallTest, MatchingShortcutSelectsItsEntryAndOpensTheWizardOnIt) {
  const std::string link = files.File("Foo Editor.lnk");
  ASSERT_TRUE(WriteShortcut(link, tool));
  SelectionSeen seen;
  DialogDriver driver;
  const Expectation& wizard = driver.Expect("Uninstall Program")
                                  .Check([&](DialogView& d) {
                                    EXPECT_EQ("Foo Editor 2.1", d.Text(IDC_PROGRAM_NAME));
                                    seen = ReadSelection();
                                  })
                                  .Press(IDCANCEL);
  Run("\"" + link + "\"", {&wizard});
  EXPECT_TRUE(driver.AllAnswered());
  EXPECT_EQ(1u, driver.Seen().size());
  EXPECT_EQ("Foo Editor 2.1", seen.selectedText);
  EXPECT_EQ(1, seen.selectedCount);
  EXPECT_TRUE(seen.focused);
  EXPECT_TRUE(seen.visible) << "scrolled into view";
}

// C:\Users\Zoë\Desktop\Café.lnk on the command line without quotes: accented letters are letters,
// not blanks that cut the path, and the program they name is found.
TEST_F(DragAndUninstallTest, UnquotedShortcutPathWithAccentedLettersIsFound) {
  const std::string cafeDir = files.path() + "\\Caf\xc3\xa9";
  const std::string cafe = files.Touch("Caf\xc3\xa9\\caf\xc3\xa9.exe");
  sandbox.AddEntry({"CafeKey",
                    {{"DisplayName", "Caf\xc3\xa9 Editor"},
                     {"UninstallString", "\"" + cafeDir + "\\uninst.exe\""},
                     {"InstallLocation", cafeDir}}});
  files.Touch("Zo\xc3\xab\\Desktop\\desktop.ini");
  const std::string link = files.File("Zo\xc3\xab\\Desktop\\Caf\xc3\xa9.lnk");
  ASSERT_EQ(std::string::npos, link.find(' ')) << "the scratch folder's path must hold no blank";
  ASSERT_TRUE(WriteShortcut(link, cafe));
  DialogDriver driver;
  const Expectation& wizard =
      driver.Expect("Uninstall Program")
          .Check([](DialogView& d) { EXPECT_EQ("Caf\xc3\xa9 Editor", d.Text(IDC_PROGRAM_NAME)); })
          .Press(IDCANCEL);
  Run(link, {&wizard});
  EXPECT_TRUE(driver.AllAnswered());
}

TEST_F(DragAndUninstallTest, ShortcutMatchingNothingSaysSoOnceWithTheNameCutAtItsFirstDot) {
  const std::string link = files.File("Foo 1.5 Setup.lnk");
  ASSERT_TRUE(WriteShortcut(link, files.Touch("Elsewhere\\setup.exe")));
  SelectionSeen seen;
  DialogDriver driver;
  const Expectation& box =
      driver.Expect("Application not found.")
          .Check([&](DialogView& d) {
            EXPECT_EQ(
                "Application \"Foo 1\" not found in the uninstall list.\r\nTry searching using Search Panel.",
                d.MessageText());
            EXPECT_EQ(nullptr, GetWindow(d.hwnd(), GW_OWNER)) << "no owner window";
            seen = ReadSelection();
          })
          .Press(IDOK);
  Run("/x \"" + link + "\" other.lnk", {&box});
  EXPECT_TRUE(driver.AllAnswered());
  EXPECT_EQ(1u, driver.Seen().size());
  EXPECT_EQ("Another 000", seen.selectedText) << "the list's default selection";
}

TEST_F(DragAndUninstallTest, NoShortcutOrOneThatCannotBeResolvedShowsNothing) {
  const std::string garbage = files.Touch("Broken.lnk", "not a link");
  for (const std::string& commandLine :
       {std::string(), std::string("   "), "\"" + tool + "\"", files.File("Missing.lnk"), garbage}) {
    DialogDriver driver;  // any dialog is a failure
    Run(commandLine);
    EXPECT_TRUE(driver.Seen().empty()) << commandLine;
  }
}

// Icons are looked up as rows are drawn; an entry below the first screen, whose only evidence besides
// its name is the folder of its icon file, is still found.
TEST_F(DragAndUninstallTest, EntryOutOfViewIsFoundByTheFolderOfItsIcon) {
  const std::string barTool = files.Touch("Bar\\bar.exe");
  const std::string icon = files.File("Bar\\bar.ico");
  ASSERT_TRUE(CopyFileA(gui::HelperPath("icon_sample.exe").c_str(), icon.c_str(), FALSE));
  EntrySpec bar = gui::Entry("BarKey", "Bar Tool", "notepad.exe");
  bar.values.push_back({"DisplayIcon", icon + ",1"});
  sandbox.AddEntry(bar);
  const std::string link = files.File("Bar Tool.lnk");
  ASSERT_TRUE(WriteShortcut(link, barTool));
  DialogDriver driver;
  const Expectation& wizard =
      driver.Expect("Uninstall Program")
          .Check([](DialogView& d) { EXPECT_EQ("Bar Tool", d.Text(IDC_PROGRAM_NAME)); })
          .Press(IDCANCEL);
  Run("\"" + link + "\"", {&wizard});
  EXPECT_TRUE(driver.AllAnswered());
}
