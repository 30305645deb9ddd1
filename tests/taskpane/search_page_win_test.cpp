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

namespace {

using Names = std::vector<std::string>;

constexpr char kMissingUninstaller[] = "C:\\Missing Folder\\unins000.exe";

// Every name holds an "e"; three are suspicious (their uninstaller is gone).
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

  RECT page = {};
  GetClientRect(GetParent(hWndSearchText), &page);
  RECT editClient = {};
  GetClientRect(hWndSearchText, &editClient);
  const int w = page.right, h = page.bottom, e = editClient.bottom;
  auto placed = [](HWND control) {
    RECT r = {};
    GetWindowRect(control, &r);
    MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return std::vector<LONG>{r.left, r.top, r.right - r.left, r.bottom - r.top};
  };
  EXPECT_EQ((std::vector<LONG>{8, 8, w - 16, 14}), placed(hWndSearchCaption));
  EXPECT_EQ((std::vector<LONG>{8, 30, w - 74, 20}), placed(hWndSearchText));
  EXPECT_EQ((std::vector<LONG>{w - 58, 30, 50, 20}), placed(hWndSearchButton));
  EXPECT_EQ((std::vector<LONG>{8, e + 38, w - 16, 14}), placed(hWndSearchSuspiciousCheck));
  EXPECT_EQ((std::vector<LONG>{8, e + 60, w - 16, h - (e + 60) - 8}), placed(hWndSearchResults));
  EXPECT_LT(e, 20) << "the edit box's border is taken off";
}

TEST_F(SearchPageTest, CapitalsFindNamesInAnyCase) {
  Search("SUITE");
  EXPECT_EQ((Names{"beta Suite Player", "gamma suite", "Omega SUITE Tools"}), pane::ResultTexts());
  // The first result is selected here and in the list view, which gets the focus.
  EXPECT_EQ(0, pane::ResultSelection());
  EXPECT_EQ("beta Suite Player", pane::SelectedRowText());
  EXPECT_EQ(hWndUninstallList, focus.Last());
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
