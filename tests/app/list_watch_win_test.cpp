// The watch of the uninstall keys in the running shell: entries added or removed elsewhere show by
// themselves, also in a key that did not exist when the watch started, but not while something holds
// the window (a modal dialog disables it; a command takes a hold).
#include "app/list_watch_win.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/commands_win.h"
#include "app/main_window_win.h"
#include "resources/resource.h"
#include "tests/support/gui_fixture_win.h"

namespace {

bool Listed(const std::string& name) {
  const std::vector<std::string> rows = gui::RowTexts();
  return std::find(rows.begin(), rows.end(), name) != rows.end();
}

// Longer than the watcher's second between refreshes and several of its ticks.
constexpr DWORD kQuietMs = 1600;

class ListWatchTest : public GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    ListWatch_Start(hWndMain);
  }
  void TearDown() override {
    ListWatch_Stop();
    GuiFixture::TearDown();
  }
};

}  // namespace

TEST_F(ListWatchTest, EntriesAddedAndRemovedElsewhereShowByThemselves) {
  sandbox.AddEntry(gui::Entry("Fresh", "Fresh Program"));
  EXPECT_TRUE(gui::WaitUntil([] { return Listed("Fresh Program"); }));

  // The selected program goes: the commands that need a selection gray, as after a click elsewhere.
  gui::SelectRow(0);
  const std::string selected = gui::RowTexts()[0];
  ASSERT_EQ("Alpha Tools", selected);
  sandbox.DeleteEntry("AlphaKey");
  EXPECT_TRUE(gui::WaitUntil([&] { return !Listed(selected); }));
  EXPECT_EQ(-1, nCurrentSelection);
  EXPECT_TRUE(gui::MenuItemGrayed(CMD_UNINSTALL_APPLICATION));
}

TEST_F(ListWatchTest, TheUsersKeyIsWatchedOnceItComesIntoBeing) {
  ASSERT_FALSE(RegistrySandbox::KeyExists(HKEY_CURRENT_USER,
                                          "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"));
  EntrySpec mine = gui::Entry("Mine", "Per-user Program");
  mine.perUser = true;
  sandbox.AddEntry(mine);
  EXPECT_TRUE(gui::WaitUntil([] { return Listed("Per-user Program"); }));
}

TEST_F(ListWatchTest, ChangesWaitWhileTheWindowIsHeldAndShowWhenItIsLetGo) {
  // What a modal dialog does to its owner.
  EnableWindow(hWndMain, FALSE);
  sandbox.AddEntry(gui::Entry("Fresh", "Fresh Program"));
  gui::WaitUntil([] { return false; }, kQuietMs);
  EXPECT_FALSE(Listed("Fresh Program")) << "not while a dialog is open";
  EnableWindow(hWndMain, TRUE);
  EXPECT_TRUE(gui::WaitUntil([] { return Listed("Fresh Program"); }, 3000));

  // What a running command does.
  ListWatch_Hold();
  sandbox.AddEntry(gui::Entry("Later", "Later Program"));
  gui::WaitUntil([] { return false; }, kQuietMs);
  EXPECT_FALSE(Listed("Later Program")) << "not while a command runs";
  ListWatch_Release();
  EXPECT_TRUE(gui::WaitUntil([] { return Listed("Later Program"); }, 3000));
}
