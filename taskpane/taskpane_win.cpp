#include "taskpane/taskpane_win.h"

#include <windowsx.h>

#include "catalogue/text_win.h"
#include "resources/resource.h"
#include "shell/app_globals_win.h"
#include "shell/dpi_win.h"
#include "taskpane/details_page_win.h"
#include "taskpane/search_page_win.h"
#include "taskpane/taskpane_geometry.h"

TaskPanePage TaskPanePages[kTaskPanePageCount] = {
    {CMD_SEARCH_PANEL, TaskPane_CreateSearchPage, nullptr, "Search"},
    {CMD_DETAILS_PANEL, TaskPane_CreateDetailsPage, nullptr, "Details"},
};
int nActiveTaskPanePage = -1;
HMENU hMenuSwitchPanel;
HFONT fntTaskPaneDefault;
HBRUSH hbrshTaskPaneBg;

namespace {

constexpr const char* kPaneClass = "ComTasks";
constexpr const char* kFontFace = "Tahoma";
constexpr int kFontPoints = 8;
constexpr BYTE kFontPitchAndFamily = 0x20;  // FF_SWISS

HBITMAP bmpCaption;        // bitmap 300, loaded with the pane
HBITMAP bmpCaptionScaled;  // bitmap 300 at the DPI of captionDpi, when that is not 96
int captionDpi = kDefaultDpi;

// The caption band's picture at the window's DPI, and its size.
HBITMAP CaptionBitmap(int* width, int* height) {
  *width = kCaptionBitmapWidth;
  *height = kCaptionBandHeight;
  if (nWindowDpi == kDefaultDpi) return bmpCaption;
  if (!bmpCaptionScaled || captionDpi != nWindowDpi) {
    if (bmpCaptionScaled) DeleteObject(bmpCaptionScaled);
    bmpCaptionScaled = bmpCaption ? Dpi_ScaleBitmap(bmpCaption, nWindowDpi) : nullptr;
    captionDpi = nWindowDpi;
  }
  if (!bmpCaptionScaled) return bmpCaption;
  *width = Dpi_Scale(kCaptionBitmapWidth, nWindowDpi);
  *height = TaskPane_CaptionBandHeight(nWindowDpi);
  return bmpCaptionScaled;
}

int PageIndexOf(unsigned long commandId) {
  for (int i = 0; i < kTaskPanePageCount; ++i) {
    if (TaskPanePages[i].nCommandId == commandId) return i;
  }
  return -1;
}

PaneRect ClientRectOf(HWND window) {
  RECT r = {};
  GetClientRect(window, &r);
  return {r.left, r.top, r.right, r.bottom};
}

void PlacePage(HWND pane, HWND page) {
  const PaneRect client = ClientRectOf(pane);
  const PaneRect area = TaskPane_PageArea(client.Width(), client.Height(), nWindowDpi);
  SetWindowPos(page, nullptr, area.left, area.top, area.Width(), area.Height(), SWP_NOZORDER);
}

// Asks the main window to lay the pane and the list view out again after bTaskPaneVisible changed.
void RedoMainLayout() {
  if (hWndMain) SendMessageA(hWndMain, WM_SIZE, 0, 0);
}

BOOL TaskPane_OnCreate(HWND window, LPCREATESTRUCTA) {
  bmpCaption = LoadBitmapA(global_hInstance, MAKEINTRESOURCEA(IDB_TASKPANE_CAPTION));
  nActiveTaskPanePage = -1;
  hMenuSwitchPanel = CreatePopupMenu();
  for (int i = 0; i < kTaskPanePageCount; ++i) {
    TaskPanePage& page = TaskPanePages[i];
    page.hWndPage = page.pfnCreatePage(window);
    MENUITEMINFOA item = {};
    item.cbSize = sizeof item;
    item.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING | MIIM_DATA;
    item.fType = MFT_STRING | MFT_RADIOCHECK;
    item.wID = page.nCommandId;
    item.dwItemData = static_cast<ULONG_PTR>(i);
    item.dwTypeData = const_cast<char*>(page.lpszCaption);
    InsertMenuItemA(hMenuSwitchPanel, static_cast<UINT>(i), TRUE, &item);
  }
  TaskPane_ActivatePage(CMD_SEARCH_PANEL);
  return TRUE;
}

void TaskPane_OnDestroy(HWND) {
  // The page windows go with the pane; a pane made later (another start in the same process) begins
  // from nothing again.
  for (TaskPanePage& page : TaskPanePages) page.hWndPage = nullptr;
  nActiveTaskPanePage = -1;
  if (hMenuSwitchPanel) DestroyMenu(hMenuSwitchPanel);
  hMenuSwitchPanel = nullptr;
  if (bmpCaption) DeleteObject(bmpCaption);
  bmpCaption = nullptr;
  if (bmpCaptionScaled) DeleteObject(bmpCaptionScaled);
  bmpCaptionScaled = nullptr;
}

void TaskPane_OnSize(HWND window, UINT, int, int) {
  if (!bTaskPaneVisible || nActiveTaskPanePage < 0) return;
  // The hidden pages are laid out too: the details page is rewritten on every selection change while
  // hidden, and a rich edit control of no width wraps after every character, which makes writing a
  // few hundred characters take a noticeable moment.
  for (const TaskPanePage& page : TaskPanePages) {
    if (page.hWndPage) PlacePage(window, page.hWndPage);
  }
}

// The caption band: its picture and the active page's caption.
void PaintCaptionBand(HWND window, HDC dc) {
  int width = 0, height = 0;
  if (HBITMAP caption = CaptionBitmap(&width, &height)) {
    HDC picture = CreateCompatibleDC(dc);
    HGDIOBJ oldBitmap = SelectObject(picture, caption);
    BitBlt(dc, 0, 0, width, height, picture, 0, 0, SRCCOPY);
    SelectObject(picture, oldBitmap);
    DeleteDC(picture);
  }
  if (nActiveTaskPanePage >= 0) {
    HFONT bold = TaskPane_CreateFont(nWindowDpi, FW_BOLD);
    HGDIOBJ oldFont = SelectObject(dc, bold);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kTaskPaneBlue);
    const PaneRect text = TaskPane_CaptionTextRect(ClientRectOf(window).Width(), nWindowDpi);
    RECT r = {text.left, text.top, text.right, text.bottom};
    // Wide: GDI's 8-bit calls take the machine's code page, not the process's.
    DrawTextW(dc, Text_Wide(TaskPanePages[nActiveTaskPanePage].lpszCaption).c_str(), -1, &r,
              DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    SelectObject(dc, oldFont);
    if (bold) DeleteObject(bold);
  }
}

void TaskPane_OnPaint(HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  PaintCaptionBand(window, dc);
  EndPaint(window, &paint);
}

void TaskPane_OnLButtonDown(HWND window, BOOL, int x, int y, UINT) {
  const int width = ClientRectOf(window).Width();
  switch (TaskPane_HitTestCaption(x, y, width, nWindowDpi)) {
    case CaptionButton::kBack:
      if (nActiveTaskPanePage > 0) TaskPane_ActivatePage(TaskPanePages[nActiveTaskPanePage - 1].nCommandId);
      break;
    case CaptionButton::kForward:
      if (nActiveTaskPanePage < kTaskPanePageCount - 1)
        TaskPane_ActivatePage(TaskPanePages[nActiveTaskPanePage + 1].nCommandId);
      break;
    case CaptionButton::kDropDown: {
      const PaneRect button = TaskPane_CaptionButtonRect(CaptionButton::kDropDown, width, nWindowDpi);
      POINT corner = {button.right, button.bottom};
      ClientToScreen(window, &corner);
      TrackPopupMenu(hMenuSwitchPanel, TPM_RIGHTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, corner.x, corner.y, 0,
                     window, nullptr);
      break;
    }
    case CaptionButton::kClose:
      bTaskPaneVisible = 0;
      RedoMainLayout();
      break;
    case CaptionButton::kNone:
      break;
  }
}

void TaskPane_OnCommand(HWND, int id, HWND, UINT) {
  if (id == CMD_SEARCH_PANEL || id == CMD_DETAILS_PANEL)
    TaskPane_ActivatePage(static_cast<unsigned long>(id));
}

}  // namespace

