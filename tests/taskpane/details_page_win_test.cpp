// The details page in the running shell, read back from the rich edit control with its bold runs and
// colours as the user sees them.
#include "taskpane/details_page_win.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/resource.h"
#include "app/main_window_win.h"
#include "taskpane/taskpane_win.h"
#include "tests/support/gui_fixture_win.h"
#include "tests/support/taskpane_view_win.h"

namespace {

using pane::TextRun;
using Runs = std::vector<TextRun>;

// Label is a bold run with no line break and Value a plain run that carries the line's CRLF, both
// in the pane's blue, so every field on the page is expected as exactly one Label run followed by
// one Value run.
TextRun Label(const std::string& text) { return {text, true, kTaskPaneBlue}; }
TextRun Value(const std::string& text) { return {text + "\r\n", false, kTaskPaneBlue}; }

// Longer than a rich edit 1.0 control holds by default (32K), in many lines.
const std::string kHugeComment = [] {
  // Numbered lines are appended until the text reaches 40000 bytes, past the 32K the comment above
  // names, so a control left at its default size would cut the value.
  std::string text;
  // Each line ends in CRLF, the break the control reports, so DetailsText can compare the whole
  // value byte for byte.
  for (int i = 0; text.size() < 40000; ++i) text += "line " + std::to_string(i) + "\r\n";
  // The final line has no break of its own; the CRLF that follows it in the page comes from the
  // Value line ending.
  return text + "last line";
}();

// Blank-separated words are appended until the text reaches at least 3000 bytes, more than the
// 1023-byte format buffer, all on one line and ending in "end." so a lost last piece shows.
const std::string kLongComment = [] {
  std::string text;
  for (int i = 0; text.size() < 3000; ++i) text += "word" + std::to_string(i) + ' ';
  return text + "end.";
}();

// Written in pieces of the format buffer (1023 bytes): the first piece ends inside "Ф".
const std::string kCyrillicComment = std::string(1022, 'a') + "\xd0\xa4\xd0\xbe\xd1\x82\xd0\xbe end";  // Фото

// Registers, through the sandbox, the entries the tests then pick by their display name with
// pane::SelectRowNamed.
class DetailsPageTest : public GuiFixture {
 protected:
  void Prepare() override {
    // Full has every field the page shows, stored in an order unlike the page's, so the expected
    // page order cannot come from the order of the values; UninstallString is stored too but never
    // shown.
    sandbox.AddEntry({"Full",
                      {{"DisplayName", "Full Program"},
                       {"UninstallString", "notepad.exe"},
                       {"InstallLocation", "C:\\Program Files\\Full"},
                       {"Comments", "Does everything."},
                       {"HelpTelephone", "555-0100"},
                       {"Contact", "help@full.example.com"},
                       {"Publisher", "Full Software"},
                       {"DisplayVersion", "2.0"}}});
    // Only a key and a display name, so its page is the single Application line.
    sandbox.AddEntry(gui::Entry("Bare", "Bare Program"));
    // No version, contact or comments: the page must close up around the missing lines.
    sandbox.AddEntry({"NoComments",
                      {{"DisplayName", "No Comments Program"},
                       {"UninstallString", "notepad.exe"},
                       {"Publisher", "Quiet Software"},
                       {"HelpTelephone", "555-0199"},
                       {"InstallLocation", "C:\\Quiet"}}});
    // The comment alone is over 40000 bytes.
    sandbox.AddEntry({"Huge",
                      {{"DisplayName", "Huge Program"},
                       {"UninstallString", "notepad.exe"},
                       {"Comments", kHugeComment},
                       {"InstallLocation", "C:\\Huge"}}});
    // Both the name and the comment begin like RTF, and the page must show them as plain
    // characters.
    sandbox.AddEntry({"Rtf",
                      {{"DisplayName", "{\\rtf1 Rtf Program}"},
                       {"UninstallString", "notepad.exe"},
                       {"Comments", "{\\rtf1\\b bold\\b0}"}}});
    // The comment is written in buffer pieces with a piece boundary inside a multibyte character.
    sandbox.AddEntry({"Cyrillic",
                      {{"DisplayName", "Cyrillic Program"},
                       {"UninstallString", "notepad.exe"},
                       {"Comments", kCyrillicComment}}});
    // Used both for the long value and to check that the line after it keeps its bold label.
    sandbox.AddEntry({"Long",
                      {{"DisplayName", "Long Program"},
                       {"UninstallString", "notepad.exe"},
                       {"Comments", kLongComment},
                       {"InstallLocation", "C:\\Long"}}});
  }
};

}  // namespace

TEST_F(DetailsPageTest, FullEntryShowsTheSevenLinesInOrderWithBoldLabels) {
  ASSERT_TRUE(pane::SelectRowNamed("Full Program"));
  // The page's line order, which differs from the order the values were stored in.
  const Runs expected = {
      Label("Application: "),      Value("Full Program"),
      Label("Version: "),          Value("2.0"),
      Label("Publisher: "),        Value("Full Software"),
      Label("Contact: "),          Value("help@full.example.com"),
      Label("Help Phone: "),       Value("555-0100"),
      Label("Comments: "),         Value("Does everything."),
      Label("Install Location: "), Value("C:\\Program Files\\Full"),
  };
  EXPECT_EQ(expected, pane::DetailsRuns());

  // Tahoma 8 points, on the pane's background.
  CHARRANGE first = {0, 1};
  SendMessageA(hWndDetailsText, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&first));
  CHARFORMATA format = {};
  format.cbSize = sizeof format;
  SendMessageA(hWndDetailsText, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  EXPECT_STREQ("Tahoma", format.szFaceName);
  // yHeight is in twips, twenty to a point: 8 points gives 160.
  EXPECT_EQ(160, format.yHeight);
  // EM_SETBKGNDCOLOR returns the colour it replaces, so setting the same colour reads the current
  // background without changing it.
  EXPECT_EQ(static_cast<LRESULT>(kTaskPaneBackground),
            SendMessageA(hWndDetailsText, EM_SETBKGNDCOLOR, 0, kTaskPaneBackground))
      << "the previous background colour";
}

