// Command 802 on a real print path: the print dialog answered through the dialog driver, CUPS's PDF
// printer, and the PDF files read back. The layout arithmetic itself is pinned on the host
// (print_layout_test.cpp); here the pages as printed: title and page number on every page, the names
// in column order, long names wrapped but whole, one document per copy, Abort, the empty list.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <string>
#include <vector>

#include "catalogue/uninstall_list_win.h"
#include "reports/print_win.h"
#include "resources/resource.h"
#include "app/main_window_win.h"
#include "tests/reports/printed_pdfs_win.h"
#include "tests/support/dialog_driver_win.h"
#include "tests/support/gui_fixture_win.h"
#include "tests/support/printers_in_sandbox_win.h"

namespace {

std::vector<std::string> Numbered(int count, const char* format) {
  std::vector<std::string> names;
  char name[64];
  for (int i = 1; i <= count; ++i) {
    std::snprintf(name, sizeof name, format, i);
    names.push_back(name);
  }
  return names;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The text without blanks and line ends: a name broken over lines in its column still reads whole.
std::string WithoutBlanks(const std::string& text) {
  std::string kept;
  for (char c : text)
    if (c != ' ' && c != '\n' && c != '\r' && c != '\t') kept += c;
  return kept;
}

constexpr int kPrinterCombo = 0x473;
constexpr int kCopiesEdit = 0x482;

class PrintTest : public GuiFixture {
 protected:
  void SetUp() override {
    // One printing test at a time: each counts the files that appear in the printer's one output
    // folder. ctest never starts two at once (the printer is their resource lock); this lock keeps
    // runs by hand apart, and gives up well within the test's own time limit.
    lock = CreateMutexA(nullptr, FALSE, "ReverezavivPrintTests");
    ASSERT_NE(nullptr, lock);
    const DWORD waited = WaitForSingleObject(lock, kPrinterPatienceMs);
    ASSERT_TRUE(waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED)
        << "another printing test held the printer for " << kPrinterPatienceMs / 1000 << " s";
    locked = true;
    ASSERT_TRUE(CopyPrintersIntoSandbox(sandbox))
        << "no printer: the printing tests need CUPS's PDF printer (scripts/print-session.sh start)";
    GuiFixture::SetUp();
    before = printed::Files();
  }
  void TearDown() override {
    GuiFixture::TearDown();
    if (locked) ReleaseMutex(lock);
    if (lock) CloseHandle(lock);
  }

  // Replaces the list by these entries (the key is the name).
  void ListOnly(const std::vector<std::string>& names) {
    for (const std::string& key : keys) sandbox.DeleteEntry(key);
    keys = names;
    for (const std::string& name : names) sandbox.AddEntry(gui::Entry(name, name));
    UninstallList_RefreshItems();
    ASSERT_EQ(static_cast<int>(names.size()), nNumApps);
  }

  // CUPS takes jobs in order: once a later job's file is there, any earlier one would be too. So
  // printing a marker shows that nothing else was printed since the test began.
  void ExpectOnlyAMarkerPrinted() {
    ListOnly({"Marker Entry"});
    Print(1);
    const std::vector<std::string> pdfs = printed::WaitForNew(before, 1);
    ASSERT_EQ(1u, pdfs.size());
    const std::vector<std::string> pages = printed::PageTexts(pdfs[0]);
    ASSERT_EQ(1u, pages.size());
    EXPECT_TRUE(Contains(pages[0], "Marker Entry"));
  }

  // Answers the print dialog with the PDF printer and the number of copies; the progress dialog
  // shows while the main window is disabled.
  void ExpectPrintDialog(DialogDriver& driver, int copies) {
    driver.SetPatience(60000, 5000);
    driver.Expect("Print")
        .Check([](DialogView& d) { EXPECT_EQ("PDF", d.Text(kPrinterCombo)); })
        .SetText(kCopiesEdit, std::to_string(copies))
        .Press(IDOK);
  }
  // Prints with the dialogs answered: the PDF printer, so many copies. The progress window of a
  // short job may come and go between two ticks of the driver; it is looked at where a job is long.
  void Print(int copies) {
    DialogDriver driver;
    ExpectPrintDialog(driver, copies);
    driver.Ignore("Printing");
    EXPECT_EQ(1, GUI_Print());
    EXPECT_TRUE(driver.AllAnswered());
    EXPECT_TRUE(IsWindowEnabled(hWndMain));
    EXPECT_EQ(nullptr, hAbortDlg);
  }

  static constexpr DWORD kPrinterPatienceMs = 20000;  // the test's limit is 60 s
  HANDLE lock = nullptr;
  bool locked = false;
  std::set<std::string> before;
  std::vector<std::string> keys = {"AlphaKey", "BetaKey", "DeltaKey", "GammaKey"};
};

}  // namespace

TEST_F(PrintTest, CancelInThePrintDialogPrintsNothing) {
  DialogDriver driver;
  driver.Expect("Print").Press(IDCANCEL);
  EXPECT_EQ(0, GUI_Print());
  EXPECT_TRUE(driver.AllAnswered());
  EXPECT_TRUE(IsWindowEnabled(hWndMain));
}

TEST_F(PrintTest, EmptyListPrintsOnePageWithTitleAndNumber) {
  ListOnly({});
  Print(1);
  const std::vector<std::string> pdfs = printed::WaitForNew(before, 1);
  ASSERT_EQ(1u, pdfs.size());
  const std::vector<std::string> pages = printed::PageTexts(pdfs[0]);
  ASSERT_EQ(1u, pages.size());
  EXPECT_TRUE(Contains(pages[0], "Software Audit Report")) << pages[0];
  EXPECT_TRUE(Contains(pages[0], "- 1 -")) << pages[0];
}

TEST_F(PrintTest, NamesRunDownTheColumnsAndPagesUnderTitleAndPageNumber) {
  const std::vector<std::string> names = Numbered(1000, "Item %04d");
  ListOnly(names);
  Print(1);
  const std::vector<std::string> pdfs = printed::WaitForNew(before, 1);
  ASSERT_EQ(1u, pdfs.size());

  const std::vector<std::string> pages = printed::PageTexts(pdfs[0]);
  ASSERT_GE(pages.size(), 2u);
  EXPECT_EQ(static_cast<int>(pages.size()), printed::PageCount(pdfs[0]));
  for (std::size_t p = 0; p < pages.size(); ++p) {
    EXPECT_TRUE(Contains(pages[p], "Software Audit Report")) << p + 1;
    EXPECT_TRUE(Contains(pages[p], "- " + std::to_string(p + 1) + " -")) << pages[p];
  }

  // Each name is "Item" and its number on one line; read them in column order: page by page,
  // column by column (left edges), top to bottom.
  struct Placed {
    int page;
    double column, y;
    int number;
  };
  std::vector<Placed> placed;
  std::map<int, std::set<double>> columnsOfPage;
  const std::vector<printed::Word> words = printed::Words(pdfs[0]);
  for (std::size_t i = 0; i + 1 < words.size(); ++i) {
    if (words[i].text != "Item") continue;
    placed.push_back({words[i].page, words[i].x, words[i].y, std::atoi(words[i + 1].text.c_str())});
    columnsOfPage[words[i].page].insert(words[i].x);
  }
  ASSERT_EQ(names.size(), placed.size());
  std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
    return std::tie(a.page, a.column, a.y) < std::tie(b.page, b.column, b.y);
  });
  for (std::size_t i = 0; i < placed.size(); ++i) EXPECT_EQ(static_cast<int>(i) + 1, placed[i].number);
  EXPECT_GE(columnsOfPage[1].size(), 3u);  // short names: several columns across a portrait page
  EXPECT_EQ(columnsOfPage[1], columnsOfPage[2]);
}