HFONT TaskPane_CreateFont(int dpi, int weight) {
  // Points to pixels at the DPI, rounded as the platform's MulDiv rounds.
  const int height = -MulDiv(kFontPoints, dpi < kDefaultDpi ? kDefaultDpi : dpi, 72);
  return CreateFontA(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0,
                     kFontPitchAndFamily, kFontFace);
}

int TaskPane_CreateSharedFonts() {
  fntTaskPaneDefault = TaskPane_CreateFont(nWindowDpi, FW_NORMAL);
  hbrshTaskPaneBg = CreateSolidBrush(kTaskPaneBackground);
  return fntTaskPaneDefault ? 1 : 0;
}

void TaskPane_SetDpi(int dpi) {
  HFONT font = TaskPane_CreateFont(dpi, FW_NORMAL);
  if (font) {
    // The controls take the new font before the old one goes.
    SearchPage_SetFont(font);
    if (fntTaskPaneDefault) DeleteObject(fntTaskPaneDefault);
    fntTaskPaneDefault = font;
  }
  DetailsPage_SetDpi(dpi);
  if (!hWndTaskPane) return;
  // Pages whose size stays the same still lay themselves out again for the new margins.
  for (const TaskPanePage& page : TaskPanePages) {
    if (!page.hWndPage) continue;
    PlacePage(hWndTaskPane, page.hWndPage);
    RECT r = {};
    GetClientRect(page.hWndPage, &r);
    SendMessageA(page.hWndPage, WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.right, r.bottom));
  }
  InvalidateRect(hWndTaskPane, nullptr, TRUE);
}

