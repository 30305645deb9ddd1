/*
 * Drives the shell in-process for tests. GuiShell starts it through GUI_Init and stops it by
 * destroying the main window and running GUI_Shutdown, then resets the shell's globals so the next
 * Start begins from the same values. The gui:: helpers build registry entries, pump this thread's
 * queue through GUI_HandleMessage, and read the list view, menus, toolbar and status bar by
 * sending control messages to the shell's global window handles, so they only work between Start
 * and Stop. WindowSpy installs two thread hooks that record WM_COMMAND ids and pop-up menu
 * contents into the spy most recently made on the thread.
 */
#include "tests/support/gui_fixture_win.h"

#include "catalogue/uninstall_list_win.h"
#include "resources/resource.h"
#include "app/commands_win.h"
#include "app/main_window_win.h"
#include "shell/uninstall_list_rows_win.h"
#include "shell/uninstall_listview_win.h"
#include "tests/support/file_text.h"

namespace {

std::string ExeDirectory() {
  const std::string self = SelfExePath();
  return self.substr(0, self.rfind('\\'));
}

}  // namespace

// GuiShell -----------------------------------------------------------------------------------------

bool GuiShell::Start(int showCommand) {
  // A second Start while running returns true at once and changes nothing.
  if (running_) return true;
  // The module handle of the test executable itself, so the accelerator table below comes from the
  // resources linked into it.
  global_hInstance = GetModuleHandleA(nullptr);
  running_ = true;  // Stop() cleans up whatever a failed start left
  if (!GUI_Init()) return false;
  ShowWindow(hWndMain, showCommand);
  UpdateWindow(hWndMain);
  accelerators_ = LoadAcceleratorsA(global_hInstance, MAKEINTRESOURCEA(IDA_MAIN));
  // Handles everything queued while the window was created, shown and painted, so a test begins on
  // a settled window.
  gui::PumpMessages();
  return true;
}

void GuiShell::Stop() {
  // Stop can run more than once: the destructor calls it again after TearDown, and only the first
  // call does anything.
  if (!running_) return;
  running_ = false;
  if (hWndMain && IsWindow(hWndMain)) DestroyWindow(hWndMain);  // saves the settings
  // Messages posted while the window tree is torn down are handled before GUI_Shutdown runs.
  gui::PumpMessages();
  GUI_Shutdown();
  // The windows, the image lists (owned by the list view) and the menu went with the main window.
  hWndMain = hWndToolbar = hWndRebar = hWndStatusbar = hWndTaskPane = hWndUninstallList = nullptr;
  hMenuMain = nullptr;
  ui_hwndToolbar = nullptr;
  hLargeImgList = hSmallImgList = hStateImgList = nullptr;
  // Selection, sort and pane globals go back to fixed values so the next Start in this process
  // does not inherit the previous test's choices.
  nCurrentSelection = 0;
  nLastSortColumn = 0;
  bSortAscending = 1;
  bTaskPaneVisible = 1;
  if (accelerators_) DestroyAcceleratorTable(accelerators_);
  accelerators_ = nullptr;
  // A WM_QUIT left in the queue would end the next modal loop at once.
  MSG quit;
  while (PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
}

// GuiFixture ---------------------------------------------------------------------------------------

void GuiFixture::Prepare() { sandbox.AddEntries(gui::SmallCatalogue()); }

void GuiFixture::SetUp() {
  // Prepare runs first so the sandbox already holds its entries when GUI_Init runs; a derived
  // fixture overrides Prepare to start on other entries.
  Prepare();
  // ASSERT ends SetUp on failure; TearDown still calls Stop, which cleans up because running_ was
  // set before GUI_Init.
  ASSERT_TRUE(shell.Start()) << "GUI_Init failed";
}

void GuiFixture::TearDown() { shell.Stop(); }

// gui:: --------------------------------------------------------------------------------------------

namespace gui {

const std::vector<std::string> kSmallCatalogueNames = {"Alpha Tools", "beta Player", "delta", "Gamma Suite"};

// An entry with only DisplayName and UninstallString; callers push further values onto the
// returned spec.
EntrySpec Entry(const std::string& key, const std::string& name, const std::string& uninstall) {
  return {key, {{"DisplayName", name}, {"UninstallString", uninstall}}};
}

// Returns the four entries as Gamma, Alpha, delta, beta, which is not name order, so any order the
// list shows comes from the shell. Three carry an ARP record and a DisplayIcon index into
// icon_sample.exe; Gamma has neither, and its uninstaller path points into a folder that is not
// there.
std::vector<EntrySpec> SmallCatalogue() {
  const std::string icons = HelperPath("icon_sample.exe");
  EntrySpec alpha = Entry("AlphaKey", "Alpha Tools", "\"" + icons + "\" /uninstall");
  alpha.values.push_back({"DisplayIcon", icons + ",0"});
  alpha.hasArpRecord = true;
  alpha.arp.size = 2 * 1024 * 1024;
  EntrySpec beta = Entry("BetaKey", "beta Player", "notepad.exe /x");
  beta.values.push_back({"DisplayIcon", icons + ",2"});
  beta.hasArpRecord = true;
  beta.arp.size = 500;
  EntrySpec delta = Entry("DeltaKey", "delta", "notepad.exe");
  delta.values.push_back({"DisplayIcon", icons + ",1"});
  delta.hasArpRecord = true;
  // 5LL keeps the product in 64 bits: 5 * 1024^3 = 5368709120 would overflow a 32-bit int.
  delta.arp.size = 5LL * 1024 * 1024 * 1024;
  EntrySpec gamma = Entry("GammaKey", "Gamma Suite", "C:\\Missing Folder\\unins000.exe");
  return {gamma, alpha, delta, beta};
}

std::string HelperPath(const std::string& exeName) { return ExeDirectory() + "\\" + exeName; }

// Works like the shell's loop but with a null accelerator table. WM_QUIT is removed and dropped,
// so a quit the shell posts does not end anything here.
void PumpMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) continue;
    GUI_HandleMessage(nullptr, &message);
  }
}

