#include "taskpane/details_page_win.h"

#include <windowsx.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "backup/trace_store_win.h"
#include "catalogue/text_rules.h"
#include "catalogue/text_win.h"
#include "catalogue/uninstall_list_win.h"
#include "shell/app_globals_win.h"
#include "shell/dpi_win.h"
#include "shell/system_library_win.h"
#include "shell/uninstall_listview_win.h"
#include "taskpane/taskpane_win.h"

HWND hWndDetailsText;
CHARFORMATA cfCharFormat;

namespace {

constexpr const char* kPageClass = "DetailsPage";
constexpr const char* kRichEditLibrary = "RICHED32.DLL";
constexpr const char* kRichEditClass = "RichEdit";
constexpr int kTextInset = 5;
constexpr UINT kUtf16CodePage = 1200;
constexpr int kFormatBufferSize = 1024;
constexpr LONG kDefaultHeightTwips = 160;  // 8 points
constexpr DWORD kWholeFormat = CFM_SIZE | CFM_COLOR | CFM_FACE | CFM_BOLD;
// Rich edit 1.0 holds 32K characters unless told otherwise; a long comment or path must not be cut
// short of the other lines.
constexpr LPARAM kTextLimit = 16 * 1024 * 1024;

struct DetailLine {
  const char* label;
  char* UninstallItem::*field;
};

constexpr DetailLine kDetailLines[] = {
    {"Application: ", &UninstallItem::tcsDisplayName},
    {"Version: ", &UninstallItem::tcsDisplayVersion},
    {"Publisher: ", &UninstallItem::tcsPublisher},
    {"Contact: ", &UninstallItem::tcsContact},
    {"Help Phone: ", &UninstallItem::tcsHelpTelephone},
    {"Comments: ", &UninstallItem::tcsComments},
    {"Install Location: ", &UninstallItem::tcsInstallLocation},
};

void ApplyFormat(DWORD mask) {
  cfCharFormat.dwMask = mask;
  SendMessageA(hWndDetailsText, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cfCharFormat));
}

// Inserts text at the end with the whole current format. The text goes in as UTF-16, so that the
// control never converts the process's 8-bit text by a code page of its own (a rich edit control
// may take its font's character set for that); a control too old for EM_SETTEXTEX takes it as 8-bit
// text. A rich edit control reads text that starts with "{\rtf" as RTF: the registry's texts are
// shown as they are, so a leading "{" goes in on its own.
void AppendAtEnd(const char* text) {
  if (text[0] == '{' && text[1] == '\\') {
    AppendAtEnd("{");
    ++text;
  }
  // Positions past the end are taken as the end.
  const LONG end = GetWindowTextLengthA(hWndDetailsText);
  CHARRANGE at = {end, end};
  SendMessageA(hWndDetailsText, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&at));
  ApplyFormat(kWholeFormat);
  const std::wstring wide = Text_Wide(text);
  SETTEXTEX selection = {ST_SELECTION, kUtf16CodePage};
  if (wide.empty() || !SendMessageA(hWndDetailsText, EM_SETTEXTEX, reinterpret_cast<WPARAM>(&selection),
                                    reinterpret_cast<LPARAM>(wide.c_str())))
    SendMessageA(hWndDetailsText, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text));
}

// Text longer than the format buffer goes in buffer-sized pieces, never splitting a character
// between two of them: neither a double-byte one nor, where the process's code page is UTF-8, a
// sequence of UTF-8 (which IsDBCSLeadByte does not know).
void AppendInPieces(const std::string& text) {
  char piece[kFormatBufferSize];
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t length = 0;
    while (at + length < text.size()) {
      const std::size_t step =
          (IsDBCSLeadByte(static_cast<BYTE>(text[at + length])) && at + length + 1 < text.size()) ? 2 : 1;
      if (length + step > sizeof piece - 1) break;
      length += step;
    }
    if (Text_ProcessIsUtf8()) length = STR_CutLength(std::string_view(text).substr(at), length);
    std::memcpy(piece, text.data() + at, length);
    piece[length] = '\0';
    AppendAtEnd(piece);
    at += length;
  }
}

int DetailsPage_PageOnCreate(HWND window, LPCREATESTRUCTA) {
  // Stays loaded for the life of the process.
  if (!System_LoadLibrary(kRichEditLibrary)) return -1;
  hWndDetailsText = CreateWindowExA(
      0, kRichEditClass, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
      0, 0, 0, 0, window, nullptr, global_hInstance, nullptr);
  if (!hWndDetailsText) return -1;
  SendMessageA(hWndDetailsText, EM_SETBKGNDCOLOR, 0, kTaskPaneBackground);
  SendMessageA(hWndDetailsText, EM_EXLIMITTEXT, 0, kTextLimit);
  DetailsPage_Reset();
  return 0;
}

