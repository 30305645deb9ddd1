// The toolbar's three image lists live exactly as long as the toolbar: destroying it releases them.
#include <windows.h>
#include <commctrl.h>
#include <commoncontrols.h>

#include <gtest/gtest.h>

#include "app/commands_win.h"
#include "app/main_window_win.h"

namespace {

// Neither the import library nor libuuid carries these; comctl32 exports the function by name.
const IID kIImageList = {0x46eb5926, 0x582e, 0x4017, {0x9f, 0xdf, 0xe8, 0x99, 0x8d, 0xaa, 0x09, 0x50}};
using QueryInterfaceFn = HRESULT(WINAPI*)(HIMAGELIST, REFIID, void**);

}  // namespace

TEST(ToolbarImageLists, AreDestroyedWithTheToolbar) {
  const auto queryInterface = reinterpret_cast<QueryInterfaceFn>(
      GetProcAddress(GetModuleHandleA("comctl32.dll"), "HIMAGELIST_QueryInterface"));
  ASSERT_NE(nullptr, queryInterface);
  global_hInstance = GetModuleHandleA(nullptr);
  ASSERT_TRUE(GUI_InitCommCtrls());
  HWND parent = CreateWindowExA(0, "STATIC", "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 200, nullptr, nullptr,
                                global_hInstance, nullptr);
  ASSERT_NE(nullptr, parent);
  HWND toolbar = Tb_CreateWindow(parent);
  ASSERT_NE(nullptr, toolbar);
  // A reference of our own on each list: once the toolbar has released its lists, ours is the last.
  IImageList* lists[3] = {};
  const UINT getters[3] = {TB_GETIMAGELIST, TB_GETHOTIMAGELIST, TB_GETDISABLEDIMAGELIST};
  for (int i = 0; i < 3; ++i) {
    HIMAGELIST list = reinterpret_cast<HIMAGELIST>(SendMessageA(toolbar, getters[i], 0, 0));
    ASSERT_NE(nullptr, list) << i;
    EXPECT_EQ(8, ImageList_GetImageCount(list)) << i;
    ASSERT_EQ(S_OK, queryInterface(list, kIImageList, reinterpret_cast<void**>(&lists[i])));
  }
  DestroyWindow(toolbar);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(0u, lists[i]->Release()) << "image list " << i << " outlived the toolbar";
  DestroyWindow(parent);
  ui_hwndToolbar = nullptr;
}
