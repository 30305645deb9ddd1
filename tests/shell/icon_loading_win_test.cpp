// The list's icons come from the icon worker, after the rows: the real window, with the worker held
// at a gate where a test needs icons to be on their way, and each row checked for the colour of the
// icon its own entry names (icon_sample.exe: 0 red, 1 green, 2 blue), as the picture that icon makes
// in an image list of the list's kind.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "catalogue/icon_at_size_win.h"
#include "catalogue/uninstall_list_win.h"
#include "resources/resource.h"
#include "shell/app_globals_win.h"
#include "shell/dpi_win.h"
#include "shell/icon_worker_win.h"
#include "shell/uninstall_list_rows_win.h"
#include "shell/uninstall_listview_win.h"
#include "tests/support/gui_fixture_win.h"
#include "tests/support/icon_pixels_win.h"

namespace {

enum Colour { kNone = -1, kRed = 0, kGreen = 1, kBlue = 2 };  // the sample's icon indices

std::vector<unsigned char> PixelsIn(HIMAGELIST list, int image) {
  HICON icon = ImageList_GetIcon(list, image, ILD_NORMAL);
  std::vector<unsigned char> bits = IconPixels(icon);
  if (icon) DestroyIcon(icon);
  return bits;
}

// The picture the sample's icon `index` makes in an image list like the list's large one.
std::vector<unsigned char> SamplePicture(Colour index) {
  int size = 0, height = 0;
  ImageList_GetIconSize(hLargeImgList, &size, &height);
  HIMAGELIST list = ImageList_Create(size, size, ILC_COLOR24 | ILC_MASK, 1, 1);
  HICON icon = IconAtSize_FromFile(gui::HelperPath("icon_sample.exe").c_str(), index, size);
  ImageList_AddIcon(list, icon);
  DestroyIcon(icon);
  std::vector<unsigned char> bits = PixelsIn(list, 0);
  ImageList_Destroy(list);
  return bits;
}

// Which of the sample's icons an image of the list's large image list shows.
Colour ColourOf(int image) {
  const std::vector<unsigned char> bits = PixelsIn(hLargeImgList, image);
  for (Colour c : {kRed, kGreen, kBlue})
    if (!bits.empty() && bits == SamplePicture(c)) return c;
  return kNone;
}

// The worker, held at a gate before each extraction until the test opens it; the jobs it took, in
// order, and the icons it made.
struct Gate {
  HANDLE open = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::mutex lock;
  std::vector<int> itemIds;
  std::vector<HICON> made;
};
Gate* gate = nullptr;  // never freed: a worker left behind may still wait on it

bool HeldExtract(const IconJob& job, IconResult* result) {
  {
    std::lock_guard<std::mutex> hold(gate->lock);
    gate->itemIds.push_back(job.itemId);
  }
  WaitForSingleObject(gate->open, INFINITE);
  const bool ok = IconWorker_Extract(job, result);
  if (ok) {
    std::lock_guard<std::mutex> hold(gate->lock);
    gate->made.push_back(result->large);
    gate->made.push_back(result->small);
  }
  return ok;
}

int JobsTaken() {
  std::lock_guard<std::mutex> hold(gate->lock);
  return static_cast<int>(gate->itemIds.size());
}

const gui::ListRow* RowNamed(const std::vector<gui::ListRow>& rows, const std::string& name) {
  for (const gui::ListRow& row : rows)
    if (row.text == name) return &row;
  return nullptr;
}

// The shell started with the worker held.
class IconLoadingTest : public GuiFixture {
 protected:
  void Prepare() override {
    gate = new Gate;
    IconWorker_ExtractFn = HeldExtract;
    GuiFixture::Prepare();
  }
  void TearDown() override {
    SetEvent(gate->open);
    GuiFixture::TearDown();
    IconWorker_ExtractFn = IconWorker_Extract;
  }
  void Release() { SetEvent(gate->open); }
  bool Settled() {
    return gui::WaitUntil([] { return !UninstallList_IconsLoading(); });
  }
};

// The colour each row of the small catalogue should end with.
const std::map<std::string, Colour> kCatalogueColours = {
    {"Alpha Tools", kRed}, {"beta Player", kBlue}, {"delta", kGreen}, {"Gamma Suite", kNone}};

void ExpectEachRowItsOwnIcon(const std::map<std::string, Colour>& expected) {
  const std::vector<gui::ListRow> rows = gui::ListRows();
  ASSERT_EQ(expected.size(), rows.size());
  for (const auto& [name, colour] : expected) {
    const gui::ListRow* row = RowNamed(rows, name);
    ASSERT_NE(nullptr, row) << name;
    if (colour == kNone)
      EXPECT_EQ(kImageGenericProgram, row->image) << name;
    else
      EXPECT_EQ(colour, ColourOf(row->image)) << name;
  }
}

}  // namespace