TEST_F(DetailsPageTest, MissingFieldsLeaveNoLineAndNoGap) {
  ASSERT_TRUE(pane::SelectRowNamed("Bare Program"));
  // Only the Application line is shown, with no blank lines where the other fields would be.
  EXPECT_EQ((Runs{Label("Application: "), Value("Bare Program")}), pane::DetailsRuns());

  // Selected right after Bare Program, so any line left from before would appear in the runs.
  ASSERT_TRUE(pane::SelectRowNamed("No Comments Program"));
  EXPECT_EQ((Runs{Label("Application: "), Value("No Comments Program"), Label("Publisher: "),
                  Value("Quiet Software"), Label("Help Phone: "), Value("555-0199"),
                  Label("Install Location: "), Value("C:\\Quiet")}),
            pane::DetailsRuns())
      << "nothing of the previous program remains";
}

TEST_F(DetailsPageTest, NoSelectionAsksForOne) {
  // Pumping lets the shell handle the cleared selection before the page is read.
  gui::ClearSelection();
  gui::PumpMessages();
  // The prompt is one plain run with no line break.
  EXPECT_EQ((Runs{{"Please select an item to view its description!", false, kTaskPaneBlue}}),
            pane::DetailsRuns());
  ASSERT_TRUE(pane::SelectRowNamed("Bare Program"));
  // Selecting a row replaces the prompt entirely.
  EXPECT_EQ("Application: Bare Program\r\n", pane::DetailsText());
}

TEST_F(DetailsPageTest, ValueLongerThanTheFormatBufferIsShownInFull) {
  ASSERT_TRUE(pane::SelectRowNamed("Long Program"));
  EXPECT_EQ("Application: Long Program\r\nComments: " + kLongComment + "\r\nInstall Location: C:\\Long\r\n",
            pane::DetailsText());
  const Runs runs = pane::DetailsRuns();
  // Six runs, three lines of label and value, so the long comment was not split into extra runs.
  ASSERT_EQ(6u, runs.size());
  // Index 4 is the third label, the first run written after the long value.
  EXPECT_EQ(Label("Install Location: "), runs[4]) << "the lines after it keep their look";

  // Beyond what the control holds unless told: still all of it.
  ASSERT_TRUE(pane::SelectRowNamed("Huge Program"));
  EXPECT_EQ("Application: Huge Program\r\nComments: " + kHugeComment + "\r\nInstall Location: C:\\Huge\r\n",
            pane::DetailsText());
}

TEST_F(DetailsPageTest, TextsThatLookLikeRtfAreShownAsWritten) {
  ASSERT_TRUE(pane::SelectRowNamed("{\\rtf1 Rtf Program}"));
  // The braces and backslashes come back as written, in both the name and the comment.
  EXPECT_EQ("Application: {\\rtf1 Rtf Program}\r\nComments: {\\rtf1\\b bold\\b0}\r\n", pane::DetailsText());
  const Runs runs = pane::DetailsRuns();
  // Four runs: the \b inside the comment did not become formatting.
  ASSERT_EQ(4u, runs.size());
  EXPECT_EQ(Value("{\\rtf1\\b bold\\b0}"), runs[3]) << "nothing of it made bold";
}

TEST_F(DetailsPageTest, AValueCutIntoPiecesKeepsEveryCharacterWhole) {
  ASSERT_TRUE(pane::SelectRowNamed("Cyrillic Program"));
  // A byte-exact match shows that the character split across two pieces was neither dropped nor
  // doubled.
  EXPECT_EQ("Application: Cyrillic Program\r\nComments: " + kCyrillicComment + "\r\n", pane::DetailsText());
}

TEST_F(DetailsPageTest, IsWrittenWhileHiddenAndFillsThePage) {
  // Laid out while hidden as well: text written into a control of no width wraps after every
  // character, which is slow.
  auto expectFillsPage = [] {
    // The text control must sit 5 pixels in from each edge of its parent page, compared through
    // gui::ChildRect offsets and the page's client size.
    RECT page = {};
    GetClientRect(GetParent(hWndDetailsText), &page);
    const RECT text = gui::ChildRect(hWndDetailsText);
    const RECT pageOnMain = gui::ChildRect(GetParent(hWndDetailsText));
    // A page wider than 100 pixels shows the page was sized even though it is not visible.
    EXPECT_GT(page.right, 100);
    EXPECT_EQ(pageOnMain.left + 5, text.left);
    EXPECT_EQ(pageOnMain.top + 5, text.top);
    EXPECT_EQ(page.right - 10, text.right - text.left);
    EXPECT_EQ(page.bottom - 10, text.bottom - text.top);
  };
  // The details page starts hidden, so the first checks run on a page the user cannot see.
  ASSERT_FALSE(pane::PageVisible(CMD_DETAILS_PANEL));
  expectFillsPage();
  ASSERT_TRUE(pane::SelectRowNamed("Bare Program"));
  EXPECT_EQ("Application: Bare Program\r\n", pane::DetailsText());

  // The key press brings up the details page, as the next assertion requires.
  gui::PressKey('2', true, true);
  ASSERT_TRUE(pane::PageVisible(CMD_DETAILS_PANEL));
  // The text written while hidden is the same after the page is shown.
  EXPECT_EQ("Application: Bare Program\r\n", pane::DetailsText()) << "activation does not rewrite it";
  expectFillsPage();
}
