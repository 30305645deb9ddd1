// Start-up, the main window "Frame" and its layout, the message loop and shutdown.
//
// Besides the messages of the user and the system, the one thread has one timer: the watch of the
// uninstall keys (list_watch_win.cpp), started once the window is up and the command line was handled.
//
// Start-up builds the windows in a fixed order (the task pane's shared font first, then the main
// window, toolbar, rebar, status bar, task pane, list view),
// applies the stored view, loads the list and selects its first row; any failing step ends the
// program silently. The window procedure routes commands to the command table (commands_win.cpp),
// list view notifications to the list view (uninstall_listview_win.cpp), menu highlighting and
// tooltips to the command descriptions, and dropped files to whichever feature takes them.
#include "app/main_window_win.h"

#include <shellapi.h>
#include <windowsx.h>

#include "backup/entry_editor_win.h"
#include "catalogue/uninstall_list_win.h"
#include "resources/resource.h"
#include "shell/dpi_win.h"
#include "app/commands_win.h"
#include "app/list_watch_win.h"
#include "app/splash_win.h"
#include "shell/uninstall_list_rows_win.h"
#include "shell/uninstall_listview_win.h"
#include "workflows/drag_and_uninstall_win.h"
#include "taskpane/taskpane_win.h"

// A dropped file opens the entry editor for a new entry; the command line at start-up goes to
// drag-and-uninstall.
static void OpenEntryEditorForDrop(HWND owner, const char* path) { GUI_DropEditUninstallEntry(owner, path); }
void (*pfnDroppedFile)(HWND owner, const char* path) = OpenEntryEditorForDrop;
void (*pfnStartupCommandLine)(const char* commandLine) = DragAndUninstall;

namespace {

constexpr const char* kFrameClass = "Frame";
constexpr const char* kCaption = "Vemo Reverezaviv 2006";
constexpr DWORD kRebarStyle = 0x56002C41;  // clip siblings and children, top, no divider, band
                                           // borders, fixed band order, automatic size
constexpr int kDropPathSize = 2048;

int ClientHeight(HWND window) {
  RECT r;
  if (!window || !GetClientRect(window, &r)) return 0;
  return r.bottom - r.top;
}

void FocusList() {
  if (hWndUninstallList) SetFocus(hWndUninstallList);
}

LRESULT MainWnd_OnNotify(HWND window, int controlId, NMHDR* notification) {
  switch (notification->code) {
    case TBN_DROPDOWN:
      GUI_ToolbarDropdown(reinterpret_cast<NMTOOLBARA*>(notification));
      return 0;
    case TTN_GETDISPINFOA:
    case TTN_GETDISPINFOW:
      GUI_GetTooltipText(notification);
      return 0;
  }
  if (controlId == IDC_UNINSTALL_LIST) {
    UninstallList_OnNotify(notification);
    return 0;
  }
  return DefWindowProcA(window, WM_NOTIFY, controlId, reinterpret_cast<LPARAM>(notification));
}

void MainWnd_OnDestroy(HWND) {
  GUI_SaveSettings();
  PostQuitMessage(0);
}

// The main window's last message: its children, the list view among them, are gone.
void MainWnd_OnNCDestroy(HWND) { UninstallList_DeleteFont(); }

void MainWnd_OnSizeMessage(HWND window, UINT, int, int) { MainWnd_OnSize(window); }

void MainWnd_OnSetFocus(HWND, HWND) { FocusList(); }

void MainWnd_OnCommand(HWND, int id, HWND, UINT code) {
  if (!GUI_OnCommand(static_cast<unsigned short>(id), static_cast<unsigned short>(code))) FocusList();
}

void MainWnd_OnMenuSelect(WPARAM wParam) { GUI_SetTipText(GetCommandDescription(LOWORD(wParam))); }

// The rebar's band is as high as the toolbar it holds.
void FitRebarBandToToolbar() {
  if (!hWndRebar || !hWndToolbar) return;
  REBARBANDINFOA band = {};
  band.cbSize = REBARBANDINFOA_V6_SIZE;
  band.fMask = RBBIM_CHILDSIZE;
  band.cxMinChild = 0;
  band.cyMinChild = static_cast<UINT>(ClientHeight(hWndToolbar));
  SendMessageA(hWndRebar, RB_SETBANDINFOA, 0, reinterpret_cast<LPARAM>(&band));
}

void MainWnd_OnTimer(HWND, UINT id) {
  if (id == kListWatchTimerId) ListWatch_OnTimer();
}

// A refresh of the watched keys may take the selected program away: the commands and the task pane
// then follow, as after any other change of the selection.
void SelectionAfterWatchedRefresh() {
  if (UninstallList_GetWindowSel() != nCurrentSelection) Context_SelectionChanged();
}

}  // namespace