void TaskPane_DeleteSharedFonts() {
  if (fntTaskPaneDefault) DeleteObject(fntTaskPaneDefault);
  if (hbrshTaskPaneBg) DeleteObject(hbrshTaskPaneBg);
  fntTaskPaneDefault = nullptr;
  hbrshTaskPaneBg = nullptr;
}

HWND TaskPane_CreateWindow(HWND mainWindow) {
  WNDCLASSA pane = {};
  pane.lpfnWndProc = TaskPane_WndProc;
  pane.hInstance = global_hInstance;
  pane.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
  pane.hbrBackground = hbrshTaskPaneBg;
  pane.lpszClassName = kPaneClass;
  // Another start-up in the same process (tests, the benchmark) finds the class in place, with the
  // brush of the first start: point it at this start's brush.
  const bool registered = RegisterClassA(&pane) != 0;
  if (!registered && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return nullptr;
  hWndTaskPane = CreateWindowExA(0, kPaneClass, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, mainWindow,
                                 nullptr, global_hInstance, nullptr);
  if (hWndTaskPane && !registered)
    SetClassLongPtrA(hWndTaskPane, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(hbrshTaskPaneBg));
  return hWndTaskPane;
}

HWND TaskPane_CreatePageWindow(HWND pane, const char* className, WNDPROC pageProc) {
  WNDCLASSA page = {};
  page.lpfnWndProc = pageProc;
  page.hInstance = global_hInstance;
  page.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
  page.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  page.lpszClassName = className;
  RegisterClassA(&page);  // already there on a second start in the same process
  return CreateWindowExA(0, className, nullptr, WS_CHILD, 0, 0, 0, 0, pane, nullptr, global_hInstance,
                         nullptr);
}

void TaskPane_ActivatePage(unsigned long commandId) {
  const int index = PageIndexOf(commandId);
  if (index < 0) return;
  if (!bTaskPaneVisible) {
    bTaskPaneVisible = 1;
    RedoMainLayout();
  }
  if (index == nActiveTaskPanePage) return;
  if (nActiveTaskPanePage >= 0 && TaskPanePages[nActiveTaskPanePage].hWndPage)
    ShowWindow(TaskPanePages[nActiveTaskPanePage].hWndPage, SW_HIDE);
  HWND page = TaskPanePages[index].hWndPage;
  // While the pane is being created hWndTaskPane is not set yet: its first size change places the page.
  if (hWndTaskPane && page) PlacePage(hWndTaskPane, page);
  if (page) ShowWindow(page, SW_SHOW);
  if (hMenuSwitchPanel)
    CheckMenuRadioItem(hMenuSwitchPanel, CMD_SEARCH_PANEL, CMD_DETAILS_PANEL, commandId, MF_BYCOMMAND);
  if (hMenuMain) CheckMenuRadioItem(hMenuMain, CMD_SEARCH_PANEL, CMD_DETAILS_PANEL, commandId, MF_BYCOMMAND);
  nActiveTaskPanePage = index;
  if (hWndTaskPane) InvalidateRect(hWndTaskPane, nullptr, FALSE);
}

LRESULT CALLBACK TaskPane_WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    HANDLE_MSG(window, WM_CREATE, TaskPane_OnCreate);
    HANDLE_MSG(window, WM_DESTROY, TaskPane_OnDestroy);
    HANDLE_MSG(window, WM_SIZE, TaskPane_OnSize);
    HANDLE_MSG(window, WM_PAINT, TaskPane_OnPaint);
    case WM_PRINTCLIENT:  // the band drawn into another device context (a snapshot of the window)
      PaintCaptionBand(window, reinterpret_cast<HDC>(wParam));
      return 0;
      HANDLE_MSG(window, WM_LBUTTONDOWN, TaskPane_OnLButtonDown);
      HANDLE_MSG(window, WM_COMMAND, TaskPane_OnCommand);
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

HBRUSH TaskPane_OnCtlColor(HDC dc, HWND) {
  SetTextColor(dc, kTaskPaneBlue);
  SetBkColor(dc, kTaskPaneBackground);
  return hbrshTaskPaneBg;
}

void TaskPane_OnPaintPage(HWND page) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(page, &paint);
  RECT client;
  GetClientRect(page, &client);
  FillRect(dc, &client, hbrshTaskPaneBg);
  EndPaint(page, &paint);
}

LRESULT CALLBACK TaskPane_DefaultPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      TaskPane_OnPaintPage(window);
      return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      return reinterpret_cast<LRESULT>(
          TaskPane_OnCtlColor(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)));
  }
  return DefWindowProcA(window, message, wParam, lParam);
}
