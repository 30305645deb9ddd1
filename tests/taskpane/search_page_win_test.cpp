// The search page in the running shell: searches typed into the page and started by the button or
// Enter, the results list and what it selects in the list view, and the two messages.
#include "taskpane/search_page_win.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/resource.h"
#include "app/main_window_win.h"
#include "taskpane/taskpane_win.h"
#include "tests/support/dialog_driver_win.h"
#include "tests/support/focus_spy_win.h"
#include "tests/support/gui_fixture_win.h"
#include "tests/support/taskpane_view_win.h"

// Rectangles compare and print as what they are.
static bool operator==(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }
static std::ostream& operator<<(std::ostream& out, const RECT& r) {
  return out << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace {

using Names = std::vector<std::string>;

constexpr char kMissingUninstaller[] = "C:\\Missing Folder\\unins000.exe";

// Every Latin name holds an "e"; three are suspicious (their uninstaller is gone). The names in
// Cyrillic and Greek hold neither "e" nor "suite".
class SearchPageTest : public GuiFixture {
 protected:
  FocusSpy focus;
  void Prepare() override {
    // The details view, where the down arrow goes to the next row.
    WriteSettingInt("ViewStyle", LVS_REPORT);
    sandbox.AddEntry(gui::Entry("Omega", "Omega SUITE Tools", kMissingUninstaller));
    sandbox.AddEntry(gui::Entry("Alpha", "Alpha Editor"));
    sandbox.AddEntry(gui::Entry("Zeta", "Zeta Viewer"));
    sandbox.AddEntry(gui::Entry("Delta", "Delta Suitcase", kMissingUninstaller));
    sandbox.AddEntry(gui::Entry("Gamma", "gamma suite"));
    sandbox.AddEntry(gui::Entry("Beta", "beta Suite Player", kMissingUninstaller));
    sandbox.AddEntry(gui::Entry("Foto", "\xd0\xa4\xd0\xbe\xd1\x82\xd0\xbe Studio"));
    sandbox.AddEntry(gui::Entry(
        "FotoArchiv", "\xd0\xa4\xd0\x9e\xd0\xa2\xd0\x9e\xd0\x90\xd0\xa0\xd0\xa5\xd0\x98\xd0\x92 Pro"));
    sandbox.AddEntry(gui::Entry(
        "Fos", "\xcf\x86\xcf\x89\xcf\x84\xce\xbf\xce\xb3\xcf\x81\xce\xb1\xcf\x86\xce\xaf\xce\xb1 3"));
  }

  // Types the text and presses the "Search" button.
  void Search(const std::string& text) {
    pane::SetSearchText(text);
    SendMessageA(hWndSearchButton, BM_CLICK, 0, 0);
    gui::PumpMessages();
  }
};

}  // namespace

TEST_F(SearchPageTest, PageHasItsControlsInPlace) {
  char text[64] = "";
  GetWindowTextA(hWndSearchCaption, text, sizeof text);
  EXPECT_STREQ("All or part of the application name:", text);
  GetWindowTextA(hWndSearchSuspiciousCheck, text, sizeof text);
  EXPECT_STREQ("Only suspicious", text);
  GetWindowTextA(hWndSearchButton, text, sizeof text);
  EXPECT_STREQ("Search", text);
  EXPECT_EQ(256, SendMessageA(hWndSearchText, EM_GETLIMITTEXT, 0, 0));
  RECT editClient = {};
  GetClientRect(hWndSearchText, &editClient);
  EXPECT_LT(editClient.bottom, 20) << "the edit box's border is taken off";
}

// Where the controls stand as the user sees them: a column 8 pixels in from the page's edges, top to
// bottom label, edit box with the button at its right, check box, results down to 8 pixels above
// the bottom, none over another. Rectangles as the page shows them, not as the layout computes them.
TEST_F(SearchPageTest, ControlsStandInAColumnWithoutCoveringEachOther) {
  HWND pageWindow = GetParent(hWndSearchText);
  RECT page = {};
  GetClientRect(pageWindow, &page);
  ASSERT_GT(page.right, 120);
  ASSERT_GT(page.bottom, 150);
  auto placed = [&](HWND control) {
    EXPECT_TRUE(IsWindowVisible(control));
    RECT r = {};
    GetWindowRect(control, &r);
    MapWindowPoints(HWND_DESKTOP, pageWindow, reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  const RECT label = placed(hWndSearchCaption), edit = placed(hWndSearchText),
             button = placed(hWndSearchButton), check = placed(hWndSearchSuspiciousCheck),
             results = placed(hWndSearchResults);
  // The first rows stand where the page's design puts them.
  EXPECT_EQ((RECT{8, 8, page.right - 8, 22}), label);
  EXPECT_EQ((RECT{8, 30, page.right - 66, 50}), edit);
  EXPECT_EQ((RECT{page.right - 58, 30, page.right - 8, 50}), button);
  // Below them, each row starts under the one above and spans the column; the list ends 8 above the bottom.
  for (const RECT& r : {check, results}) {
    EXPECT_EQ(8, r.left);
    EXPECT_EQ(page.right - 8, r.right);
  }
  EXPECT_GE(check.top, edit.bottom);
  EXPECT_LE(check.top, edit.bottom + 8);
  EXPECT_EQ(14, check.bottom - check.top);
  EXPECT_GE(results.top, check.bottom);
  EXPECT_LE(results.top, check.bottom + 8);
  EXPECT_EQ(page.bottom - 8, results.bottom);
  const RECT all[] = {label, edit, button, check, results};
  for (std::size_t i = 0; i < 5; ++i) {
    for (std::size_t j = i + 1; j < 5; ++j) {
      RECT overlap = {};
      EXPECT_FALSE(IntersectRect(&overlap, &all[i], &all[j]))
          << "controls " << i << " and " << j << " overlap";
    }
  }
}

TEST_F(SearchPageTest, CapitalsFindNamesInAnyCase) {
  Search("SUITE");
  EXPECT_EQ((Names{"beta Suite Player", "gamma suite", "Omega SUITE Tools"}), pane::ResultTexts());
  // The first result is selected here and in the list view, which gets the focus.
  EXPECT_EQ(0, pane::ResultSelection());
  EXPECT_EQ("beta Suite Player", pane::SelectedRowText());
  EXPECT_EQ(hWndUninstallList, focus.Last());
}

// Case is folded in every script, and the results keep the list's order.
TEST_F(SearchPageTest, NamesInOtherScriptsAreFoundWhateverTheCaseOfTheirLetters) {
  const std::string foto = "\xd0\xa4\xd0\xbe\xd1\x82\xd0\xbe Studio";  // Фото Studio
  const std::string archive =
      "\xd0\xa4\xd0\x9e\xd0\xa2\xd0\x9e\xd0\x90\xd0\xa0\xd0\xa5\xd0\x98\xd0\x92 Pro";  // ФОТОАРХИВ Pro
  const std::string greek =
      "\xcf\x86\xcf\x89\xcf\x84\xce\xbf\xce\xb3\xcf\x81\xce\xb1\xcf\x86\xce\xaf\xce\xb1 3";  // φωτογραφία 3
  struct Case {
    const char* text;
    Names found;
  } cases[] = {
      // In the list's order: names compare case-folded, and "фото " comes before "фотоа".
      {"\xd1\x84\xd0\xbe\xd1\x82\xd0\xbe", {foto, archive}},    // фото
      {"\xd0\xa4\xd0\x9e\xd0\xa2\xd0\x9e", {foto, archive}},    // ФОТО
      {"\xd0\xb0\xd1\x80\xd1\x85\xd0\xb8\xd0\xb2", {archive}},  // архив
      {"\xce\xa6\xce\xa9\xce\xa4\xce\x9f", {greek}},            // ΦΩΤΟ
      {"\xd1\x84\xd0\xbe\xd1\x82\xd0\xbe studio", {foto}},
  };
  for (const Case& c : cases) {
    Search(c.text);
    EXPECT_EQ(c.found, pane::ResultTexts()) << c.text;
  }
}

TEST_F(SearchPageTest, TrailingBlankIsPartOfTheText) {
  Search("suite ");
  EXPECT_EQ((Names{"beta Suite Player", "Omega SUITE Tools"}), pane::ResultTexts());
}

TEST_F(SearchPageTest, OnlySuspiciousListsExactlyTheSuspiciousProgramsInNameOrder) {
  pane::SetOnlySuspicious(true);
  Search("e");
  EXPECT_EQ((Names{"beta Suite Player", "Delta Suitcase", "Omega SUITE Tools"}), pane::ResultTexts());
  pane::SetOnlySuspicious(false);
  Search("e");
  EXPECT_EQ((Names{"Alpha Editor", "beta Suite Player", "Delta Suitcase", "gamma suite", "Omega SUITE Tools",
                   "Zeta Viewer"}),
            pane::ResultTexts());
}

TEST_F(SearchPageTest, EnterInTheEditBoxSearches) {
  pane::SetSearchText("ZETA");
  SetFocus(hWndSearchText);
  gui::PressKey(VK_RETURN);
  EXPECT_EQ((Names{"Zeta Viewer"}), pane::ResultTexts());
  EXPECT_EQ("Zeta Viewer", pane::SelectedRowText());
  EXPECT_EQ(hWndUninstallList, focus.Last());
}

TEST_F(SearchPageTest, DownArrowInTheResultsSelectsTheNextProgramAndMovesTheFocus) {
  Search("suit");
  ASSERT_EQ(4u, pane::ResultTexts().size());
  SetFocus(hWndSearchResults);
  gui::PressKey(VK_DOWN);
  EXPECT_EQ(1, pane::ResultSelection());
  EXPECT_EQ("Delta Suitcase", pane::SelectedRowText());
  EXPECT_EQ(hWndUninstallList, focus.Last());
  // The next key goes to the list view: its next row, whatever the results say.
  gui::PressKey(VK_DOWN);
  EXPECT_EQ("gamma suite", pane::SelectedRowText());
  EXPECT_EQ(1, pane::ResultSelection());
}

TEST_F(SearchPageTest, DoubleClickOnAResultSelectsItsProgram) {
  Search("a");
  SendMessageA(hWndSearchResults, LB_SETCURSEL, 4, 0);
  SetFocus(hWndSearchResults);
  SendMessageA(GetParent(hWndSearchResults), WM_COMMAND, MAKEWPARAM(IDC_SEARCH_RESULTS, LBN_DBLCLK),
               reinterpret_cast<LPARAM>(hWndSearchResults));
  EXPECT_EQ(pane::ResultTexts()[4], pane::SelectedRowText());
  EXPECT_EQ(hWndUninstallList, focus.Last());
}

TEST_F(SearchPageTest, BlankTextAsksForANameAndKeepsThePreviousResults) {
  Search("suite");
  const Names before = pane::ResultTexts();
  ASSERT_FALSE(before.empty());
  DialogDriver driver;
  for (const char* blank : {"", "   "}) {
    driver.Expect("Application name not specified")
        .Check([](DialogView& d) {
          EXPECT_EQ("Please specify an application name to search.", d.MessageText());
        })
        .Press(IDOK);
    Search(blank);
    EXPECT_EQ(before, pane::ResultTexts()) << "\"" << blank << "\"";
  }
  EXPECT_TRUE(driver.AllAnswered());
}

TEST_F(SearchPageTest, NoMatchSaysSoAndLeavesTheResultsEmpty) {
  Search("suite");
  DialogDriver driver;
  driver.Expect("Results").WithText("No matches found.").Press(IDOK);
  Search("suite x");
  EXPECT_TRUE(driver.AllAnswered());
  EXPECT_TRUE(pane::ResultTexts().empty());
}

TEST_F(SearchPageTest, ResultOfAProgramGoneFromTheListSelectsNothingButStillFocusesTheList) {
  Search("zeta");
  sandbox.DeleteEntry("Zeta");
  gui::PressKey(VK_F5);
  ASSERT_EQ((Names{"Zeta Viewer"}), pane::ResultTexts()) << "results are not refreshed with the list";
  gui::ClearSelection();
  SetFocus(hWndSearchResults);
  SendMessageA(GetParent(hWndSearchResults), WM_COMMAND, MAKEWPARAM(IDC_SEARCH_RESULTS, LBN_DBLCLK),
               reinterpret_cast<LPARAM>(hWndSearchResults));
  EXPECT_EQ("", pane::SelectedRowText());
  EXPECT_EQ(hWndUninstallList, focus.Last());
}
