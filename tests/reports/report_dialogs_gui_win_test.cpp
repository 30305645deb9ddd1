// The column choice, the web report and the database report as the user meets them: the dialogs
// opened by their commands and answered through the dialog driver, and the files they write.
#include <windows.h>
#include <windowsx.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports/database_report_win.h"
#include "reports/report_fields_win.h"
#include "reports/web_report_win.h"
#include "resources/resource.h"
#include "app/main_window_win.h"
#include "tests/support/dialog_driver_win.h"
#include "tests/support/golden.h"
#include "tests/support/gui_fixture_win.h"

namespace {

using Texts = std::vector<std::string>;

// The ten field titles in the alphabetical order the Available list shows them when nothing is
// chosen; the Select All test below expects the same order as field numbers.
const Texts kAllInDialogOrder = {"Comments",          "Contact",        "Help Link", "Help Telephone",
                                 "Install Directory", "Online Support", "Publisher", "Readme",
                                 "Uninstall String",  "Version"};

// Reads a list box's entries top to bottom, so comparisons check order as well as content; an
// empty list gives an empty vector.
Texts Items(DialogView& d, int list) {
  Texts items;
  HWND box = GetDlgItem(d.hwnd(), list);
  for (int i = 0; i < ListBox_GetCount(box); ++i) {
    char text[256] = "";
    ListBox_GetText(box, i, text);
    items.push_back(text);
  }
  return items;
}

// ListBox_GetCurSel gives LB_ERR when no entry is highlighted, which the tests use to see that a
// move clears the highlight.
int Highlighted(DialogView& d, int list) { return ListBox_GetCurSel(GetDlgItem(d.hwnd(), list)); }

// Searches from the start for an entry whose whole text equals the title; if none is found the
// assertion fails and this helper returns without highlighting anything.
void Highlight(DialogView& d, int list, const std::string& title) {
  HWND box = GetDlgItem(d.hwnd(), list);
  const int at = ListBox_FindStringExact(box, -1, title.c_str());
  ASSERT_NE(LB_ERR, at) << title;
  ListBox_SetCurSel(box, at);
}

class ReportDialogsTest : public GuiFixture {
 protected:
  // The chosen columns, separator and titles flag are globals the dialogs keep between openings;
  // they are reset to their defaults (no columns, tab, no titles) so one test's choices do not
  // reach the next.
  void TearDown() override {
    GuiFixture::TearDown();
    CustomFieldCount = 0;
    cFieldSeparator = '\t';
    bPrintFieldTitles = 0;
  }
  // The current choice as field numbers: the first CustomFieldCount entries of CustomFields.
  std::vector<int> Chosen() { return std::vector<int>(CustomFields, CustomFields + CustomFieldCount); }
};

}  // namespace

