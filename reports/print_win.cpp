#include "reports/print_win.h"

#include <commctrl.h>
#include <commdlg.h>
#include <windowsx.h>

#include <cstdint>
#include <cstdio>

#include "catalogue/uninstall_list_win.h"
#include "reports/print_layout.h"
#include "resources/resource.h"
#include "shell/app_globals_win.h"

int bPrinting = 0;
float fPrintProgress = 0.0f;
HWND hAbortDlg = nullptr;

namespace {

constexpr const char* kDocumentTitle = "Software Audit Report";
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

HFONT TimesNewRoman(int height, int weight) {
  return CreateFontA(-height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_ROMAN, "Times New Roman");
}

int AverageNameWidth(HDC dc) {
  std::int64_t sum = 0;
  for (int i = 0; i < nNumApps; ++i) {
    const char* name = UninstallList_GetSortedItem(i)->tcsDisplayName;
    SIZE size = {};
    if (GetTextExtentPoint32A(dc, name, lstrlenA(name), &size)) sum += size.cx;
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
  DrawTextA(dc, kDocumentTitle, -1, &title, DT_SINGLELINE | DT_LEFT | DT_VCENTER | DT_NOPREFIX);
  char number[32];
  std::snprintf(number, sizeof number, "- %d -", page);
  RECT band = {layout.marginX, layout.PageNumberTop(), layout.marginX + layout.width,
               layout.PageNumberTop() + kPrintBandHeight};
  DrawTextA(dc, number, -1, &band, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
  return true;
}

// The document's pages; false when the device failed or the user aborted.
bool PrintPages(HDC dc, const PrintLayout& layout, HFONT titleFont, HFONT nameFont) {
  if (!BeginPage(dc, layout, titleFont, 1)) return false;
  PrintFlow flow(layout);
  for (int i = 0; i < nNumApps; ++i) {
    // Asking the abort callback rather than only reading the flag keeps the Abort button and the
    // progress bar alive on spoolers that call the callback only when the document starts.
    if (!PrintAbortProc(dc, 0)) return false;
    const char* name = UninstallList_GetSortedItem(i)->tcsDisplayName;
    SelectObject(dc, nameFont);
    RECT measured = {0, 0, layout.columnWidth, 0};
    DrawTextA(dc, name, -1, &measured, kNameFormat | DT_CALCRECT);
    const int h = measured.bottom - measured.top;
    const PrintFlow::Step step = flow.Place(h);
    if (step == PrintFlow::Step::kSkip) continue;
    if (step == PrintFlow::Step::kNextPage) {
      if (EndPage(dc) <= 0 || !BeginPage(dc, layout, titleFont, flow.page())) return false;
      SelectObject(dc, nameFont);
    }
    const int left = layout.ColumnLeft(flow.column());
    const int top = layout.listTop + flow.top();
    RECT at = {left, top, left + (measured.right - measured.left), top + h};
    flow.Advance(DrawTextA(dc, name, -1, &at, kNameFormat));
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
  HFONT nameFont = TimesNewRoman(200, FW_NORMAL);

  fPrintProgress = 0.0f;
  DOCINFOA doc = {};
  doc.cbSize = sizeof doc;
  doc.lpszDocName = kDocumentTitle;
  bool ok = StartDocA(printer, &doc) > 0;
  if (ok) ok = PrintPages(printer, layout, titleFont, nameFont);
  if (ok) ok = EndDoc(printer) > 0;
  if (!ok) AbortDoc(printer);

  RestoreDC(printer, saved);  // selects the device's own font again before the fonts go
  DeleteObject(titleFont);
  DeleteObject(nameFont);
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