TEST_F(IconLoadingTest, RowsShowAtOnceAndEachGetsItsOwnIconLater) {
  ASSERT_NE(SamplePicture(kRed), SamplePicture(kGreen));
  ASSERT_NE(SamplePicture(kGreen), SamplePicture(kBlue));
  // The window is up, its rows listed, while the worker still holds the first icon.
  ASSERT_TRUE(gui::WaitUntil([] { return JobsTaken() > 0; }));
  EXPECT_EQ(gui::kSmallCatalogueNames, gui::RowTexts());
  for (const gui::ListRow& row : gui::ListRows())
    EXPECT_EQ(kImageGenericProgram, row.image) << row.text << ": the standard icon until its own comes";
  EXPECT_TRUE(UninstallList_IconsLoading());

  // Selecting, scrolling, the keyboard and a menu do not wait for the held worker.
  gui::SelectRow(2);
  EXPECT_EQ(gui::ListRows()[2].itemId, UninstallList_GetWindowSel());
  gui::PressKey(VK_DOWN);
  SendMessageA(hWndUninstallList, LVM_SCROLL, 0, 40);
  {
    gui::WindowSpy spy;
    NMITEMACTIVATE click = {};
    click.hdr = {hWndUninstallList, IDC_UNINSTALL_LIST, static_cast<UINT>(NM_RCLICK)};
    SendMessageA(hWndMain, WM_NOTIFY, IDC_UNINSTALL_LIST, reinterpret_cast<LPARAM>(&click));
    EXPECT_FALSE(spy.popups.empty()) << "the menu opened while the icons wait";
  }
  EXPECT_TRUE(UninstallList_IconsLoading());

  Release();
  ASSERT_TRUE(Settled());
  ExpectEachRowItsOwnIcon(kCatalogueColours);
  for (const gui::ListRow& row : gui::ListRows()) {
    const UninstallItem* item = UninstallList_GetItem(row.itemId);
    if (row.text == "Gamma Suite")
      EXPECT_EQ(nullptr, item->tcsIconPath);
    else
      EXPECT_STREQ(gui::HelperPath("icon_sample.exe").c_str(), item->tcsIconPath) << row.text;
  }
}

// Rows in view are extracted nearest the focused row first.
TEST_F(IconLoadingTest, RowsInViewGoNearestTheFocusedRowFirst) {
  Release();
  ASSERT_TRUE(Settled());
  const std::string exe = gui::HelperPath("icon_sample.exe");
  for (int i = 0; i < 12; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "Near%02d", i);
    EntrySpec entry = gui::Entry(name, name);
    // One location each (",1", ",01", ",001", ...: the same icon), so that every row is a job.
    entry.values.push_back({"DisplayIcon", exe + "," + std::string(static_cast<size_t>(i), '0') + "1"});
    sandbox.AddEntry(entry);
  }
  UninstallList_SetStyle(LVS_REPORT);
  {
    std::lock_guard<std::mutex> hold(gate->lock);
    gate->itemIds.clear();
  }
  gui::SendCommand(CMD_REFRESH_LIST);
  // The focus on the seventh of the new rows; the rows drawn ask for their icons (the plan is made once
  // the messages of the moment are handled).
  const std::vector<gui::ListRow> rows = gui::ListRows();
  int focus = -1;
  for (int i = 0; i < static_cast<int>(rows.size()); ++i)
    if (rows[i].text == "Near06") focus = i;
  ASSERT_GE(focus, 0);
  gui::SelectRow(focus);
  InvalidateRect(hWndUninstallList, nullptr, TRUE);
  UpdateWindow(hWndUninstallList);
  ASSERT_TRUE(Settled());

  std::vector<int> taken;
  {
    std::lock_guard<std::mutex> hold(gate->lock);
    taken = gate->itemIds;
  }
  // The first job may have gone before the focus moved; every later one goes outward from the focus.
  std::vector<int> distances;
  for (int id : taken) {
    for (int i = 0; i < static_cast<int>(rows.size()); ++i)
      if (rows[i].itemId == id) distances.push_back(std::abs(i - focus));
  }
  ASSERT_EQ(12u, distances.size());
  EXPECT_EQ(0, distances[0]);
  for (size_t i = 1; i < distances.size(); ++i) EXPECT_LE(distances[i - 1], distances[i]) << "job " << i;
  for (const gui::ListRow& row : gui::ListRows())
    if (row.text.rfind("Near", 0) == 0) {
      EXPECT_EQ(kGreen, ColourOf(row.image)) << row.text;
    }
}