TEST_F(ReportDialogsTest, CustomizeMovesFieldsOnlyByItsButtons) {
  DialogDriver driver;
  // Answers are queued before the dialog opens and run once GUI_CustomizeReport shows a dialog
  // with this title; AllAnswered then confirms every queued step was used.
  driver.Expect("Customize Report")
      .Check([](DialogView& d) {
        EXPECT_EQ(Texts{}, Items(d, IDC_SELECTED_FIELDS));
        EXPECT_EQ(kAllInDialogOrder, Items(d, IDC_AVAILABLE_FIELDS));
      })
      .Press(IDC_SELECT_FIELD)  // nothing highlighted: nothing moves
      .Check([](DialogView& d) {
        EXPECT_EQ(Texts{}, Items(d, IDC_SELECTED_FIELDS));
        Highlight(d, IDC_AVAILABLE_FIELDS, "Version");
      })
      .Press(IDC_SELECT_FIELD)
      .Check([](DialogView& d) {
        // The chosen field goes to the end of Selected, and neither list keeps a highlight after
        // the move.
        EXPECT_EQ(Texts{"Version"}, Items(d, IDC_SELECTED_FIELDS));
        EXPECT_EQ(9u, Items(d, IDC_AVAILABLE_FIELDS).size());
        EXPECT_EQ(LB_ERR, Highlighted(d, IDC_SELECTED_FIELDS));
        EXPECT_EQ(LB_ERR, Highlighted(d, IDC_AVAILABLE_FIELDS));
        Highlight(d, IDC_AVAILABLE_FIELDS, "Publisher");
      })
      .Press(IDC_SELECT_FIELD)
      .Check([](DialogView& d) { Highlight(d, IDC_AVAILABLE_FIELDS, "Comments"); })
      .Press(IDC_SELECT_FIELD)
      .Check([](DialogView& d) {
        // Selected keeps the order of choosing, not alphabetical order.
        EXPECT_EQ((Texts{"Version", "Publisher", "Comments"}), Items(d, IDC_SELECTED_FIELDS));
        Highlight(d, IDC_SELECTED_FIELDS, "Version");
      })
      .Press(IDC_MOVE_FIELD_UP)  // the first cannot go up
      .Check([](DialogView& d) {
        EXPECT_EQ((Texts{"Version", "Publisher", "Comments"}), Items(d, IDC_SELECTED_FIELDS));
        Highlight(d, IDC_SELECTED_FIELDS, "Comments");
      })
      .Press(IDC_MOVE_FIELD_DOWN)  // nor the last down
      .Check([](DialogView& d) {
        EXPECT_EQ((Texts{"Version", "Publisher", "Comments"}), Items(d, IDC_SELECTED_FIELDS));
        Highlight(d, IDC_SELECTED_FIELDS, "Publisher");
      })
      .Press(IDC_MOVE_FIELD_UP)
      .Check([](DialogView& d) {
        EXPECT_EQ((Texts{"Publisher", "Version", "Comments"}), Items(d, IDC_SELECTED_FIELDS));
        // Publisher swapped places with Version and is still highlighted at index 0.
        EXPECT_EQ(0, Highlighted(d, IDC_SELECTED_FIELDS));  // the moved field stays highlighted
      })
      .Press(IDC_MOVE_FIELD_DOWN)
      .Press(IDC_MOVE_FIELD_DOWN)
      .Check([](DialogView& d) {
        // The first Down moves Publisher from 0 to 1, the second from 1 to 2, and the highlight
        // follows it to index 2.
        EXPECT_EQ((Texts{"Version", "Comments", "Publisher"}), Items(d, IDC_SELECTED_FIELDS));
        EXPECT_EQ(2, Highlighted(d, IDC_SELECTED_FIELDS));
        Highlight(d, IDC_SELECTED_FIELDS, "Comments");
      })
      .Press(IDC_DESELECT_FIELD)
      .Check([](DialogView& d) {
        EXPECT_EQ((Texts{"Version", "Publisher"}), Items(d, IDC_SELECTED_FIELDS));
        const Texts available = Items(d, IDC_AVAILABLE_FIELDS);
        // A deselected field goes back to its alphabetical place in Available (Comments first),
        // not to the end.
        EXPECT_EQ((Texts{"Comments", "Contact", "Help Link", "Help Telephone", "Install Directory",
                         "Online Support", "Readme", "Uninstall String"}),
                  available);
      })
      .Press(IDOK);
  // OK returns 1 and stores the Selected titles as field numbers: Version is 1 and Publisher is 2.
  EXPECT_EQ(1, GUI_CustomizeReport(hWndMain));
  EXPECT_TRUE(driver.AllAnswered());
  EXPECT_EQ((std::vector<int>{1, 2}), Chosen());

  // Reopened: the saved order, the rest sorted. Clear and Select All, then Cancel: nothing changes.
  driver.Expect("Customize Report")
      .Check([](DialogView& d) {
        // The two saved fields appear in their saved order, and the other eight stay in Available.
        EXPECT_EQ((Texts{"Version", "Publisher"}), Items(d, IDC_SELECTED_FIELDS));
        EXPECT_EQ(8u, Items(d, IDC_AVAILABLE_FIELDS).size());
      })
      .Press(IDC_CLEAR_FIELDS)
      .Check([](DialogView& d) {
        EXPECT_EQ(Texts{}, Items(d, IDC_SELECTED_FIELDS));
        EXPECT_EQ(kAllInDialogOrder, Items(d, IDC_AVAILABLE_FIELDS));
      })
      .Press(IDC_SELECT_ALL_FIELDS)
      .Check([](DialogView& d) {
        EXPECT_EQ(kAllInDialogOrder, Items(d, IDC_SELECTED_FIELDS));
        EXPECT_EQ(Texts{}, Items(d, IDC_AVAILABLE_FIELDS));
      })
      .Press(IDCANCEL);
  // Cancel returns 0 and keeps {1, 2} even though Clear and Select All changed both lists.
  EXPECT_EQ(0, GUI_CustomizeReport(hWndMain));
  EXPECT_EQ((std::vector<int>{1, 2}), Chosen());

  // "Select All" from the start and OK: the columns in the Available list's order.
  driver.Expect("Customize Report").Press(IDC_CLEAR_FIELDS).Press(IDC_SELECT_ALL_FIELDS).Press(IDOK);
  EXPECT_EQ(1, GUI_CustomizeReport(hWndMain));
  EXPECT_TRUE(driver.AllAnswered());
  // Select All from a cleared dialog takes Available in its order: Comments 5, Contact 3, Help
  // Link 6, Help Telephone 4, Install Directory 9, Online Support 7, Publisher 2, Readme 8,
  // Uninstall String 0, Version 1.
  EXPECT_EQ((std::vector<int>{5, 3, 6, 4, 9, 7, 2, 8, 0, 1}), Chosen());
}

