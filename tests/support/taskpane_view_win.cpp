#include "tests/support/taskpane_view_win.h"

#include <commctrl.h>
#include <richedit.h>

#include <ostream>

#include "app/main_window_win.h"
#include "taskpane/details_page_win.h"
#include "taskpane/search_page_win.h"
#include "taskpane/taskpane_win.h"
#include "tests/support/gui_fixture_win.h"

namespace pane {

void Click(int x, int y) {
  SendMessageA(hWndTaskPane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  SendMessageA(hWndTaskPane, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  gui::PumpMessages();
}

std::string ActiveCaption() {
  if (nActiveTaskPanePage < 0 || nActiveTaskPanePage >= kTaskPanePageCount) return std::string();
  return TaskPanePages[nActiveTaskPanePage].lpszCaption;
}

bool PageVisible(int commandId) {
  for (const TaskPanePage& page : TaskPanePages) {
    if (page.nCommandId == static_cast<unsigned long>(commandId))
      return page.hWndPage && IsWindowVisible(page.hWndPage);
  }
  return false;
}

bool SwitchMenuChecked(int commandId) {
  return (GetMenuState(hMenuSwitchPanel, commandId, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

std::ostream& operator<<(std::ostream& out, const TextRun& run) {
  return out << "{\"" << run.text << "\", " << (run.bold ? "bold" : "plain") << ", 0x" << std::hex
             << run.color << std::dec << "}";
}

std::string DetailsText() {
  const int length = GetWindowTextLengthA(hWndDetailsText);
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  GetWindowTextA(hWndDetailsText, &text[0], length + 1);
  text.resize(static_cast<std::size_t>(length));
  return text;
}

std::vector<TextRun> DetailsRuns() {
  // Rich edit 1.0 counts a line break as its two characters, so positions match the text.
  const std::string text = DetailsText();
  CHARRANGE saved;
  SendMessageA(hWndDetailsText, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&saved));
  std::vector<TextRun> runs;
  for (std::size_t i = 0; i < text.size(); ++i) {
    CHARRANGE one = {static_cast<LONG>(i), static_cast<LONG>(i + 1)};
    SendMessageA(hWndDetailsText, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&one));
    CHARFORMATA format = {};
    format.cbSize = sizeof format;
    SendMessageA(hWndDetailsText, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    const bool bold = (format.dwEffects & CFE_BOLD) != 0;
    if (runs.empty() || runs.back().bold != bold || runs.back().color != format.crTextColor) {
      runs.push_back({std::string(), bold, format.crTextColor});
    }
    runs.back().text += text[i];
  }
  SendMessageA(hWndDetailsText, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&saved));
  return runs;
}

void SetSearchText(const std::string& text) { SetWindowTextA(hWndSearchText, text.c_str()); }

void SetOnlySuspicious(bool on) {
  SendMessageA(hWndSearchSuspiciousCheck, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

std::vector<std::string> ResultTexts() {
  std::vector<std::string> texts;
  const int count = static_cast<int>(SendMessageA(hWndSearchResults, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    const int length = static_cast<int>(SendMessageA(hWndSearchResults, LB_GETTEXTLEN, i, 0));
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    SendMessageA(hWndSearchResults, LB_GETTEXT, i, reinterpret_cast<LPARAM>(&text[0]));
    text.resize(static_cast<std::size_t>(length));
    texts.push_back(text);
  }
  return texts;
}

int ResultSelection() { return static_cast<int>(SendMessageA(hWndSearchResults, LB_GETCURSEL, 0, 0)); }

std::string SelectedRowText() {
  for (const gui::ListRow& row : gui::ListRows()) {
    if (row.selected) return row.text;
  }
  return std::string();
}

bool SelectRowNamed(const std::string& name) {
  const std::vector<std::string> rows = gui::RowTexts();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i] == name) {
      gui::SelectRow(static_cast<int>(i));
      gui::PumpMessages();
      return true;
    }
  }
  return false;
}

}  // namespace pane
