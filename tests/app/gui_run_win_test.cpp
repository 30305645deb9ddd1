// The whole run, in-process: splash, start-up, the message loop with its accelerators, shutdown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/uninstall_list_win.h"
#include "resources/resource.h"
#include "app/main_window_win.h"
#include "app/splash_win.h"
#include "tests/support/gui_fixture_win.h"
#include "tests/support/registry_sandbox_win.h"

namespace {

// What the timer saw while the loop ran, and what it did to end it.
struct RunObservations {
  // Incremented on every WM_TIMER. Tick 1 inspects the started window, and tick 2 ends the run.
  int ticks = 0;
  bool splashGoneWhenShown = false;
  bool mainShown = false;
  bool acceptsFiles = false;
  std::vector<std::string> rowsAfterF5;
  std::string commandLine;
};
// These are globals because a TIMERPROC receives no context pointer. The timer reaches the test's
// state only through them.
RunObservations seen;
RegistrySandbox* sandboxForTimer;

void RecordCommandLine(const char* commandLine) { seen.commandLine = commandLine; }

// Runs inside GUI_Run's message loop. On the first tick it records what start-up left, adds a
// registry entry and posts F5 to the list. The refresh is therefore reached through the loop's
// accelerator table, not by a direct call. On the next tick it reads the rows, stops itself and
// posts WM_CLOSE, which lets GUI_Run return.
void CALLBACK DriveTheRun(HWND, UINT, UINT_PTR timer, DWORD) {
  ++seen.ticks;
  if (seen.ticks == 1) {
    seen.splashGoneWhenShown = hWndSplash == nullptr;
    seen.mainShown = IsWindowVisible(hWndMain) != FALSE;
    seen.acceptsFiles = (GetWindowLongA(hWndMain, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) != 0;
    // F5 through the loop's accelerator table.
    sandboxForTimer->AddEntry(gui::Entry("Late", "Late Arrival"));
    PostMessageA(hWndUninstallList, WM_KEYDOWN, VK_F5, 1);
    return;
  }
  seen.rowsAfterF5 = gui::RowTexts();
  // The timer is killed before the close is posted, so no further tick runs during shutdown.
  KillTimer(nullptr, timer);
  PostMessageA(hWndMain, WM_CLOSE, 0, 0);
}

std::vector<DWORD> sleeps;
// The splash was shown at 1000; every later reading is 100 ms on, inside the minimum display time.
DWORD clockReadings;
// The first reading is 1000 and every later one is 1100. Any wait the splash wanted for its
// minimum time would then show up in sleeps.
DWORD SlowStartNow() { return clockReadings++ ? 1100 : 1000; }
void RecordSleep(DWORD ms) { sleeps.push_back(ms); }

// Returning FALSE from WM_NCCREATE makes window creation fail for this class.
LRESULT CALLBACK RefuseCreation(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) return FALSE;
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

TEST(GuiRun, RunsTheLoopUntilTheWindowClosesThenSavesAndEmptiesTheList) {
  RegistrySandbox sandbox;
  sandboxForTimer = &sandbox;
  sandbox.AddEntries(gui::SmallCatalogue());
  global_hInstance = GetModuleHandleA(nullptr);
  // The start-up hook is saved and restored at 545, so later tests see the real one.
  const auto feature = pfnStartupCommandLine;
  pfnStartupCommandLine = RecordCommandLine;
  // A thread timer with no window. Its WM_TIMER is dispatched by GUI_Run's own loop, which then
  // calls DriveTheRun.
  SetTimer(nullptr, 0, 20, DriveTheRun);
  GUI_Run(SW_SHOWNORMAL, "\"C:\\Links\\App.lnk\"");
  pfnStartupCommandLine = feature;

  EXPECT_EQ("\"C:\\Links\\App.lnk\"", seen.commandLine) << "handed on unparsed";
  EXPECT_TRUE(seen.splashGoneWhenShown);
  EXPECT_TRUE(seen.mainShown);
  EXPECT_TRUE(seen.acceptsFiles);
  // "Late Arrival" appears only after F5. The names are ordered without regard to case.
  EXPECT_EQ((std::vector<std::string>{"Alpha Tools", "beta Player", "delta", "Gamma Suite", "Late Arrival"}),
            seen.rowsAfterF5);
  EXPECT_FALSE(IsWindow(hWndMain));
  EXPECT_EQ(0, nNumApps) << "the list is emptied after the loop";
  EXPECT_EQ(LVS_ICON, ReadSettingInt("ViewStyle", -1));
  EXPECT_NE(-1, ReadSettingInt("WindowWidth", -1));
}

TEST(GuiRun, FailedStartUpEndsSilentlyWithoutSavingSettings) {
  RegistrySandbox sandbox;
  sandbox.AddEntries(gui::SmallCatalogue());
  global_hInstance = GetModuleHandleA(nullptr);
  // A "Frame" class that refuses every window: creating the main window fails.
  WNDCLASSA frame = {};
  frame.lpfnWndProc = RefuseCreation;
  frame.hInstance = global_hInstance;
  frame.lpszClassName = "Frame";
  ASSERT_TRUE(RegisterClassA(&frame));
  const SplashClock clock = {SlowStartNow, RecordSleep};
  SplashScreen_SetClock(&clock);
  GUI_Run(SW_SHOWNORMAL, "");
  SplashScreen_SetClock(nullptr);
  // The fake clock says the minimum display time has not passed, yet nothing slept: a failed
  // start-up removes the splash at once.
  EXPECT_TRUE(sleeps.empty()) << "the splash goes at once";
  EXPECT_EQ(nullptr, hWndMain);
  EXPECT_EQ(nullptr, hWndSplash);
  EXPECT_EQ(-1, ReadSettingInt("ViewStyle", -1)) << "no settings saved";
}