TEST_F(ReportDialogsTest, WebReportFromCtrlWWithItsHeaderAndChosenColumns) {
  const std::string path = files.File("audit.htm");
  DialogDriver driver;
  // The header dialog and the file dialog after it share this title. The Customize dialog its
  // button opens is answered by the next Expect, and the second "Save Web Report" receives the
  // path.
  driver.Expect("Save Web Report")
      .Check([](DialogView& d) {
        const std::string header = d.Text(IDC_HEADER_TEXT);
        EXPECT_EQ(0u, header.find("Software Audit Report for: ")) << header;
        EXPECT_NE(std::string::npos, header.find("\r\nUser Name: "));
        EXPECT_NE(std::string::npos, header.find("\r\nGenerated on: "));
        EXPECT_NE(std::string::npos, header.find("\r\n\r\nCreated using: Vemo Reverezaviv 2006"));
      })
      .Press(IDC_HEADER_CLEAR)
      .Check([](DialogView& d) { EXPECT_EQ("", d.Text(IDC_HEADER_TEXT)); })
      .Press(IDC_HEADER_DEFAULT)
      .Check(
          [](DialogView& d) { EXPECT_EQ(0u, d.Text(IDC_HEADER_TEXT).find("Software Audit Report for: ")); })
      .Press(IDC_WEB_CUSTOMIZE)
      .SetText(IDC_HEADER_TEXT, "Line <b>A</b>\r\nLine B")
      .Press(IDOK);
  driver.Expect("Customize Report")
      .Check([](DialogView& d) { Highlight(d, IDC_AVAILABLE_FIELDS, "Uninstall String"); })
      .Press(IDC_SELECT_FIELD)
      .Press(IDOK);
  driver.Expect("Save Web Report").SetFileName(path).Press(IDOK);
  // The report is started by the keyboard shortcut rather than by calling GUI_SaveWebReport, so it
  // checks that the shortcut reaches the report command.
  gui::PressKey('W', true);
  EXPECT_TRUE(driver.AllAnswered());

  const std::string page = ReadBinaryFile(path);
  // Each header line ends in "<br>\n", markup typed into the header is written as it is, and the
  // table starts with a title row and then the first program in name order.
  EXPECT_NE(
      std::string::npos,
      page.find("<body>\n<h3>\nLine <b>A</b><br>\nLine B<br>\n</h3>\n<table border=1 cellpadding=0 "
                "cellspacing=0 width=100%><tr>\n<th>Application Name</th>\n<th>Uninstall String</th>\n</tr>\n"
                "<tr>\n<td>\nAlpha Tools</td>\n"))
      << page;
  EXPECT_NE(std::string::npos, page.find("<tr>\n<td>\nGamma Suite</td>\n<td>\n"));
  // rfind giving size minus 7 means "</html>" is the last thing in the file, with nothing after
  // it.
  EXPECT_EQ(page.size() - 7, page.rfind("</html>"));
}

