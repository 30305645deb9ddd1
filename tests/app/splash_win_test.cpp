/*
 * Tests the splash window through its module's globals and functions. Showing creates a centred
 * popup, scaled to the DPI and painted before any message loop. Hiding waits out a minimum display
 * time through an injected clock. A failed start-up hides at once, and a window class already
 * taken means no splash at all. SetUp installs a clock that only records sleeps, and TearDown
 * hides with 1 so that no window is left for the next test.
 */
#include "app/splash_win.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/main_window_win.h"
#include "shell/dpi_win.h"

namespace {

// A clock that reads what the test sets and records the sleeps asked of it.
DWORD fakeNow;
// Each test and each case clears this before comparing it with the sleeps it expects, so it holds
// only that run's waits.
std::vector<DWORD> sleeps;
DWORD FakeNow() { return fakeNow; }
void FakeSleep(DWORD ms) { sleeps.push_back(ms); }

class SplashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The same module handle that ClassRegistered and the class-taking test use when they look up
    // or register "SplashScreen".
    global_hInstance = GetModuleHandleA(nullptr);
    sleeps.clear();
    // Show reads the clock once: the first test expects dwSplashShowTime to be exactly this 5000.
    fakeNow = 5000;
    const SplashClock fake = {FakeNow, FakeSleep};
    SplashScreen_SetClock(&fake);
  }
  void TearDown() override {
    // Hiding with 1 skips the wait, as FailedStartUpHidesItWithoutWaiting shows, so teardown adds
    // no sleep of its own.
    SplashScreen_Hide(1);
    SplashScreen_SetClock(nullptr);
  }
};

int paintsSeen;
// A WH_CALLWNDPROC hook sees each message sent to a window procedure on the hooked thread; it
// counts WM_PAINT and passes every call on down the chain.
LRESULT CALLBACK CountPaints(int code, WPARAM wParam, LPARAM lParam) {
  const CWPSTRUCT* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && call->message == WM_PAINT) ++paintsSeen;
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

bool ClassRegistered() {
  WNDCLASSA info;
  return GetClassInfoA(GetModuleHandleA(nullptr), "SplashScreen", &info) != 0;
}

}  // namespace

TEST_F(SplashTest, ShowsThePictureCentredAndPaintedAtOnce) {
  paintsSeen = 0;
  // The hook lives only around Show, so every paint it counts was caused by Show itself.
  HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, CountPaints, nullptr, GetCurrentThreadId());
  const int shown = SplashScreen_Show();
  UnhookWindowsHookEx(hook);
  ASSERT_TRUE(shown);
  EXPECT_GE(paintsSeen, 1) << "painted before any message loop runs";
  ASSERT_TRUE(IsWindow(hWndSplash));
  EXPECT_TRUE(IsWindowVisible(hWndSplash));
  EXPECT_EQ(5000u, dwSplashShowTime);
  RECT r;
  GetWindowRect(hWndSplash, &r);
  HDC screen = GetDC(nullptr);
  const int width = GetDeviceCaps(screen, HORZRES), height = GetDeviceCaps(screen, VERTRES);
  ReleaseDC(nullptr, screen);
  // At the system's DPI (96 on the test machine: 424 x 222).
  const RECT expected = SplashScreen_Rect(width, height, Dpi_System());
  EXPECT_TRUE(EqualRect(&expected, &r));
  EXPECT_EQ(Dpi_Scale(424, Dpi_System()), r.right - r.left);
  EXPECT_EQ(Dpi_Scale(222, Dpi_System()), r.bottom - r.top);
  const LONG style = GetWindowLongA(hWndSplash, GWL_STYLE);
  EXPECT_TRUE(style & WS_POPUP);
  EXPECT_TRUE(style & WS_BORDER);
  // WS_CAPTION is WS_BORDER together with WS_DLGFRAME, so a border alone passes but a title bar
  // does not.
  EXPECT_NE(WS_CAPTION, style & WS_CAPTION) << "no title bar";
  EXPECT_NE(nullptr, bmpSplashImage);
  BITMAP picture = {};
  GetObjectA(bmpSplashImage, sizeof picture, &picture);
  EXPECT_EQ(r.right - r.left, picture.bmWidth) << "the picture at the window's size";
  EXPECT_EQ(r.bottom - r.top, picture.bmHeight);
}

TEST_F(SplashTest, StaysUpForAtLeastAQuarterSecond) {
  const struct {
    DWORD startUp;
    std::vector<DWORD> expectedSleeps;
  } cases[] = {{100, {150}}, {400, {}}, {0, {}}, {249, {1}}, {250, {}}};
  for (const auto& c : cases) {
    sleeps.clear();
    fakeNow = 5000;
    ASSERT_TRUE(SplashScreen_Show());
    // The clock moves on between Show and Hide, standing in for the program's start-up time.
    fakeNow += c.startUp;
    SplashScreen_Hide(0);
    EXPECT_EQ(c.expectedSleeps, sleeps) << c.startUp;
    EXPECT_EQ(nullptr, hWndSplash);
    EXPECT_FALSE(ClassRegistered()) << "the class goes with the window";
  }
}

TEST_F(SplashTest, FailedStartUpHidesItWithoutWaiting) {
  ASSERT_TRUE(SplashScreen_Show());
  HWND splash = hWndSplash;
  fakeNow += 100;
  SplashScreen_Hide(1);
  EXPECT_TRUE(sleeps.empty());
  EXPECT_FALSE(IsWindow(splash));
  EXPECT_EQ(nullptr, bmpSplashImage) << "the picture is freed with the window";
}

// Registering "SplashScreen" first makes Show fail. The test unregisters the class at the end so
// that later tests can create the splash again.
TEST_F(SplashTest, WithoutItsClassThereIsNoSplashAndHidingDoesNothing) {
  WNDCLASSA taken = {};
  taken.lpfnWndProc = DefWindowProcA;
  taken.hInstance = GetModuleHandleA(nullptr);
  taken.lpszClassName = "SplashScreen";
  ASSERT_TRUE(RegisterClassA(&taken));
  EXPECT_FALSE(SplashScreen_Show());
  EXPECT_EQ(nullptr, hWndSplash);
  SplashScreen_Hide(0);
  EXPECT_TRUE(sleeps.empty());
  EXPECT_TRUE(ClassRegistered()) << "someone else's class is left alone";
  UnregisterClassA("SplashScreen", GetModuleHandleA(nullptr));
}

TEST(SplashLayout, GrowsWithTheDpiAndStaysCentred) {
  const struct {
    int dpi, width, height;
  } cases[] = {{96, 424, 222}, {120, 530, 278}, {144, 636, 333}, {192, 848, 444}, {72, 424, 222}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dpi);
    // Sizes scale from 424 x 222 by dpi/96, rounding half up: at 120, 222 * 1.25 = 277.5 gives
    // 278. At 72 the size stays 424 x 222, so it never drops below the 96-DPI size.
    const RECT r = SplashScreen_Rect(1920, 1080, c.dpi);
    EXPECT_EQ(c.width, r.right - r.left);
    EXPECT_EQ(c.height, r.bottom - r.top);
    EXPECT_EQ((1920 - c.width) / 2, r.left);
    EXPECT_EQ((1080 - c.height) / 2, r.top);
  }
  // A screen smaller than the picture: centred all the same, running off both edges.
  const RECT r = SplashScreen_Rect(800, 400, 192);
  // At 192 DPI the window is 848 x 444: (800 - 848) / 2 = -24 and (400 - 444) / 2 = -22.
  EXPECT_EQ(-24, r.left);
  EXPECT_EQ(-22, r.top);
}
