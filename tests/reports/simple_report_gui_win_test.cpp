// Command 808 end to end: the format dialog, the save dialog and the file, answered through the
// dialog driver.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>

#include "catalogue/uninstall_list_win.h"
#include "reports/simple_report.h"
#include "reports/simple_report_win.h"
#include "resources/resource.h"
#include "app/main_window_win.h"
#include "tests/support/dialog_driver_win.h"
#include "tests/support/golden.h"
#include "tests/support/gui_fixture_win.h"

namespace {

// The short report's part from its heading on: a blank line, then one name per line, in order
// ignoring case, each line ending in CR LF.
constexpr const char* kProgramsShort =
    "INSTALLED PROGRAMS:\r\n\r\nAlpha Tools\r\nbeta Player\r\ndelta\r\nGamma Suite\r\n";

// Restores bLongFormat after each test, since the report command keeps the chosen format in that
// global between runs and a long choice would leak into the next test.
class SimpleReportGuiTest : public GuiFixture {
 protected:
  void TearDown() override {
    GuiFixture::TearDown();
    bLongFormat = 0;
  }
  // Drops the lines before the heading so the comparison skips the header; the heading must be
  // present, as substr throws std::out_of_range when find returns npos.
  std::string Tail(const std::string& text) { return text.substr(text.find("INSTALLED PROGRAMS:")); }
};

// Clicks a toolbar button by sending the toolbar window a mouse press and release inside the
// button's rectangle; ASSERT_TRUE fails the test when no button has this id and only returns from
// this helper.
void ClickToolbarButton(int id) {
  RECT r;
  ASSERT_TRUE(SendMessageA(hWndToolbar, TB_GETRECT, id, reinterpret_cast<LPARAM>(&r)));
  // Left of the drop-down arrow, on the button's own part.
  const LPARAM at = MAKELPARAM(r.left + 8, (r.top + r.bottom) / 2);
  SendMessageA(hWndToolbar, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageA(hWndToolbar, WM_LBUTTONUP, 0, at);
}

}  // namespace

TEST_F(SimpleReportGuiTest, MenuCommandWritesShortThenLongAndRemembersTheFormat) {
  const std::string path = files.File("audit.txt");
  {
    // Each run gets its own driver, so expectations left over from one run cannot answer the
    // dialogs of the next.
    DialogDriver driver;
    driver.Expect("Simple Report")
        .Check([](DialogView& d) {
          EXPECT_TRUE(d.IsChecked(IDC_SHORT_FORMAT));
          EXPECT_FALSE(d.IsChecked(IDC_LONG_FORMAT));
        })
        .Press(IDOK);
    // The file does not exist yet, so no overwrite question follows.
    driver.Expect("Save Simple Report").SetFileName(path).Press(IDOK);
    gui::SendCommand(CMD_SIMPLE_REPORT);
    EXPECT_TRUE(driver.AllAnswered());
  }
  EXPECT_EQ(kProgramsShort, Tail(ReadBinaryFile(path)));
  {
    DialogDriver driver;
    driver.Expect("Simple Report").SetCheck(IDC_LONG_FORMAT, true).Press(IDOK);
    driver.Expect("Save Simple Report").SetFileName(path).Press(IDOK);
    // The overwrite question shares the save dialog's caption and is told apart by its text; Yes
    // lets the long report replace the short one.
    driver.Expect("Save Simple Report").WithText("already exists").Press(IDYES);
    ClickToolbarButton(CMD_SIMPLE_REPORT);
    gui::PumpMessages();
    EXPECT_TRUE(driver.AllAnswered());
  }
  const std::string report = ReadBinaryFile(path);
  EXPECT_NE(std::string::npos, report.find("Gamma Suite\r\nUninstall String: "));
  EXPECT_NE(std::string::npos, report.find(std::string(ctzWarningMessage) + "\r\n"));
  EXPECT_EQ(std::string::npos, report.find(kProgramsShort));  // replaced, not appended to
  {
    DialogDriver driver;  // the long format is remembered; Cancel keeps it
    driver.Expect("Simple Report")
        .Check([](DialogView& d) { EXPECT_TRUE(d.IsChecked(IDC_LONG_FORMAT)); })
        .SetCheck(IDC_SHORT_FORMAT, true)
        .Press(IDCANCEL);
    gui::SendCommand(CMD_SIMPLE_REPORT);
    EXPECT_TRUE(driver.AllAnswered());
  }
  // Cancel discarded the short choice made in the dialog, so the global still holds the long
  // format.
  EXPECT_EQ(1, bLongFormat);
}

TEST_F(SimpleReportGuiTest, CancelInTheSaveDialogOrAtOverwriteWritesNothing) {
  const std::string existing = files.Touch("keep.txt", "keep");
  DialogDriver driver;
  driver.Expect("Simple Report").Press(IDOK);
  driver.Expect("Save Simple Report").Press(IDCANCEL);
  driver.Expect("Simple Report").Press(IDOK);
  // "No" to the overwrite question returns to the same save dialog, which is then cancelled.
  driver.Expect("Save Simple Report").SetFileName(existing).Press(IDOK).Press(IDCANCEL);
  driver.Expect("Save Simple Report").WithText("already exists").Press(IDNO);
  gui::SendCommand(CMD_SIMPLE_REPORT);
  gui::SendCommand(CMD_SIMPLE_REPORT);
  EXPECT_TRUE(driver.AllAnswered());
  EXPECT_EQ("keep", ReadBinaryFile(existing));
}

TEST_F(SimpleReportGuiTest, EmptyListGivesTheHeaderOnly) {
  while (nNumApps) UninstallList_RemoveItem(UninstallList_GetSortedItem(0)->nItemId);
  const std::string path = files.File("empty.txt");
  DialogDriver driver;
  driver.Expect("Simple Report").SetCheck(IDC_LONG_FORMAT, true).Press(IDOK);
  driver.Expect("Save Simple Report").SetFileName(path).Press(IDOK);
  gui::SendCommand(CMD_SIMPLE_REPORT);
  EXPECT_TRUE(driver.AllAnswered());
  const std::string report = ReadBinaryFile(path);
  // Even the long format adds nothing after the heading when there are no programs.
  EXPECT_EQ("INSTALLED PROGRAMS:\r\n\r\n", Tail(report));
}

TEST_F(SimpleReportGuiTest, FileThatCannotBeWrittenEndsQuietlyAndKeepsTheOldOne) {
  const std::string locked = files.Touch("locked.txt", "old");
  // A share mode of zero makes every other open of the file fail until this handle is closed.
  HANDLE holder = CreateFileA(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, holder);
  DialogDriver driver;  // after the overwrite question nothing more is shown
  driver.Expect("Simple Report").Press(IDOK);
  driver.Expect("Save Simple Report").SetFileName(locked).Press(IDOK);
  driver.Expect("Save Simple Report").WithText("already exists").Press(IDYES);
  gui::SendCommand(CMD_SIMPLE_REPORT);
  EXPECT_TRUE(driver.AllAnswered());
  // Exactly three dialogs: the format choice, the save dialog and the overwrite question, with
  // nothing shown after the write fails.
  EXPECT_EQ(3u, driver.Seen().size());
  CloseHandle(holder);
  EXPECT_EQ("old", ReadBinaryFile(locked));
}
