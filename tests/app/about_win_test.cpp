// The About box's banner at the dialog's DPI. The test machine's screen is at 96 DPI and Wine does
// not move a dialog to a screen of another scale, so the other DPIs are asked of the banner directly
// while the dialog is open (the test holds at any screen's DPI: the banner opens at the dialog's).
#include "app/about_win.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/commands_win.h"
#include "app/main_window_win.h"
#include "shell/dpi_win.h"
#include "tests/support/dialog_driver_win.h"
#include "tests/support/icon_pixels_win.h"

namespace {

HWND BannerControl(HWND dialog) {
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_BITMAP) return child;
  }
  return nullptr;
}

HBITMAP Shown(HWND control) {
  return reinterpret_cast<HBITMAP>(SendMessageA(control, STM_GETIMAGE, IMAGE_BITMAP, 0));
}

SIZE SizeOf(HBITMAP bitmap) {
  BITMAP info = {};
  GetObjectA(bitmap, sizeof info, &info);
  return {info.bmWidth, info.bmHeight};
}

// The picture's mean green, which a scaled copy keeps.
double MeanGreen(HBITMAP bitmap) {
  int width = 0, height = 0;
  const std::vector<std::uint32_t> pixels = BitmapPixels(bitmap, &width, &height);
  double sum = 0;
  for (std::uint32_t p : pixels) sum += (p >> 8) & 0xFF;
  return pixels.empty() ? -1 : sum / static_cast<double>(pixels.size());
}

}  // namespace

TEST(AboutBanner, FollowsTheDialogsDpiAndItsCopyGoesWithTheDialog) {
  global_hInstance = GetModuleHandleA(nullptr);
  HBITMAP lastCopy = nullptr;
  DialogDriver driver;
  driver.Expect("About Vemo Reverezaviv 2006")
      .Check([&](DialogView& about) {
        HWND control = BannerControl(about.hwnd());
        ASSERT_NE(nullptr, control);
        const int dialogDpi = Dpi_ForWindow(about.hwnd());  // 96 on the test machine
        const HBITMAP opened = Shown(control);
        ASSERT_NE(nullptr, opened);
        EXPECT_EQ(Dpi_Scale(424, dialogDpi), SizeOf(opened).cx) << "opened at the dialog's DPI";
        EXPECT_EQ(Dpi_Scale(179, dialogDpi), SizeOf(opened).cy);
        About_ScaleBanner(about.hwnd(), kDefaultDpi);
        const HBITMAP original = Shown(control);
        EXPECT_EQ(424, SizeOf(original).cx) << "at 96 DPI the dialog's own picture, as designed";
        EXPECT_EQ(179, SizeOf(original).cy);
        if (dialogDpi != kDefaultDpi) {
          EXPECT_EQ(0u, GetObjectType(opened));
        }
        const double green = MeanGreen(original);

        HBITMAP before = nullptr;
        for (int dpi : {144, 192, 120}) {
          SCOPED_TRACE(dpi);
          About_ScaleBanner(about.hwnd(), dpi);
          const HBITMAP shown = Shown(control);
          EXPECT_NE(original, shown);
          EXPECT_EQ(Dpi_Scale(424, dpi), SizeOf(shown).cx);
          EXPECT_EQ(Dpi_Scale(179, dpi), SizeOf(shown).cy);
          EXPECT_NEAR(green, MeanGreen(shown), 2.0) << "the banner, scaled";
          RECT frame = {};
          GetWindowRect(control, &frame);
          EXPECT_EQ(Dpi_Scale(424, dpi), frame.right - frame.left) << "the control as large as its picture";
          EXPECT_EQ(Dpi_Scale(179, dpi), frame.bottom - frame.top);
          if (before) {
            EXPECT_EQ(0u, GetObjectType(before)) << "the copy shown before is freed";
          }
          before = shown;
        }
        About_ScaleBanner(about.hwnd(), kDefaultDpi);
        EXPECT_EQ(original, Shown(control)) << "at 96 DPI the dialog's own picture";
        EXPECT_EQ(0u, GetObjectType(before));
        About_ScaleBanner(about.hwnd(), 144);
        lastCopy = Shown(control);
      })
      .Press(IDOK);
  GUI_About(nullptr);
  EXPECT_TRUE(driver.AllAnswered());
  ASSERT_NE(nullptr, lastCopy);
  EXPECT_EQ(0u, GetObjectType(lastCopy)) << "the copy goes with the dialog";
}