TEST_F(ReportDialogsTest, DatabaseReportRemembersItsOptionsAndSharesTheColumnChoice) {
  const std::string path = files.File("audit.txt");
  {
    DialogDriver driver;
    driver.Expect("Save Database Report")
        .Check([](DialogView& d) {
          // A fresh run starts unchecked with Tab selected, which matches the fixture's reset
          // values.
          EXPECT_FALSE(d.IsChecked(IDC_PRINT_FIELD_TITLES));
          HWND list = GetDlgItem(d.hwnd(), IDC_FIELD_SEPARATOR);
          ASSERT_EQ(3, ComboBox_GetCount(list));
          EXPECT_EQ("Tab", d.Text(IDC_FIELD_SEPARATOR));
          // Index 1 is Comma, as the reopened dialog shows below.
          ComboBox_SetCurSel(list, 1);
        })
        .SetCheck(IDC_PRINT_FIELD_TITLES, true)
        .Press(IDC_DB_CUSTOMIZE)
        .Press(IDOK);
    driver.Expect("Customize Report")
        .Check([](DialogView& d) { Highlight(d, IDC_AVAILABLE_FIELDS, "Publisher"); })
        .Press(IDC_SELECT_FIELD)
        .Press(IDOK);
    driver.Expect("Save Database Report").SetFileName(path).Press(IDOK);
    gui::PressKey('D', true);
    EXPECT_TRUE(driver.AllAnswered());
  }
  // A title row and then one row per program, each with an empty Publisher cell. Names are sorted
  // without regard to case (beta before delta before Gamma), rows are joined by CRLF, and there is
  // no line break after the last row.
  EXPECT_EQ("Application Name,Publisher\r\nAlpha Tools,\r\nbeta Player,\r\ndelta,\r\nGamma Suite,",
            ReadBinaryFile(path));
  {
    // Reopened with the last choice; Cancel keeps it.
    DialogDriver driver;
    driver.Expect("Save Database Report")
        .Check([](DialogView& d) {
          EXPECT_TRUE(d.IsChecked(IDC_PRINT_FIELD_TITLES));
          EXPECT_EQ("Comma", d.Text(IDC_FIELD_SEPARATOR));
          ComboBox_SetCurSel(GetDlgItem(d.hwnd(), IDC_FIELD_SEPARATOR), 2);
        })
        .SetCheck(IDC_PRINT_FIELD_TITLES, false)
        .Press(IDCANCEL);
    // Cancel returns 0, and the separator and checkbox changes made before it are dropped, as the
    // next two checks show.
    EXPECT_EQ(0, GUI_SaveDatabaseReport());
    EXPECT_TRUE(driver.AllAnswered());
  }
  EXPECT_EQ(',', cFieldSeparator);
  EXPECT_EQ(1, bPrintFieldTitles);
  {
    // A choice made from the web report's dialog holds even when that dialog is cancelled.
    DialogDriver driver;
    // The Customize dialog's OK takes effect at once, so cancelling the web report afterwards
    // still leaves the cleared choice, which the database report shares.
    driver.Expect("Save Web Report").Press(IDC_WEB_CUSTOMIZE).Press(IDCANCEL);
    driver.Expect("Customize Report").Press(IDC_CLEAR_FIELDS).Press(IDOK);
    EXPECT_EQ(0, GUI_SaveWebReport());
    EXPECT_TRUE(driver.AllAnswered());
  }
  EXPECT_EQ(0, CustomFieldCount);
}

TEST_F(ReportDialogsTest, CancelInTheSaveDialogWritesNothing) {
  DialogDriver driver;
  // For each report, OK in the header or options dialog and then Cancel in the file dialog makes
  // the command return 0.
  driver.Expect("Save Web Report").Press(IDOK);
  driver.Expect("Save Web Report").Press(IDCANCEL);
  driver.Expect("Save Database Report").Press(IDOK);
  driver.Expect("Save Database Report").Press(IDCANCEL);
  EXPECT_EQ(0, GUI_SaveWebReport());
  EXPECT_EQ(0, GUI_SaveDatabaseReport());
  EXPECT_TRUE(driver.AllAnswered());
}

TEST_F(ReportDialogsTest, HeaderIsCutAt1023CharactersAndUsedForOnePageOnly) {
  const std::string path = files.File("long.htm");
  DialogDriver driver;
  // 1500 characters are typed into the header; only the first 1023 reach the page.
  driver.Expect("Save Web Report").SetText(IDC_HEADER_TEXT, std::string(1500, 'h')).Press(IDOK);
  driver.Expect("Save Web Report").SetFileName(path).Press(IDOK);
  EXPECT_EQ(1, GUI_SaveWebReport());
  // The 1023 characters are followed directly by "<br>", so the kept text is exactly the first
  // 1023.
  EXPECT_NE(std::string::npos,
            ReadBinaryFile(path).find("<h3>\n" + std::string(1023, 'h') + "<br>\n</h3>\n"));
  // The next opening starts from the default header again.
  driver.Expect("Save Web Report")
      .Check(
          [](DialogView& d) { EXPECT_EQ(0u, d.Text(IDC_HEADER_TEXT).find("Software Audit Report for: ")); })
      .Check([](DialogView&) { EXPECT_EQ('\0', HeaderText[0]); })
      .Press(IDCANCEL);
  EXPECT_EQ(0, GUI_SaveWebReport());
  EXPECT_TRUE(driver.AllAnswered());
}
