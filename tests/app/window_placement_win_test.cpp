// Where the main window opens: the rectangle saved on close is put back on the next start, wherever
// the taskbar takes its room. The work area is moved the way a taskbar at the top or the left moves
// it, and put back afterwards.
#include <windows.h>

#include <gtest/gtest.h>

#include "catalogue/registry_win.h"
#include "app/main_window_win.h"
#include "tests/support/gui_fixture_win.h"

namespace {

class WindowPlacementTest : public ::testing::Test {
 protected:
  RegistrySandbox sandbox;
  RECT originalWorkArea = {};

  void SetUp() override {
    sandbox.AddEntries(gui::SmallCatalogue());
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &originalWorkArea, 0));
  }
  void TearDown() override { SystemParametersInfoA(SPI_SETWORKAREA, 0, &originalWorkArea, 0); }

  static RECT Stored() {
    return {ReadSettingInt("WindowX", 0), ReadSettingInt("WindowY", 0),
            ReadSettingInt("WindowX", 0) + ReadSettingInt("WindowWidth", 0),
            ReadSettingInt("WindowY", 0) + ReadSettingInt("WindowHeight", 0)};
  }
};

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Describe(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " - " + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

}  // namespace

TEST_F(WindowPlacementTest, WindowOpensWhereItWasClosedWhereverTheTaskbarIs) {
  const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  struct Case {
    const char* taskbar;
    RECT workArea;
  } cases[] = {
      {"top", {screen.left, screen.top + 40, screen.right, screen.bottom}},
      {"left", {screen.left + 60, screen.top, screen.right, screen.bottom}},
      {"bottom", {screen.left, screen.top, screen.right, screen.bottom - 30}},
  };
  for (const Case& c : cases) {
    if (!SystemParametersInfoA(SPI_SETWORKAREA, 0, const_cast<RECT*>(&c.workArea), 0)) {
      ADD_FAILURE() << "the work area could not be moved for a taskbar at the " << c.taskbar;
      continue;
    }
    const RECT saved = {120, 80, 120 + 500, 80 + 360};
    WriteSettingInt("WindowX", saved.left);
    WriteSettingInt("WindowY", saved.top);
    WriteSettingInt("WindowWidth", saved.right - saved.left);
    WriteSettingInt("WindowHeight", saved.bottom - saved.top);
    for (int start = 0; start < 3; ++start) {
      GuiShell shell;
      ASSERT_TRUE(shell.Start());
      RECT onScreen = {};
      GetWindowRect(hWndMain, &onScreen);
      // Placements are in work-area coordinates: the window sits that far from the screen's corner.
      MONITORINFO monitor = {sizeof monitor};
      GetMonitorInfoA(MonitorFromWindow(hWndMain, MONITOR_DEFAULTTOPRIMARY), &monitor);
      RECT expected = saved;
      OffsetRect(&expected, monitor.rcWork.left - monitor.rcMonitor.left,
                 monitor.rcWork.top - monitor.rcMonitor.top);
      EXPECT_TRUE(SameRect(expected, onScreen))
          << c.taskbar << " start " << start << ": " << Describe(onScreen) << " for " << Describe(expected);
      shell.Stop();  // saves the placement
      EXPECT_TRUE(SameRect(saved, Stored())) << c.taskbar << " start " << start << ": " << Describe(Stored());
    }
  }
}
