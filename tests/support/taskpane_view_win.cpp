/*
 * Reads and drives the task pane and its pages for GUI tests through the running shell's globals.
 * Click and SelectRowNamed pump messages after acting, so any follow-ups posted are handled before
 * they return. The caption is recognised from pixels: the pane paints itself into a white
 * off-screen band, and its caption-blue pixels are compared with those of each known caption drawn
 * the same way. The details text is read through the rich edit's selection, which is restored
 * afterwards.
 */
#include "tests/support/taskpane_view_win.h"

#include <commctrl.h>
#include <richedit.h>

#include <algorithm>
#include <ostream>
#include <vector>

#include "app/main_window_win.h"
#include "catalogue/image_format_win.h"
#include "shell/dpi_win.h"
#include "taskpane/details_page_win.h"
#include "taskpane/search_page_win.h"
#include "taskpane/taskpane_geometry.h"
#include "taskpane/taskpane_win.h"
#include "tests/support/gui_fixture_win.h"

namespace pane {

// SendMessageA handles button-down and button-up before returning, and the pump then runs whatever
// they posted.
void Click(int x, int y) {
  SendMessageA(hWndTaskPane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  SendMessageA(hWndTaskPane, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  gui::PumpMessages();
}

namespace {

// The caption band's height and the caption's stretch of it (between the Forward and Drop-down
// buttons), at the window's DPI.
int BandHeight() { return TaskPane_CaptionBandHeight(nWindowDpi); }
PaneRect CaptionText(int width) { return TaskPane_CaptionTextRect(width, nWindowDpi); }

// The pixels of the band in the caption's colour, from a drawing `draw` makes into a white band.
template <typename Draw>
std::vector<bool> CaptionPixels(int width, Draw draw) {
  const int kBandHeight = BandHeight();
  const PaneRect text = CaptionText(width);
  const BITMAPINFO info = Image_TopDownFormat(width, kBandHeight);
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  // Row-major over the caption stretch only, text.right - text.left entries per band row. It stays
  // empty when the bitmap can't be made.
  std::vector<bool> mask;
  if (bitmap && bits) {
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT band = {0, 0, width, kBandHeight};
    FillRect(dc, &band, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    draw(dc);
    // Batched GDI drawing must finish before the DIB's memory is read directly.
    GdiFlush();
    const DWORD* pixel = static_cast<const DWORD*>(bits);
    // DIB pixels keep blue in the low byte, the reverse of a COLORREF, so the pane blue is rebuilt
    // as 0x00RRGGBB. The top byte is masked off when comparing.
    const DWORD blue =
        (GetRValue(kTaskPaneBlue) << 16) | (GetGValue(kTaskPaneBlue) << 8) | GetBValue(kTaskPaneBlue);
    // The caption's stretch of the band only: the buttons' arrows beside it are drawn in the same blue.
    for (int y = 0; y < kBandHeight; ++y)
      for (int x = text.left; x < text.right; ++x) mask.push_back((pixel[y * width + x] & 0xFFFFFF) == blue);
    SelectObject(dc, old);
    DeleteObject(bitmap);
  }
  DeleteDC(dc);
  return mask;
}

}  // namespace

std::string ActiveCaption() {
  // A missing or hidden pane counts as showing no caption.
  if (!hWndTaskPane || !IsWindowVisible(hWndTaskPane)) return std::string();
  RECT client = {};
  GetClientRect(hWndTaskPane, &client);
  const int width = client.right;
  // WM_PRINTCLIENT makes the pane paint its client area into the off-screen band instead of onto
  // the screen.
  const std::vector<bool> shown = CaptionPixels(width, [](HDC dc) {
    SendMessageA(hWndTaskPane, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  });
  // No caption-blue pixel in the stretch means no caption is shown.
  if (std::find(shown.begin(), shown.end(), true) == shown.end()) return std::string();
  // Which caption it shows: each one as the pane's bold font writes it, centred in the band.
  LOGFONTA look = {};
  GetObjectA(fntTaskPaneDefault, sizeof look, &look);
  // The candidates are drawn in the pane's default font made bold.
  look.lfWeight = FW_BOLD;
  HFONT bold = CreateFontIndirectA(&look);
  // This text is returned when something is drawn but matches neither candidate. A later exact
  // match overwrites an earlier one.
  std::string found = "(a caption that is neither page's)";
  for (const char* caption : {"Search", "Details"}) {
    const std::vector<bool> expected = CaptionPixels(width, [&](HDC dc) {
      HGDIOBJ old = SelectObject(dc, bold);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, kTaskPaneBlue);
      const PaneRect where = CaptionText(width);
      RECT text = {where.left, where.top, where.right, where.bottom};
      DrawTextA(dc, caption, -1, &text, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
      SelectObject(dc, old);
    });
    // The masks must agree pixel for pixel, so any offset or font difference fails the match.
    if (expected == shown) found = caption;
  }
  DeleteObject(bold);
  return found;
}

bool PageVisible(int commandId) {
  for (const TaskPanePage& page : TaskPanePages) {
    // The first page with this command id decides. A page without a window counts as hidden.
    if (page.nCommandId == static_cast<unsigned long>(commandId))
      return page.hWndPage && IsWindowVisible(page.hWndPage);
  }
  return false;
}

bool SwitchMenuChecked(int commandId) {
  return (GetMenuState(hMenuSwitchPanel, commandId, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

std::ostream& operator<<(std::ostream& out, const TextRun& run) {
  // Prints the colour in hex, then switches the stream back to decimal so later output is
  // unaffected.
  return out << "{\"" << run.text << "\", " << (run.bold ? "bold" : "plain") << ", 0x" << std::hex
             << run.color << std::dec << "}";
}

// The control's ANSI length counts characters; in a UTF-8 process one takes up to three bytes.
std::string DetailsText() {
  // Four characters give a 13-byte buffer, and the string is then cut to the bytes actually
  // copied.
  const int length = GetWindowTextLengthA(hWndDetailsText) * 3;
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  text.resize(static_cast<std::size_t>(GetWindowTextA(hWndDetailsText, &text[0], length + 1)));
  return text;
}

std::vector<TextRun> DetailsRuns() {
  // Rich edit 1.0 counts a line break as its two characters, so positions match the text.
  const std::string text = DetailsText();
  CHARRANGE saved;
  SendMessageA(hWndDetailsText, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&saved));
  std::vector<TextRun> runs;
  // Each character is selected to read its format, and a new run starts whenever boldness or
  // colour changes. Plain "ab" followed by bold "c" gives two runs, and empty text gives none.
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
  // Puts back the selection the control had, so the caller's selection is unchanged.
  SendMessageA(hWndDetailsText, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&saved));
  return runs;
}

// Only sets the text; no messages are pumped here.
void SetSearchText(const std::string& text) { SetWindowTextA(hWndSearchText, text.c_str()); }

void SetOnlySuspicious(bool on) {
  // BM_SETCHECK changes the box's state without sending BN_CLICKED to its parent, so code that
  // reacts to clicks isn't run by this.
  SendMessageA(hWndSearchSuspiciousCheck, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

std::vector<std::string> ResultTexts() {
  std::vector<std::string> texts;
  const int count = static_cast<int>(SendMessageA(hWndSearchResults, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    const int length = static_cast<int>(SendMessageA(hWndSearchResults, LB_GETTEXTLEN, i, 0));
    // Holds the reported length plus a terminator, and the terminator is cut off after copying.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    SendMessageA(hWndSearchResults, LB_GETTEXT, i, reinterpret_cast<LPARAM>(&text[0]));
    text.resize(static_cast<std::size_t>(length));
    texts.push_back(text);
  }
  return texts;
}

// LB_GETCURSEL gives LB_ERR, which is -1, when nothing is selected.
int ResultSelection() { return static_cast<int>(SendMessageA(hWndSearchResults, LB_GETCURSEL, 0, 0)); }

std::string SelectedRowText() {
  // The first selected row in list order; empty when no row is selected.
  for (const gui::ListRow& row : gui::ListRows()) {
    if (row.selected) return row.text;
  }
  return std::string();
}

// Unlike gui::SelectRowNamed, this pumps messages after selecting and records no test failure on a
// miss. The first exact match is the one chosen.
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