// A refresh while icons are on their way: a removed entry's icon lands nowhere, an entry whose icon
// changed gets the new one, and rows that moved get their own.
TEST_F(IconLoadingTest, ARefreshDuringLoadingPutsNoIconOnAnotherRow) {
  ASSERT_TRUE(gui::WaitUntil([] { return JobsTaken() > 0; }));
  const std::string exe = gui::HelperPath("icon_sample.exe");
  sandbox.DeleteEntry("AlphaKey");
  sandbox.SetValue("DeltaKey", {"DisplayIcon", exe + ",2"});
  EntrySpec first = gui::Entry("AaaKey", "Aaa First");  // sorts before them all: every row moves
  first.values.push_back({"DisplayIcon", exe + ",0"});
  sandbox.AddEntry(first);
  gui::SendCommand(CMD_REFRESH_LIST);
  gui::ListRows();  // the rows ask again
  Release();
  ASSERT_TRUE(Settled());
  ExpectEachRowItsOwnIcon(
      {{"Aaa First", kRed}, {"beta Player", kBlue}, {"delta", kBlue}, {"Gamma Suite", kNone}});
}

// A refresh that only removes rows: the icon in hand for a removed entry is dropped, and the rest come.
TEST_F(IconLoadingTest, AnIconForAnEntryRemovedMeanwhileIsDropped) {
  ASSERT_TRUE(gui::WaitUntil([] { return JobsTaken() > 0; }));
  const int first = gui::ListRows()[0].itemId;  // the focused row goes first
  {
    std::lock_guard<std::mutex> hold(gate->lock);
    ASSERT_EQ(first, gate->itemIds[0]);
  }
  sandbox.DeleteEntry("AlphaKey");
  gui::SendCommand(CMD_REFRESH_LIST);
  ASSERT_EQ(nullptr, UninstallList_GetItem(first));
  Release();
  ASSERT_TRUE(Settled());
  ExpectEachRowItsOwnIcon({{"beta Player", kBlue}, {"delta", kGreen}, {"Gamma Suite", kNone}});
}

// The window's scale changes while icons are on their way: those at the old size are dropped and every
// row gets its icon at the new one.
TEST_F(IconLoadingTest, IconsOfTheOldSizeAreDroppedWhenTheScaleChanges) {
  ASSERT_TRUE(gui::WaitUntil([] { return JobsTaken() > 0; }));
  RECT window = {};
  GetWindowRect(hWndMain, &window);
  SendMessageA(hWndMain, kWmDpiChanged, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&window));
  gui::ListRows();
  Release();
  ASSERT_TRUE(Settled());
  int size = 0, height = 0;
  ImageList_GetIconSize(hLargeImgList, &size, &height);
  ASSERT_EQ(48, size);
  ExpectEachRowItsOwnIcon(kCatalogueColours);
  {
    std::lock_guard<std::mutex> hold(gate->lock);
    EXPECT_GT(gate->itemIds.size(), 3u) << "the held icon was extracted again at the new size";
  }
}

// Leaving while the worker is stuck in an extraction: the window goes at once (the worker is told to
// stop and left behind after a short wait), and what it still extracts it destroys.
TEST_F(IconLoadingTest, LeavingWhileIconsLoadEndsCleanly) {
  ASSERT_TRUE(gui::WaitUntil([] { return JobsTaken() > 0; }));
  const DWORD start = GetTickCount();
  shell.Stop();
  EXPECT_LT(GetTickCount() - start, IconWorker::kStopWaitMs + 1000) << "no hang";
  EXPECT_FALSE(UninstallList_IconsLoading());
  Release();
  // The worker left behind finishes its extraction, finds it was told to stop, and frees the icons.
  ASSERT_TRUE(gui::WaitUntil([] {
    std::lock_guard<std::mutex> hold(gate->lock);
    return !gate->made.empty();
  }));
  EXPECT_TRUE(gui::WaitUntil([] {
    std::lock_guard<std::mutex> hold(gate->lock);
    for (HICON icon : gate->made) {
      ICONINFO info = {};
      if (GetIconInfo(icon, &info)) {
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        return false;
      }
    }
    return true;
  })) << "icons extracted after the stop are destroyed";
}

// Leaving with icons queued and the worker free: it stops after the icon in hand, and the window
// goes without waiting for the rest.
class IconLoadingManyTest : public IconLoadingTest {
 protected:
  static constexpr int kEntries = 30;
  void Prepare() override {
    IconLoadingTest::Prepare();
    const std::string exe = gui::HelperPath("icon_sample.exe");
    for (int i = 0; i < kEntries; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "Many%02d", i);
      EntrySpec entry = gui::Entry(name, name);
      entry.values.push_back({"DisplayIcon", exe + "," + std::string(static_cast<size_t>(i), '0') + "2"});
      sandbox.AddEntry(entry);
    }
  }
};

TEST_F(IconLoadingManyTest, LeavingWithIconsQueuedStopsTheWorker) {
  ASSERT_TRUE(gui::WaitUntil([] { return JobsTaken() > 0; }));
  ASSERT_TRUE(UninstallList_IconsLoading());
  Release();
  const DWORD start = GetTickCount();
  shell.Stop();
  EXPECT_LT(GetTickCount() - start, static_cast<DWORD>(IconWorker::kStopWaitMs)) << "joined, not abandoned";
  // Left to finish, the rows in view would make over thirty jobs.
  EXPECT_LT(JobsTaken(), 10) << "the queued icons were not extracted first";
}
