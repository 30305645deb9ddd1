#include "reports/print_win.h"

#include <commctrl.h>
#include <commdlg.h>
#include <windowsx.h>

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/text_win.h"
#include "catalogue/uninstall_list_win.h"
#include "reports/print_layout.h"
#include "resources/resource.h"
#include "shell/app_globals_win.h"

int bPrinting = 0;
float fPrintProgress = 0.0f;
HWND hAbortDlg = nullptr;

namespace {

// Every text is drawn through the wide calls: GDI's 8-bit calls take the machine's code page, not the
// process's, and would draw a UTF-8 name as mojibake.
constexpr const wchar_t* kDocumentTitle = L"Software Audit Report";
constexpr UINT kNameFormat = DT_WORDBREAK | DT_NOPREFIX;

// Handles the waiting messages (of one window, or of the whole thread), the progress dialog's
// first so its Abort button works. A quit request is put back for the main loop.
void PumpMessages(HWND only = nullptr) {
  MSG msg;
  while (PeekMessageA(&msg, only, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    if (hAbortDlg && IsDialogMessageA(hAbortDlg, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

void SetProgress(int percent) {
  if (hAbortDlg) SendDlgItemMessageA(hAbortDlg, IDC_PRINT_PROGRESS, PBM_SETPOS, percent, 0);
}

// Twips, y downward, origin at the physical page's top-left corner (the device's own origin is the
// corner of its printable area).
void UseTwips(HDC dc) {
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 1440, 1440, nullptr);
  SetViewportExtEx(dc, GetDeviceCaps(dc, LOGPIXELSX), GetDeviceCaps(dc, LOGPIXELSY), nullptr);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  SetViewportOrgEx(dc, -GetDeviceCaps(dc, PHYSICALOFFSETX), -GetDeviceCaps(dc, PHYSICALOFFSETY), nullptr);
}

PrintPage PhysicalPage(HDC dc) {
  const int dpiX = GetDeviceCaps(dc, LOGPIXELSX);
  const int dpiY = GetDeviceCaps(dc, LOGPIXELSY);
  PrintPage page;
  page.width = MulDiv(GetDeviceCaps(dc, PHYSICALWIDTH), 1440, dpiX);
  page.height = MulDiv(GetDeviceCaps(dc, PHYSICALHEIGHT), 1440, dpiY);
  page.offsetX = MulDiv(GetDeviceCaps(dc, PHYSICALOFFSETX), 1440, dpiX);
  page.offsetY = MulDiv(GetDeviceCaps(dc, PHYSICALOFFSETY), 1440, dpiY);
  return page;
}

HFONT PrintFont(int height, int weight, const wchar_t* face) {
  return CreateFontW(-height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_ROMAN, face);
}

HFONT TimesNewRoman(int height, int weight) { return PrintFont(height, weight, L"Times New Roman"); }

// Faces that carry the scripts Times New Roman lacks (Chinese, Japanese, Korean), tried in order for a
// name it cannot show: those of Windows first, then those a Linux machine running Wine has.
constexpr const wchar_t* kFallbackFaces[] = {
    L"MS Mincho",     L"SimSun",           L"MS Gothic",         L"Yu Gothic",        L"Microsoft YaHei",
    L"Malgun Gothic", L"Arial Unicode MS", L"Noto Serif CJK JP", L"Noto Sans CJK JP", L"WenQuanYi Micro Hei"};

// Whether the font selected into dc has a glyph for every character of text. Surrogate pairs are
// not looked up (the call takes single units), nor are control characters.
bool ShowsAll(HDC dc, const std::wstring& text) {
  if (text.empty()) return true;
  std::vector<WORD> glyphs(text.size());
  if (GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(),
                       GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR)
    return true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (c < 32 || (c >= 0xD800 && c <= 0xDFFF)) continue;
    if (glyphs[i] == 0xFFFF) return false;
  }
  return true;
}

// The fonts names are printed in: Times New Roman, or for a name it cannot show the first fallback
// face that can. Fonts are made once per job, as a name first needs them.
class NameFonts {
 public:
  explicit NameFonts(int height) : height_(height) { fonts_.push_back(TimesNewRoman(height, FW_NORMAL)); }
  ~NameFonts() {
    for (HFONT font : fonts_)
      if (font) DeleteObject(font);
  }
  NameFonts(const NameFonts&) = delete;
  NameFonts& operator=(const NameFonts&) = delete;

  // Selects the font for name into dc.
  void Select(HDC dc, const std::wstring& name) {
    SelectObject(dc, fonts_[0]);
    if (ShowsAll(dc, name)) return;
    for (std::size_t i = 0; i < sizeof kFallbackFaces / sizeof kFallbackFaces[0]; ++i) {
      if (fonts_.size() <= i + 1) fonts_.push_back(PrintFont(height_, FW_NORMAL, kFallbackFaces[i]));
      if (!fonts_[i + 1]) continue;
      SelectObject(dc, fonts_[i + 1]);
      if (ShowsAll(dc, name)) return;
    }
    SelectObject(dc, fonts_[0]);  // no face shows it all: the usual one, with its blanks
  }

 private:
  int height_;
  std::vector<HFONT> fonts_;
};

int AverageNameWidth(HDC dc) {
  std::int64_t sum = 0;
  for (int i = 0; i < nNumApps; ++i) {
    const std::wstring name = Text_Wide(UninstallList_GetSortedItem(i)->tcsDisplayName);
    SIZE size = {};
    if (GetTextExtentPoint32W(dc, name.c_str(), static_cast<int>(name.size()), &size)) sum += size.cx;
  }
  return Print_AverageWidth(sum, nNumApps);
}

bool BeginPage(HDC dc, const PrintLayout& layout, HFONT titleFont, int page) {
  if (StartPage(dc) <= 0) return false;
  UseTwips(dc);  // some drivers reset the device context with each page
  SelectObject(dc, titleFont);
  SetBkMode(dc, TRANSPARENT);
  RECT title = {layout.marginX, layout.TitleTop(), layout.marginX + layout.width,
                layout.TitleTop() + kPrintBandHeight};
  DrawTextW(dc, kDocumentTitle, -1, &title, DT_SINGLELINE | DT_LEFT | DT_VCENTER | DT_NOPREFIX);
  wchar_t number[32];
  std::swprintf(number, sizeof number / sizeof number[0], L"- %d -", page);
  RECT band = {layout.marginX, layout.PageNumberTop(), layout.marginX + layout.width,
               layout.PageNumberTop() + kPrintBandHeight};
  DrawTextW(dc, number, -1, &band, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
  return true;
}

// The document's pages; false when the device failed or the user aborted.
bool PrintPages(HDC dc, const PrintLayout& layout, HFONT titleFont, NameFonts& nameFonts) {
  if (!BeginPage(dc, layout, titleFont, 1)) return false;
  PrintFlow flow(layout);
  for (int i = 0; i < nNumApps; ++i) {
    // Asking the abort callback rather than only reading the flag keeps the Abort button and the
    // progress bar alive on spoolers that call the callback only when the document starts.
    if (!PrintAbortProc(dc, 0)) return false;
    const char* displayName = UninstallList_GetSortedItem(i)->tcsDisplayName;
    nameFonts.Select(dc, Text_Wide(displayName));
    // Broken into lines that fit the column, measured as they will be drawn: through the wide calls.
    const std::string broken = Print_BreakName(displayName, layout.columnWidth, [dc](std::string_view piece) {
      const std::wstring wide = Text_Wide(std::string(piece).c_str());
      SIZE size = {};
      GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
      return static_cast<int>(size.cx);
    });
    const std::wstring name = Text_Wide(broken.c_str());
    RECT measured = {0, 0, layout.columnWidth, 0};
    DrawTextW(dc, name.c_str(), -1, &measured, kNameFormat | DT_CALCRECT);
    const int h = measured.bottom - measured.top;
    const PrintFlow::Step step = flow.Place(h);
    if (step == PrintFlow::Step::kSkip) continue;
    if (step == PrintFlow::Step::kNextPage) {
      if (EndPage(dc) <= 0 || !BeginPage(dc, layout, titleFont, flow.page())) return false;
      nameFonts.Select(dc, name);
    }
    const int left = layout.ColumnLeft(flow.column());
    const int top = layout.listTop + flow.top();
    RECT at = {left, top, left + (measured.right - measured.left), top + h};
    flow.Advance(DrawTextW(dc, name.c_str(), -1, &at, kNameFormat));
    fPrintProgress = static_cast<float>(i) / static_cast<float>(nNumApps);
  }
  return EndPage(dc) > 0;
}

}  // namespace

INT_PTR CALLBACK PrintAbort_DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      SendDlgItemMessageA(dialog, IDC_PRINT_PROGRESS, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
      SendDlgItemMessageA(dialog, IDC_PRINT_PROGRESS, PBM_SETPOS, 0, 0);
      return TRUE;
    case WM_COMMAND:
      if (GET_WM_COMMAND_ID(wParam, 0) == IDCANCEL) {
        bPrinting = 0;  // the job notices at its next check; the dialog stays until it ends
        return TRUE;
      }
      break;
  }
  return FALSE;
}

BOOL CALLBACK PrintAbortProc(HDC, int) {
  SetProgress(static_cast<int>(fPrintProgress * 100));
  PumpMessages();
  return bPrinting;
}

int Print_DoTheJob(HDC printer) {
  if (!bPrinting) return 0;
  const int saved = SaveDC(printer);
  UseTwips(printer);
  const PrintLayout layout = Print_ComputeLayout(PhysicalPage(printer), AverageNameWidth(printer), nNumApps);
  HFONT titleFont = TimesNewRoman(240, FW_BOLD);
  NameFonts nameFonts(200);  // deleted on leaving, after the device's own font is selected again

  fPrintProgress = 0.0f;
  DOCINFOW doc = {};
  doc.cbSize = sizeof doc;
  doc.lpszDocName = kDocumentTitle;
  bool ok = StartDocW(printer, &doc) > 0;
  if (ok) ok = PrintPages(printer, layout, titleFont, nameFonts);
  if (ok) ok = EndDoc(printer) > 0;
  if (!ok) AbortDoc(printer);

  RestoreDC(printer, saved);  // selects the device's own font again before the fonts go
  DeleteObject(titleFont);
  return ok ? 1 : 0;
}

int GUI_Print() {
  PRINTDLGA pd = {};
  pd.lStructSize = sizeof pd;
  pd.hwndOwner = hWndMain;
  pd.Flags = PD_RETURNDC | PD_NOSELECTION | PD_NOPAGENUMS;
  pd.nFromPage = 1;
  pd.nToPage = 1;
  pd.nMinPage = 0;
  pd.nMaxPage = 0;
  pd.nCopies = 1;
  const BOOL chosen = PrintDlgA(&pd);
  if (pd.hDevMode) GlobalFree(pd.hDevMode);
  if (pd.hDevNames) GlobalFree(pd.hDevNames);
  if (!chosen || !pd.hDC) return 0;

  PumpMessages(hWndMain);  // the main window repaints where the dialog was
  // Set before the progress window can take a click: an Abort pressed the moment it appears counts.
  bPrinting = 1;
  hAbortDlg =
      CreateDialogParamA(global_hInstance, MAKEINTRESOURCEA(IDD_PRINTING), hWndMain, PrintAbort_DlgProc, 0);
  if (hAbortDlg) {
    ShowWindow(hAbortDlg, SW_SHOWNORMAL);
    UpdateWindow(hAbortDlg);
  }
  EnableWindow(hWndMain, FALSE);
  PumpMessages();

  SetAbortProc(pd.hDC, PrintAbortProc);
  bool allCopies = true;
  for (int copy = 0; copy < pd.nCopies; ++copy) {
    if (!Print_DoTheJob(pd.hDC)) {
      allCopies = false;
      break;
    }
  }
  if (allCopies) {
    SetProgress(100);
    Sleep(200);
  }

  EnableWindow(hWndMain, TRUE);
  if (hAbortDlg) DestroyWindow(hAbortDlg);
  hAbortDlg = nullptr;
  DeleteDC(pd.hDC);
  return 1;
}