// Names are drawn through the wide calls, so the printed page holds them as written, whatever the
// machine's code page.
TEST_F(PrintTest, NamesInOtherScriptsPrintAsWritten) {
  const std::vector<std::string> names = {
      "\xce\xa6\xcf\x89\xcf\x84\xce\xb5\xce\xb9\xce\xbd\xcf\x8c\xcf\x82 "
      "\xce\xa7\xce\xac\xcf\x81\xcf\x84\xce\xb7\xcf\x82",                                      // Greek
      "\xd0\xa4\xd0\xbe\xd1\x82\xd0\xbe \xd0\xa1\xd1\x82\xd1\x83\xd0\xb4\xd0\xb8\xd1\x8f",     // Cyrillic
      "\xe6\x9c\xa8\xe6\xbc\x8f\xe3\x82\x8c\xe6\x97\xa5\xe3\x83\x8e\xe3\x83\xbc\xe3\x83\x88",  // Japanese
  };
  ListOnly(names);
  Print(1);
  const std::vector<std::string> pdfs = printed::WaitForNew(before, 1);
  ASSERT_EQ(1u, pdfs.size());
  const std::vector<std::string> pages = printed::PageTexts(pdfs[0]);
  ASSERT_EQ(1u, pages.size());
  // A name wraps in its column; Japanese wraps between any two characters.
  const auto withoutBlanks = [](std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
  };
  for (const std::string& name : names)
    EXPECT_TRUE(Contains(withoutBlanks(pages[0]), withoutBlanks(name))) << pages[0];
}

