// The icon each row of the list gets, through the path the list itself runs: the icon location
// search with its per-refresh cache, the Add/Remove Programs cache as the fallback source.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/uninstall_list_win.h"
#include "resources/resource.h"
#include "app/main_window_win.h"
#include "shell/uninstall_listview_win.h"
#include "tests/support/gui_fixture_win.h"
#include "tests/support/icon_pixels_win.h"

namespace {

// The picture of one image of the large image list; images of the same icon compare equal.
std::vector<unsigned char> ImagePixels(int image) {
  HICON icon = ImageList_GetIcon(hLargeImgList, image, ILD_NORMAL);
  std::vector<unsigned char> bits = IconPixels(icon);
  if (icon) DestroyIcon(icon);
  return bits;
}

const gui::ListRow* RowNamed(const std::vector<gui::ListRow>& rows, const std::string& name) {
  for (const gui::ListRow& row : rows)
    if (row.text == name) return &row;
  return nullptr;
}

}  // namespace

using UninstallListRowsTest = GuiFixture;

TEST_F(UninstallListRowsTest, RowIconsComeFromDisplayIconOrTheCacheRecord) {
  const std::string exe = gui::HelperPath("icon_sample.exe");  // icons 0 red, 1 green, 2 blue
  constexpr int kGeneric = -1;
  struct Case {
    const char* key;
    std::string displayIcon;  // empty: none
    std::string cachePath;    // empty: no record
    int icon;                 // the sample's icon the row shows, or kGeneric
  } cases[] = {
      {"Indexed", exe + ",2", "", 2},
      {"Plain", exe, "", 0},
      {"Quoted", "\"" + exe + "\"", exe + ",1", 1},  // quotes name no file: the cache is next
      {"Negative", exe + ",-1", exe + ",2", 2},      // "-1" is part of the path: no such file
      {"OutOfRange", exe + ",9", exe + ",1", 1},
      {"CacheOnly", "", exe + ",2", 2},
      {"CountIndex", exe + ",4294967295", "", kGeneric},  // not the icon count as an icon
      {"WrapsToZero", exe + ",4294967296", "", kGeneric},
      {"HugeThenCache", exe + ",4294967296", exe + ",1", 1},
      {"Nothing", "", "", kGeneric},
  };
  for (const Case& c : cases) {
    EntrySpec entry = gui::Entry(c.key, c.key);
    if (!c.displayIcon.empty()) entry.values.push_back({"DisplayIcon", c.displayIcon});
    if (!c.cachePath.empty()) {
      entry.hasArpRecord = true;
      entry.arp = {100, c.cachePath};
    }
    sandbox.AddEntry(entry);
  }
  // Rows whose icons are known, to compare images with.
  for (int i = 0; i < 3; ++i) {
    EntrySpec reference = gui::Entry("Ref" + std::to_string(i), "Ref" + std::to_string(i));
    reference.values.push_back({"DisplayIcon", exe + "," + std::to_string(i)});
    sandbox.AddEntry(reference);
  }
  gui::SendCommand(CMD_REFRESH_LIST);

  const std::vector<gui::ListRow> rows = gui::ListRowsWithIcons();
  std::vector<std::vector<unsigned char>> samples;
  for (int i = 0; i < 3; ++i) {
    const gui::ListRow* reference = RowNamed(rows, "Ref" + std::to_string(i));
    ASSERT_NE(nullptr, reference);
    samples.push_back(ImagePixels(reference->image));
    ASSERT_FALSE(samples.back().empty());
  }
  ASSERT_NE(samples[0], samples[1]);
  for (const Case& c : cases) {
    const gui::ListRow* row = RowNamed(rows, c.key);
    ASSERT_NE(nullptr, row) << c.key;
    const UninstallItem* item = UninstallList_GetItem(row->itemId);
    if (c.icon == kGeneric) {
      EXPECT_EQ(kImageGenericProgram, row->image) << c.key;
      EXPECT_EQ(nullptr, item->tcsIconPath) << c.key;
      continue;
    }
    EXPECT_EQ(samples[c.icon], ImagePixels(row->image)) << c.key;
    ASSERT_NE(nullptr, item->tcsIconPath) << c.key;
    EXPECT_EQ(exe, item->tcsIconPath) << c.key;
  }
}
