// Loads that read less than every value: which entries are listed does not depend on what is read,
// an item read with less is read again by a refresh that asks for more (the window's list never keeps
// one), and UninstallList_ReadMore completes an item in place.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/uninstall_list_win.h"
#include "tests/support/registry_sandbox_win.h"

namespace {

class UninstallListReadsTest : public ::testing::Test {
 protected:
  RegistrySandbox sandbox;

  void SetUp() override {
    sandbox.AddEntries({
        {"Full",
         {{"DisplayName", "Full App"},
          {"UninstallString", "\"C:\\Gone Dir\\u.exe\" /S"},
          {"Publisher", "Pub"},
          {"InstallLocation", "C:\\Full"},
          {"EstimatedSize", std::string("\x02\0\0\0", 4), REG_DWORD}}},
        {"NoCommand", {{"DisplayName", "No Command"}, {"Publisher", "Pub"}}},
        {"Blank", {{"DisplayName", "  "}, {"UninstallString", "x.exe"}}},
    });
  }
  void TearDown() override { UninstallList_Clear(); }

  UninstallItem* Full() {
    for (int i = 0; i < nNumApps; ++i)
      if (std::string("Full") == UninstallItems[i]->tcsKeyName) return UninstallItems[i];
    return nullptr;
  }
};

}  // namespace

TEST_F(UninstallListReadsTest, AWholeRefreshReadsAgainWhatANamesOnlyLoadLeftOut) {
  ASSERT_TRUE(UninstallList_RefreshItems(kReadNamesOnly));
  ASSERT_EQ(1, nNumApps);  // the same rules decide listing
  ASSERT_NE(nullptr, Full());
  EXPECT_EQ(nullptr, Full()->tcsPublisher);
  const int leanId = Full()->nItemId;

  // Asking for no more than was read keeps the item.
  ASSERT_TRUE(UninstallList_RefreshItems(kReadNamesOnly));
  ASSERT_NE(nullptr, Full());
  EXPECT_EQ(leanId, Full()->nItemId);

  ASSERT_TRUE(UninstallList_RefreshItems());
  ASSERT_EQ(1, nNumApps);
  UninstallItem* whole = Full();
  ASSERT_NE(nullptr, whole);
  EXPECT_NE(leanId, whole->nItemId);
  EXPECT_EQ(nullptr, UninstallList_GetItem(leanId));
  EXPECT_STREQ("Pub", whole->tcsPublisher);
  EXPECT_STREQ("C:\\Full", whole->tcsInstallLocation);
  EXPECT_EQ(2048, whole->nSize);
  EXPECT_NE(0, whole->bSuspicious);

  // A whole item satisfies any lesser refresh.
  const int wholeId = whole->nItemId;
  ASSERT_TRUE(UninstallList_RefreshItems(kReadSuspicious));
  ASSERT_NE(nullptr, Full());
  EXPECT_EQ(wholeId, Full()->nItemId);
}

TEST_F(UninstallListReadsTest, ReadMoreCompletesTheItemInPlace) {
  ASSERT_TRUE(UninstallList_RefreshItems(ReadOptionalText(1)));  // "Publisher"
  UninstallItem* item = Full();
  ASSERT_NE(nullptr, item);
  const int id = item->nItemId;
  EXPECT_STREQ("Pub", item->tcsPublisher);
  EXPECT_EQ(nullptr, item->tcsInstallLocation);

  EXPECT_EQ(item, UninstallList_ReadMore(id, kReadSize | ReadOptionalText(8)));
  EXPECT_STREQ("Pub", item->tcsPublisher);
  EXPECT_STREQ("C:\\Full", item->tcsInstallLocation);
  EXPECT_EQ(2048, item->nSize);
  EXPECT_EQ(0, item->bSuspicious);

  EXPECT_EQ(item, UninstallList_ReadMore(id));
  EXPECT_NE(0, item->bSuspicious);
  EXPECT_EQ(id, item->nItemId);
  EXPECT_EQ(nullptr, UninstallList_ReadMore(id + 1000));

  // Whole now: a whole refresh keeps it.
  ASSERT_TRUE(UninstallList_RefreshItems());
  ASSERT_NE(nullptr, Full());
  EXPECT_EQ(id, Full()->nItemId);
}