// Checks done after each pump. Once more than timeoutMs has passed, one last check decides, so a
// condition met during the final wait still counts. The tick difference is unsigned, so a wrap of
// GetTickCount does not end the wait early.
bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    PumpMessages();
    if (done()) return true;
    if (GetTickCount() - start > timeoutMs) return done();
    // Wakes for any message or after a short while; not a sleep: input is handled at once.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

// Each poll rereads the whole file, and an empty file counts as not yet written. The last read is
// returned, so the text is empty when the wait times out.
std::string WaitForFileText(const std::string& path, DWORD timeoutMs) {
  std::string text;
  WaitUntil(
      [&] {
        text = ReadBinaryFile(path);
        return !text.empty();
      },
      timeoutMs);
  return text;
}

// SendMessage runs the main window's handler before returning; the high word 0 is the notification
// code of a menu item.
void SendCommand(int id) { SendMessageA(hWndMain, WM_COMMAND, MAKEWPARAM(id, 0), 0); }

// Ctrl and Shift are forced in the thread's key state table so GetKeyState and
// TranslateAccelerator see them. The other keys keep their current state, and the saved table is
// restored at the end.
void PressKey(UINT virtualKey, bool ctrl, bool shift) {
  BYTE saved[256];
  GetKeyboardState(saved);
  BYTE pressed[256];
  CopyMemory(pressed, saved, sizeof pressed);
  pressed[VK_CONTROL] = pressed[VK_LCONTROL] = ctrl ? 0x80 : 0;
  pressed[VK_SHIFT] = pressed[VK_LSHIFT] = shift ? 0x80 : 0;
  SetKeyboardState(pressed);
  HWND target = GetFocus() ? GetFocus() : hWndUninstallList;
  const UINT scan = MapVirtualKeyA(virtualKey, 0);
  // In lParam, the repeat count is 1 and bits 16-23 hold the scan code; the key-up also sets bit
  // 30 (key was down) and bit 31 (key released).
  PostMessageA(target, WM_KEYDOWN, virtualKey, 1 | (scan << 16));
  PostMessageA(target, WM_KEYUP, virtualKey, 1 | (scan << 16) | 0xC0000000u);
  // Through the real loop: accelerators first, as GUI_Run does.
  HACCEL accelerators = LoadAcceleratorsA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDA_MAIN));
  MSG message;
  // Both posted messages are drained here with the accelerator table, so a key bound in IDA_MAIN
  // becomes a WM_COMMAND instead of reaching the focused control.
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) continue;
    GUI_HandleMessage(accelerators, &message);
  }
  SetKeyboardState(saved);
}

