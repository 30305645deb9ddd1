// The toolbar: eight command buttons with 32 x 32 images (at 96 DPI; scaled by the window's DPI) in
// three image lists (normal, hot, disabled), and the report button's drop-down menu. A toolbar does not
// destroy image lists it was handed, so the three go with the toolbar through a subclass of it, and
// lists replaced at another DPI are destroyed when they are replaced.
#include "catalogue/icon_at_size_win.h"
#include "resources/resource.h"
#include "shell/dpi_win.h"
#include "app/commands_win.h"
#include "app/main_window_win.h"

namespace {

constexpr DWORD kToolbarStyle = 0x50008911;  // visible child, top-aligned, flat, transparent, tooltips
constexpr int kToolbarImages = 8;
constexpr int kButtonImageSize = 32;  // at 96 DPI

struct ToolbarButton {
  int command;  // 0 for a separator
  int image;
  BYTE style;
};

constexpr ToolbarButton kButtons[] = {
    {CMD_UNINSTALL_APPLICATION, 0, BTNS_BUTTON},
    {CMD_DELETE_FROM_LIST, 1, BTNS_BUTTON},
    {0, 0, BTNS_SEP},
    {CMD_PRINT, 2, BTNS_BUTTON},
    {0, 0, BTNS_SEP},
    {CMD_SIMPLE_REPORT, 3, BTNS_DROPDOWN},
    {0, 0, BTNS_SEP},
    {CMD_HELP_ON_APPLICATION, 4, BTNS_BUTTON},
    {CMD_APPLICATION_SUPPORT, 5, BTNS_BUTTON},
    {CMD_APPLICATION_README, 6, BTNS_BUTTON},
    {0, 0, BTNS_SEP},
    {CMD_HELP_TOPICS, 7, BTNS_BUTTON},
};

constexpr UINT_PTR kImageListOwner = 1;

LRESULT CALLBACK OwnImageListsProc(HWND toolbar, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                   DWORD_PTR) {
  if (message != WM_DESTROY) return DefSubclassProc(toolbar, message, wParam, lParam);
  HIMAGELIST lists[3];
  const UINT getters[3] = {TB_GETIMAGELIST, TB_GETHOTIMAGELIST, TB_GETDISABLEDIMAGELIST};
  for (int i = 0; i < 3; ++i)
    lists[i] = reinterpret_cast<HIMAGELIST>(SendMessageA(toolbar, getters[i], 0, 0));
  RemoveWindowSubclass(toolbar, OwnImageListsProc, id);
  const LRESULT result = DefSubclassProc(toolbar, message, wParam, lParam);
  for (HIMAGELIST list : lists)
    if (list) ImageList_Destroy(list);
  return result;
}

const UINT kImageListSetters[3] = {TB_SETIMAGELIST, TB_SETHOTIMAGELIST, TB_SETDISABLEDIMAGELIST};
const unsigned long kFirstIcons[3] = {IDI_TOOLBAR_NORMAL_FIRST, IDI_TOOLBAR_HOT_FIRST,
                                      IDI_TOOLBAR_DISABLED_FIRST};

// The three image lists and the button size at the DPI. Replaced lists are destroyed.
void SetImagesAndSize(int dpi) {
  const int size = Dpi_Scale(kButtonImageSize, dpi);
  SendMessageA(ui_hwndToolbar, TB_SETBITMAPSIZE, 0, MAKELPARAM(size, size));
  SendMessageA(ui_hwndToolbar, TB_SETBUTTONSIZE, 0, MAKELPARAM(size, size));
  for (int i = 0; i < 3; ++i) {
    const LRESULT old = SendMessageA(ui_hwndToolbar, kImageListSetters[i], 0,
                                     reinterpret_cast<LPARAM>(HackLoadToolbarImages(kFirstIcons[i], size)));
    if (old) ImageList_Destroy(reinterpret_cast<HIMAGELIST>(old));
  }
}

}  // namespace

HIMAGELIST HackLoadToolbarImages(unsigned long firstIconId, int size) {
  HIMAGELIST list = ImageList_Create(size, size, ILC_MASK | ILC_COLOR24, kToolbarImages, 0);
  if (!list) return nullptr;
  for (int i = 0; i < kToolbarImages; ++i) {
    const int id = static_cast<int>(firstIconId) + i;
    // The image of the size, else the nearest larger one scaled down, else the largest scaled up:
    // smoothly, not as the platform stretches icons.
    HICON icon = IconAtSize_FromResource(global_hInstance, id, size);
    if (!icon) {
      icon = static_cast<HICON>(
          LoadImageA(global_hInstance, MAKEINTRESOURCEA(id), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
    }
    ImageList_AddIcon(list, icon);
    if (icon) DestroyIcon(icon);
  }
  return list;
}

HWND Tb_CreateWindow(HWND parent) {
  ui_hwndToolbar = CreateWindowExA(0, TOOLBARCLASSNAMEA, nullptr, kToolbarStyle, 0, 0, 0, 0, parent, nullptr,
                                   global_hInstance, nullptr);
  if (!ui_hwndToolbar) return nullptr;
  SendMessageA(ui_hwndToolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  SendMessageA(ui_hwndToolbar, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
  SetImagesAndSize(nWindowDpi);
  for (const ToolbarButton& b : kButtons) {
    TBBUTTON button = {};
    button.iBitmap = b.image;
    button.idCommand = b.command;
    button.fsState = TBSTATE_ENABLED;
    button.fsStyle = b.style;
    SendMessageA(ui_hwndToolbar, TB_ADDBUTTONSA, 1, reinterpret_cast<LPARAM>(&button));
  }
  SendMessageA(ui_hwndToolbar, TB_AUTOSIZE, 0, 0);
  SetWindowSubclass(ui_hwndToolbar, OwnImageListsProc, kImageListOwner, 0);
  return ui_hwndToolbar;
}

void Tb_SetDpi(int dpi) {
  if (!ui_hwndToolbar) return;
  SetImagesAndSize(dpi);
  SendMessageA(ui_hwndToolbar, TB_AUTOSIZE, 0, 0);
  InvalidateRect(ui_hwndToolbar, nullptr, TRUE);
}

void GUI_ToolbarDropdown(NMTOOLBARA* notification) {
  HWND toolbar = notification->hdr.hwndFrom;
  const int index = static_cast<int>(SendMessageA(toolbar, TB_COMMANDTOINDEX, notification->iItem, 0));
  RECT button;
  if (!SendMessageA(toolbar, TB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&button))) return;
  MapWindowPoints(toolbar, HWND_DESKTOP, reinterpret_cast<POINT*>(&button), 2);
  HMENU menu = LoadMenuA(global_hInstance, MAKEINTRESOURCEA(IDM_REPORT_DROPDOWN));
  if (!menu) return;
  TPMPARAMS keepClear = {sizeof keepClear, button};
  TrackPopupMenuEx(GetSubMenu(menu, 0), TPM_LEFTALIGN | TPM_LEFTBUTTON | TPM_VERTICAL, button.left,
                   button.bottom, toolbar, &keepClear);
  DestroyMenu(menu);
}
