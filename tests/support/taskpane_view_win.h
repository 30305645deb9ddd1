// Reading and driving the task pane in tests, as a user sees and uses it: the pages shown, clicks in
// the caption band at pane coordinates, the details page's text with its bold and colour runs, and
// the search page's results list. Used with GuiFixture (gui_fixture_win.h).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace pane {

// A left click (button down and up) at (x, y) in the pane's client coordinates, handled at once.
void Click(int x, int y);
// The caption the pane's caption band shows, read from its pixels: "Search" or "Details" when they
// match that caption as the pane's bold font writes it, "" when the band shows none (or the pane is
// hidden). And whether each page window is visible.
std::string ActiveCaption();
bool PageVisible(int commandId);
// Radio checks of 812/813 in the switch menu.
bool SwitchMenuChecked(int commandId);

// A stretch of the details text with one look.
struct TextRun {
  std::string text;
  bool bold;
  COLORREF color;
  bool operator==(const TextRun& o) const { return text == o.text && bold == o.bold && color == o.color; }
};
std::ostream& operator<<(std::ostream& out, const TextRun& run);
std::string DetailsText();
std::vector<TextRun> DetailsRuns();

// The search page.
void SetSearchText(const std::string& text);
void SetOnlySuspicious(bool on);
std::vector<std::string> ResultTexts();
int ResultSelection();  // -1 for none

// The text of the selected list-view row ("" for none).
std::string SelectedRowText();
// Selects the list-view row that shows `name`; false when there is none.
bool SelectRowNamed(const std::string& name);

}  // namespace pane