void DetailsPage_PageOnDestroy(HWND) { hWndDetailsText = nullptr; }

void DetailsPage_PageOnSize(HWND, UINT, int width, int height) {
  if (!hWndDetailsText) return;
  const int inset = Dpi_Scale(kTextInset, nWindowDpi);
  SetWindowPos(hWndDetailsText, nullptr, inset, inset, width - 2 * inset, height - 2 * inset, SWP_NOZORDER);
}

// 8 points in twips, which the control turns into pixels at the DPI of the screen it was made for
// (the system's): on a screen of another DPI, as many more twips.
LONG TextHeightTwips() { return MulDiv(kDefaultHeightTwips, nWindowDpi, Dpi_System()); }

}  // namespace

HWND TaskPane_CreateDetailsPage(HWND pane) {
  return TaskPane_CreatePageWindow(pane, kPageClass, DetailsPage_PageProc);
}

LRESULT CALLBACK DetailsPage_PageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return DetailsPage_PageOnCreate(window, reinterpret_cast<LPCREATESTRUCTA>(lParam));
      HANDLE_MSG(window, WM_SIZE, DetailsPage_PageOnSize);
    case WM_DESTROY:
      DetailsPage_PageOnDestroy(window);
      break;
  }
  return TaskPane_DefaultPageProc(window, message, wParam, lParam);
}

void DetailsPage_Reset() {
  if (!hWndDetailsText) return;
  CHARRANGE all = {0, -1};
  SendMessageA(hWndDetailsText, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all));
  SendMessageA(hWndDetailsText, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(""));
  cfCharFormat = CHARFORMATA{};
  cfCharFormat.cbSize = sizeof cfCharFormat;
  cfCharFormat.dwEffects = 0;
  cfCharFormat.yHeight = TextHeightTwips();
  cfCharFormat.yOffset = 0;
  cfCharFormat.crTextColor = RGB(0, 0, 0);
  cfCharFormat.bCharSet = 0;
  cfCharFormat.bPitchAndFamily = 0;
  lstrcpynA(cfCharFormat.szFaceName, "Tahoma", LF_FACESIZE);
  ApplyFormat(kWholeFormat);
}

void DetailsPage_SetDpi(int) {
  // The text is rewritten in the new height; the page's own size change places the control.
  if (hWndDetailsText) DetailsPanel_SelectionChanged();
}

void DetailsPage_SetBold(int bold) {
  const bool on = bold != 0;
  if (((cfCharFormat.dwEffects & CFE_BOLD) != 0) == on) return;
  if (on) {
    cfCharFormat.dwEffects |= CFE_BOLD;
  } else {
    cfCharFormat.dwEffects &= ~static_cast<DWORD>(CFE_BOLD);
  }
  if (hWndDetailsText) ApplyFormat(CFM_BOLD);
}

void DetailsPage_SetTextColor(unsigned long color) {
  if (cfCharFormat.crTextColor == color) return;
  cfCharFormat.crTextColor = color;
  if (hWndDetailsText) ApplyFormat(CFM_COLOR);
}

void DetailsPage_Print(const char* format, ...) {
  if (!hWndDetailsText || !format) return;
  char buffer[kFormatBufferSize];
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int needed = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (needed >= 0 && needed < static_cast<int>(sizeof buffer)) {
    AppendAtEnd(buffer);
  } else if (needed > 0) {
    std::string whole(static_cast<std::size_t>(needed) + 1, '\0');
    std::vsnprintf(&whole[0], whole.size(), format, again);
    whole.resize(static_cast<std::size_t>(needed));
    AppendInPieces(whole);
  }
  va_end(again);
}

void DetailsPage_WriteDetailLine(const char* label, const char* value) {
  if (!label || !value) return;
  DetailsPage_SetBold(1);
  DetailsPage_Print("%s", label);
  DetailsPage_SetBold(0);
  DetailsPage_Print("%s\r\n", value);
}

void DetailsPanel_SelectionChanged() {
  DetailsPage_Reset();
  DetailsPage_SetTextColor(kTaskPaneBlue);
  const int itemId = UninstallList_GetWindowSel();
  const UninstallItem* item = itemId != -1 ? UninstallList_GetItem(itemId) : nullptr;
  if (!item) {
    DetailsPage_Print("Please select an item to view its description!");
    return;
  }
  for (const DetailLine& line : kDetailLines) DetailsPage_WriteDetailLine(line.label, item->*line.field);
  // A program whose install was traced says so, from its newest trace.
  TraceSummary trace;
  if (item->tcsKeyName && TraceStore_FindForEntry(item->nSource, item->tcsKeyName, &trace))
    DetailsPage_WriteDetailLine("Traced install: ", TraceStore_DetailText(trace).c_str());
}