TEST_F(PrintTest, LongNamesWrapInTheirColumnAndAreNeverSplit) {
  // Short names with long ones among them, each long one many words that wrap over several lines.
  std::vector<std::string> names = Numbered(1000, "Item %04d");
  for (int k = 1; k <= 8; ++k) {
    char first[32];
    std::snprintf(first, sizeof first, "Item %04dx", k * 113);
    std::string name = first;
    for (int w = 1; w <= 30; ++w) name += " L" + std::to_string(k) + "w" + std::to_string(w);
    names.push_back(name);
  }
  ListOnly(names);
  Print(1);
  const std::vector<std::string> pdfs = printed::WaitForNew(before, 1);
  ASSERT_EQ(1u, pdfs.size());
  const std::vector<printed::Word> words = printed::Words(pdfs[0]);
  std::map<int, std::set<double>> columnsOfPage;  // left edges of the columns, from the names' first words
  for (const printed::Word& w : words)
    if (w.text == "Item") columnsOfPage[w.page].insert(w.x);

  for (int k = 1; k <= 8; ++k) {
    const std::string prefix = "L" + std::to_string(k) + "w";
    std::vector<printed::Word> parts;
    for (const printed::Word& w : words)
      if (w.text.compare(0, prefix.size(), prefix) == 0) parts.push_back(w);
    ASSERT_EQ(30u, parts.size()) << prefix;
    std::set<double> lines;
    double top = parts[0].y, bottom = parts[0].y;
    for (const printed::Word& w : parts) {
      EXPECT_EQ(parts[0].page, w.page) << prefix << ": split across pages";
      lines.insert(w.y);
      top = std::min(top, w.y);
      bottom = std::max(bottom, w.y);
    }
    EXPECT_GE(lines.size(), 3u) << prefix << ": not wrapped";
    // Its column: the last left edge at or before its first word; every word stays left of the next.
    const std::set<double>& edges = columnsOfPage[parts[0].page];
    auto next = edges.upper_bound(parts[0].x);
    ASSERT_NE(edges.begin(), next);
    const double left = *std::prev(next);
    const double right = next == edges.end() ? 1e9 : *next;
    for (const printed::Word& w : parts) {
      EXPECT_GE(w.x, left) << prefix << ": split across columns";
      EXPECT_LT(w.x, right) << prefix << ": split across columns";
    }
    // Nothing else stands between its lines in that column.
    for (const printed::Word& w : words) {
      if (w.page != parts[0].page || w.x < left || w.x >= right || w.y <= top || w.y > bottom) continue;
      EXPECT_EQ(0, w.text.compare(0, prefix.size(), prefix)) << prefix << " interrupted by " << w.text;
    }
  }
}

// A word wider than its column is cut at the column's edge: every piece of it is printed inside its
// own column, on lines of its own, and nothing follows over them in that column.
TEST_F(PrintTest, AWordWiderThanItsColumnBreaksAtTheColumnsEdge) {
  const std::string wide = "Microsoft.WindowsAppRuntime.Singleton.Framework.x64";
  std::vector<std::string> names = Numbered(400, "Item %04d");
  names.push_back("Item 0200 " + wide);
  ListOnly(names);
  Print(1);
  const std::vector<std::string> pdfs = printed::WaitForNew(before, 1);
  ASSERT_EQ(1u, pdfs.size());
  const std::vector<printed::Word> words = printed::Words(pdfs[0]);
  std::map<int, std::set<double>> columnsOfPage;
  for (const printed::Word& w : words)
    if (w.text == "Item") columnsOfPage[w.page].insert(w.x);

  // The pieces: the words after "Item 0200" up to the next "Item", read back in order.
  std::vector<printed::Word> pieces;
  for (std::size_t i = 0; i + 1 < words.size() && pieces.empty(); ++i) {
    if (words[i].text != "Item" || words[i + 1].text != "0200" || i + 2 >= words.size() ||
        words[i + 2].text == "Item")
      continue;
    for (std::size_t j = i + 2; j < words.size() && words[j].text != "Item"; ++j) pieces.push_back(words[j]);
  }
  ASSERT_FALSE(pieces.empty());
  std::string joined;
  for (const printed::Word& w : pieces) joined += w.text;
  EXPECT_EQ(wide, joined) << "all of it is printed";
  EXPECT_GE(pieces.size(), 2u) << "broken over lines";

  const std::set<double>& edges = columnsOfPage[pieces[0].page];
  ASSERT_GE(edges.size(), 3u) << "short names: several columns";
  auto next = edges.upper_bound(pieces[0].x + 0.5);
  ASSERT_NE(edges.begin(), next);
  const double left = *std::prev(next);
  ASSERT_NE(edges.end(), next) << "the name's column is not the last one";
  const double right = *next;
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    EXPECT_EQ(pieces[0].page, pieces[k].page);
    EXPECT_GE(pieces[k].x, left - 0.5) << pieces[k].text;
    EXPECT_LT(pieces[k].right, right) << pieces[k].text << " is printed over the next column";
    if (k) {
      EXPECT_GT(pieces[k].y, pieces[k - 1].y) << pieces[k].text << " on a line of its own";
    }
  }
  // Its measured height counted every line: the next name in the column starts below the last piece.
  for (const printed::Word& w : words) {
    if (w.page == pieces[0].page && w.text == "Item" && w.x >= left - 0.5 && w.x < right &&
        w.y > pieces[0].y) {
      EXPECT_GT(w.y, pieces.back().y) << "a name is printed over the broken word's lines";
    }
  }
}