// Builds one row per item in display order. LVM_GETITEMA gives the text, image, lParam and state,
// and LVM_GETITEMTEXTA gives column 1; texts longer than the buffers are cut.
std::vector<ListRow> ListRows() {
  std::vector<ListRow> rows;
  const int count = ListView_GetItemCount(hWndUninstallList);
  for (int i = 0; i < count; ++i) {
    char text[1024] = "";
    LVITEMA item = {};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
    item.iItem = i;
    item.stateMask = LVIS_STATEIMAGEMASK | LVIS_SELECTED | LVIS_FOCUSED;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(hWndUninstallList, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    char size[64] = "";
    LVITEMA sub = {};
    sub.iSubItem = 1;
    sub.pszText = size;
    sub.cchTextMax = sizeof size;
    SendMessageA(hWndUninstallList, LVM_GETITEMTEXTA, i, reinterpret_cast<LPARAM>(&sub));
    // The state image index sits in bits 12-15 of the state, so 0x1000 gives 1.
    rows.push_back({text, size, static_cast<int>(item.lParam), item.iImage,
                    static_cast<int>((item.state & LVIS_STATEIMAGEMASK) >> 12),
                    (item.state & LVIS_SELECTED) != 0, (item.state & LVIS_FOCUSED) != 0});
  }
  return rows;
}

std::vector<ListRow> ListRowsWithIcons() {
  // This first read's result is dropped; only its effect on the list view matters.
  ListRows();
  WaitUntil([] { return !UninstallList_IconsLoading(); });
  return ListRows();
}

std::vector<std::string> RowTexts() {
  // The names alone: asking for the rows' images would have every row's icon looked up.
  std::vector<std::string> texts;
  const int count = ListView_GetItemCount(hWndUninstallList);
  for (int i = 0; i < count; ++i) {
    char text[1024] = "";
    ListView_GetItemText(hWndUninstallList, i, 0, text, sizeof text);
    texts.push_back(text);
  }
  return texts;
}

void SelectRow(int row) {
  // Only this row's selected and focused bits change; rows already selected stay selected.
  ListView_SetItemState(hWndUninstallList, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// Index -1 applies the change to every item. Only the selected bit is cleared, so the focused row
// keeps its focus.
void ClearSelection() { ListView_SetItemState(hWndUninstallList, -1, 0, LVIS_SELECTED); }

int HeaderImage(int column) {
  HWND header = ListView_GetHeader(hWndUninstallList);
  HDITEMA item = {};
  item.mask = HDI_FORMAT | HDI_IMAGE;
  // Gives -1 when the list has no header, the column does not exist, or the column shows no image.
  if (!header || !SendMessageA(header, HDM_GETITEMA, column, reinterpret_cast<LPARAM>(&item))) return -1;
  return (item.fmt & HDF_IMAGE) ? item.iImage : -1;
}

int ColumnWidth(int column) { return ListView_GetColumnWidth(hWndUninstallList, column); }

RECT ChildRect(HWND child) {
  RECT r = {};
  GetWindowRect(child, &r);
  // The RECT's two corners are mapped as two POINTs from screen coordinates to the main window's
  // client coordinates.
  MapWindowPoints(HWND_DESKTOP, hWndMain, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// GetMenuState returns all bits set for an id not in the menu, so a missing item reads as grayed
// here and as checked below.
bool MenuItemGrayed(int id) { return (GetMenuState(hMenuMain, id, MF_BYCOMMAND) & MF_GRAYED) != 0; }

bool MenuItemChecked(int id) { return (GetMenuState(hMenuMain, id, MF_BYCOMMAND) & MF_CHECKED) != 0; }

std::string MenuItemText(HMENU menu, int id) {
  char text[256] = "";
  GetMenuStringA(menu, id, text, sizeof text, MF_BYCOMMAND);
  return text;
}

bool ToolbarButtonEnabled(int id) { return SendMessageA(hWndToolbar, TB_ISBUTTONENABLED, id, 0) != 0; }

std::string StatusText() {
  // The low word is the text length; the high word carries drawing flags and is ignored.
  const LRESULT length = SendMessageA(hWndStatusbar, SB_GETTEXTLENGTHA, 0, 0);
  // One extra byte for the terminator SB_GETTEXT writes, trimmed again after the copy.
  std::string text(LOWORD(length) + 1, '\0');
  SendMessageA(hWndStatusbar, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(&text[0]));
  text.resize(LOWORD(length));
  return text;
}

std::string ToolTipText(int id) {
  HWND tips = reinterpret_cast<HWND>(SendMessageA(hWndToolbar, TB_GETTOOLTIPS, 0, 0));
  if (!tips) return std::string();
  char text[256] = "";
  TOOLINFOA tool = {};
  tool.cbSize = TTTOOLINFOA_V2_SIZE;
  tool.hwnd = hWndToolbar;
  // The tool is found by the toolbar window and the button's command id.
  tool.uId = static_cast<UINT_PTR>(id);
  tool.lpszText = text;
  SendMessageA(tips, TTM_GETTEXTA, sizeof text, reinterpret_cast<LPARAM>(&tool));
  return tool.lpszText ? std::string(tool.lpszText) : std::string();
}

namespace {
// Records go to this spy; it is per thread because both hooks only watch the thread that installed
// them.
thread_local WindowSpy* activeSpy = nullptr;
}  // namespace

// Posted WM_COMMANDs never pass the WH_CALLWNDPROC hook, which sees only sent messages, so this
// hook catches them as they leave the queue. Only PM_REMOVE counts, because a peek that leaves the
// message queued would otherwise record it twice.
LRESULT CALLBACK WindowSpy::PostedHook(int code, WPARAM wParam, LPARAM lParam) {
  const MSG* message = reinterpret_cast<const MSG*>(lParam);
  if (code == HC_ACTION && wParam == PM_REMOVE && activeSpy && message->message == WM_COMMAND &&
      message->hwnd == hWndMain)
    activeSpy->commands.push_back(LOWORD(message->wParam));
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

WindowSpy::WindowSpy() {
  // The newest spy replaces any earlier one on this thread, and its destructor clears the pointer
  // for both.
  activeSpy = this;
  hook_ = SetWindowsHookExA(WH_CALLWNDPROC, Hook, nullptr, GetCurrentThreadId());
  postedHook_ = SetWindowsHookExA(WH_GETMESSAGE, PostedHook, nullptr, GetCurrentThreadId());
}

WindowSpy::~WindowSpy() {
  if (hook_) UnhookWindowsHookEx(hook_);
  if (postedHook_) UnhookWindowsHookEx(postedHook_);
  activeSpy = nullptr;
}

// Sees messages sent to this thread's windows: WM_COMMAND from SendCommand or the shell's own
// SendMessage calls, and WM_INITMENUPOPUP as a pop-up is about to show.
LRESULT CALLBACK WindowSpy::Hook(int code, WPARAM wParam, LPARAM lParam) {
  const CWPSTRUCT* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && activeSpy) {
    if (call->message == WM_COMMAND && call->hwnd == hWndMain)
      activeSpy->commands.push_back(LOWORD(call->wParam));
    if (call->message == WM_INITMENUPOPUP) {
      PopupSeen popup = {reinterpret_cast<HMENU>(call->wParam), {}, {}};
      for (int i = 0, n = GetMenuItemCount(popup.menu); i < n; ++i) {
        char text[256] = "";
        GetMenuStringA(popup.menu, i, text, sizeof text, MF_BYPOSITION);
        // GetMenuItemID gives 0 for a separator and -1 for an item that opens a submenu.
        popup.ids.push_back(static_cast<int>(GetMenuItemID(popup.menu, i)));
        popup.texts.push_back(text);
      }
      activeSpy->popups.push_back(popup);
      // The menu loop ends on a WM_CANCELMODE in the queue, as if the user pressed Escape.
      PostMessageA(call->hwnd, WM_CANCELMODE, 0, 0);
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace gui