int GUI_InitCommCtrls() {
  INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES |
                                                      ICC_BAR_CLASSES | ICC_TAB_CLASSES | ICC_UPDOWN_CLASS |
                                                      ICC_PROGRESS_CLASS | ICC_HOTKEY_CLASS |
                                                      ICC_ANIMATE_CLASS | ICC_COOL_CLASSES};
  return InitCommonControlsEx(&classes) ? 1 : 0;
}

HWND GUI_CreateMainWindow() {
  WNDCLASSA frame = {};
  frame.lpfnWndProc = MainWndProc;
  frame.hInstance = global_hInstance;
  frame.hIcon = LoadIconA(global_hInstance, MAKEINTRESOURCEA(IDI_APP));
  frame.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
  frame.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  frame.lpszClassName = kFrameClass;
  // A second start-up in the same process (tests, the benchmark) finds the class in place.
  if (!RegisterClassA(&frame) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return nullptr;

  hMenuMain = LoadMenuA(global_hInstance, MAKEINTRESOURCEA(IDM_MAIN));
  const int height = ReadSettingInt("WindowHeight", kSettingDefault);
  const int width = ReadSettingInt("WindowWidth", kSettingDefault);
  const int y = ReadSettingInt("WindowY", kSettingDefault);
  const int x = ReadSettingInt("WindowX", kSettingDefault);
  HWND window = CreateWindowExA(0, kFrameClass, kCaption, WS_OVERLAPPEDWINDOW, x, y, width, height, nullptr,
                                hMenuMain, global_hInstance, nullptr);
  // The rectangle is saved from GetWindowPlacement, in work-area coordinates; placed back the same way
  // it lands where it was, wherever the taskbar is (as screen coordinates it would drift by the
  // taskbar's size on every start with the taskbar at the top or the left).
  if (window && x != kSettingDefault && y != kSettingDefault && width != kSettingDefault &&
      height != kSettingDefault) {
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof placement;
    if (GetWindowPlacement(window, &placement)) {
      placement.showCmd = SW_HIDE;  // shown later, as start-up decides
      placement.rcNormalPosition = {x, y, x + width, y + height};
      SetWindowPlacement(window, &placement);
    }
  }
  return window;
}

HWND GUI_CreateRebarWindow(HWND parent, HWND toolbar) {
  HWND rebar = CreateWindowExA(WS_EX_TOOLWINDOW, REBARCLASSNAMEA, nullptr, kRebarStyle, 0, 0, 300, 0, parent,
                               nullptr, global_hInstance, nullptr);
  if (!rebar) return nullptr;
  REBARINFO bar = {sizeof bar, 0, nullptr};
  SendMessageA(rebar, RB_SETBARINFO, 0, reinterpret_cast<LPARAM>(&bar));
  REBARBANDINFOA band = {};
  band.cbSize = REBARBANDINFOA_V6_SIZE;
  band.fMask = RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE;
  band.fStyle = RBBS_FIXEDSIZE;
  band.hwndChild = toolbar;
  band.cxMinChild = 0;
  band.cyMinChild = static_cast<UINT>(ClientHeight(toolbar));
  SendMessageA(rebar, RB_INSERTBANDA, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&band));
  return rebar;
}