TEST_F(PrintTest, EachCopyIsADocumentOfItsOwnNumberedFromOne) {
  {
    DialogDriver driver;  // from the keyboard this time
    ExpectPrintDialog(driver, 2);
    driver.Ignore("Printing");
    gui::PressKey('P', true);
    EXPECT_TRUE(driver.AllAnswered());
  }
  const std::vector<std::string> pdfs = printed::WaitForNew(before, 2);
  ASSERT_EQ(2u, pdfs.size());
  for (const std::string& pdf : pdfs) {
    const std::vector<std::string> pages = printed::PageTexts(pdf);
    ASSERT_EQ(1u, pages.size()) << pdf;
    EXPECT_TRUE(Contains(pages[0], "- 1 -")) << pdf;
    for (const std::string& name : gui::kSmallCatalogueNames)
      EXPECT_TRUE(Contains(WithoutBlanks(pages[0]), WithoutBlanks(name))) << name;
  }
}

// Clicks Abort in the progress window as soon as it is activated, before the job has begun.
static LRESULT CALLBACK AbortAtOnce(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE) {
    HWND window = reinterpret_cast<HWND>(wParam);
    char caption[64] = "";
    GetWindowTextA(window, caption, sizeof caption);
    if (std::string(caption) == "Printing") DialogView(window).Press(IDCANCEL);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(PrintTest, AbortTheMomentTheProgressWindowAppearsPrintsNothing) {
  HHOOK hook = SetWindowsHookExA(WH_CBT, AbortAtOnce, nullptr, GetCurrentThreadId());
  Print(3);
  UnhookWindowsHookEx(hook);
  EXPECT_EQ(0, bPrinting);
  ExpectOnlyAMarkerPrinted();
}

// Clicks Abort the moment the progress bar first shows names printed: in the first copy, whose progress
// comes first. Seen as the print loop sets the bar, so the click is in the queue before the loop's
// next check of it.
static float progressAtAbort = -1;
static LRESULT CALLBACK AbortWhenUnderway(int code, WPARAM wParam, LPARAM lParam) {
  const CWPSTRUCT* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && sent->message == PBM_SETPOS && sent->wParam > 0 && progressAtAbort < 0 &&
      hAbortDlg && sent->hwnd == GetDlgItem(hAbortDlg, IDC_PRINT_PROGRESS)) {
    progressAtAbort = fPrintProgress;
    EXPECT_FALSE(IsWindowEnabled(hWndMain));
    EXPECT_EQ(100, SendDlgItemMessageA(hAbortDlg, IDC_PRINT_PROGRESS, PBM_GETRANGE, FALSE, 0));
    DialogView(hAbortDlg).Press(IDCANCEL);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(PrintTest, AbortDuringTheFirstOfThreeCopiesPrintsNothingMore) {
  ListOnly(Numbered(1500, "Program %04d"));
  HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, AbortWhenUnderway, nullptr, GetCurrentThreadId());
  ASSERT_NE(nullptr, hook);
  Print(3);
  UnhookWindowsHookEx(hook);
  EXPECT_GT(progressAtAbort, 0.0f);
  EXPECT_LT(progressAtAbort, 1.0f);
  EXPECT_EQ(0, bPrinting);
  // Had the click come in a later copy, the first copy's document would show up before the marker.
  ExpectOnlyAMarkerPrinted();
}