HWND GUI_CreateStatusWindow(HWND parent) {
  return CreateWindowExA(0, STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent, nullptr,
                         global_hInstance, nullptr);
}

int GUI_Init() {
  // The list view reports selection changes through this hook; the commands gray by it.
  pfnSelectionChanged = Context_SelectionChanged;
  pfnListWatchRefreshed = SelectionAfterWatchedRefresh;
  if (!GUI_InitCommCtrls()) return 0;
  nWindowDpi = Dpi_System();
  if (!TaskPane_CreateSharedFonts()) return 0;
  if (!(hWndMain = GUI_CreateMainWindow())) return 0;
  // Placed on a screen of another scale than the system's, the window goes by that screen's.
  if (const int dpi = Dpi_ForWindow(hWndMain); dpi != nWindowDpi) {
    nWindowDpi = dpi;
    TaskPane_SetDpi(dpi);
  }
  if (!(hWndToolbar = Tb_CreateWindow(hWndMain))) return 0;
  if (!(hWndRebar = GUI_CreateRebarWindow(hWndMain, hWndToolbar))) return 0;
  if (!(hWndStatusbar = GUI_CreateStatusWindow(hWndMain))) return 0;
  if (!(hWndTaskPane = TaskPane_CreateWindow(hWndMain))) return 0;
  if (!(hWndUninstallList = UninstallList_CreateWindow(hWndMain))) return 0;
  UninstallList_SetStyle(ReadSettingInt("ViewStyle", 0));
  // The main window had its first size message before its children existed: place them now.
  MainWnd_OnSize(hWndMain);
  UninstallList_RefreshItems();
  UninstallList_DefaultSelection();
  return 1;
}

void MainWnd_OnSize(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  for (HWND bar : {hWndToolbar, hWndRebar, hWndStatusbar}) {
    if (bar) SendMessageA(bar, WM_SIZE, 0, 0);
  }
  const int top = client.top + ClientHeight(hWndRebar);
  const int bottom = client.bottom - ClientHeight(hWndStatusbar) - 1;
  int paneWidth = 0;
  if (hWndTaskPane) {
    if (bTaskPaneVisible) {
      ShowWindow(hWndTaskPane, SW_SHOW);
      paneWidth = Dpi_Scale(kTaskPaneWidth, nWindowDpi);
      SetWindowPos(hWndTaskPane, nullptr, 0, top, paneWidth, bottom - top, SWP_NOZORDER);
    } else {
      ShowWindow(hWndTaskPane, SW_HIDE);
    }
  }
  if (hWndUninstallList) {
    SetWindowPos(hWndUninstallList, nullptr, paneWidth, top, client.right - client.left - paneWidth,
                 bottom - top, SWP_NOZORDER);
  }
  UninstallList_ResizeColumns();
}

void MainWnd_OnDpiChanged(HWND window, int dpi, const RECT* suggested) {
  if (dpi <= 0) return;
  nWindowDpi = dpi;
  TaskPane_SetDpi(dpi);
  UninstallList_SetDpi(dpi);
  Tb_SetDpi(dpi);
  FitRebarBandToToolbar();
  if (suggested) {
    SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                 suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  MainWnd_OnSize(window);
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    HANDLE_MSG(window, WM_DESTROY, MainWnd_OnDestroy);
    HANDLE_MSG(window, WM_SIZE, MainWnd_OnSizeMessage);
    HANDLE_MSG(window, WM_SETFOCUS, MainWnd_OnSetFocus);
    HANDLE_MSG(window, WM_COMMAND, MainWnd_OnCommand);
    HANDLE_MSG(window, WM_TIMER, MainWnd_OnTimer);
    case WM_NOTIFY:
      return MainWnd_OnNotify(window, static_cast<int>(wParam), reinterpret_cast<NMHDR*>(lParam));
    case WM_MENUSELECT:
      MainWnd_OnMenuSelect(wParam);
      return 0;
    case WM_EXITMENULOOP:
      GUI_SetTipText(nullptr);
      return 0;
    case WM_DROPFILES:
      GUI_OnDropFiles(window, reinterpret_cast<HDROP>(wParam));
      return 0;
    case kWmDpiChanged:
      MainWnd_OnDpiChanged(window, HIWORD(wParam), reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_NCDESTROY:
      MainWnd_OnNCDestroy(window);
      break;  // and on to DefWindowProc
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

void GUI_SetTipText(const char* text) {
  if (hWndStatusbar) SendMessageA(hWndStatusbar, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}

void GUI_GetTooltipText(NMHDR* request) {
  if (request->code == TTN_GETDISPINFOA) {
    auto* info = reinterpret_cast<NMTTDISPINFOA*>(request);
    if (info->uFlags & TTF_IDISHWND) return;
    info->hinst = nullptr;
    info->lpszText = const_cast<char*>(GetCommandDescription(static_cast<unsigned long>(request->idFrom)));
  } else {
    // A control that asks in UTF-16 gets the same text, widened (the texts are ASCII).
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(request);
    if (info->uFlags & TTF_IDISHWND) return;
    info->hinst = nullptr;
    info->szText[0] = L'\0';
    info->lpszText = nullptr;
    if (const char* text = GetCommandDescription(static_cast<unsigned long>(request->idFrom))) {
      int i = 0;
      for (; text[i] && i < 79; ++i)
        info->szText[i] = static_cast<wchar_t>(static_cast<unsigned char>(text[i]));
      info->szText[i] = L'\0';
      info->lpszText = info->szText;
    }
  }
}

void GUI_OnDropFiles(HWND window, HDROP drop) {
  char path[kDropPathSize] = "";
  const UINT length = DragQueryFileA(drop, 0, path, sizeof path);
  DragFinish(drop);
  if (length == 0) return;
  if (pfnDroppedFile) pfnDroppedFile(window, path);
}

void GUI_SaveSettings() {
  WriteSettingInt("ViewStyle", UninstallList_GetStyle());
  WINDOWPLACEMENT placement = {};
  placement.length = sizeof placement;
  if (!hWndMain || !GetWindowPlacement(hWndMain, &placement)) return;
  const RECT& r = placement.rcNormalPosition;
  WriteSettingInt("WindowX", r.left);
  WriteSettingInt("WindowY", r.top);
  WriteSettingInt("WindowWidth", r.right - r.left);
  WriteSettingInt("WindowHeight", r.bottom - r.top);
}

void GUI_Shutdown() {
  ListWatch_Stop();
  UninstallList_Clear();
  TaskPane_DeleteSharedFonts();
}

void GUI_HandleMessage(HACCEL accelerators, MSG* message) {
  if (accelerators && hWndMain && TranslateAcceleratorA(hWndMain, accelerators, message)) return;
  TranslateMessage(message);
  DispatchMessageA(message);
}

void GUI_Run(int showCommand, const char* commandLine) {
  SplashScreen_Show();
  if (!GUI_Init()) {
    SplashScreen_Hide(1);
    return;
  }
  SplashScreen_Hide(0);
  ShowWindow(hWndMain, showCommand);
  UpdateWindow(hWndMain);
  HACCEL accelerators = LoadAcceleratorsA(global_hInstance, MAKEINTRESOURCEA(IDA_MAIN));
  if (pfnStartupCommandLine) pfnStartupCommandLine(commandLine ? commandLine : "");
  DragAcceptFiles(hWndMain, TRUE);
  // From here on, changes of the uninstall keys made elsewhere show by themselves.
  ListWatch_Start(hWndMain);
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) GUI_HandleMessage(accelerators, &message);
  GUI_Shutdown();
}
