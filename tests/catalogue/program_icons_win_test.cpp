/*
 * Checks which icon an uninstall entry yields. Each case writes an entry into a RegistrySandbox,
 * looks it up through Uninstall_GetIcon and compares the returned icon's pixels with the icon
 * extracted straight from icon_sample.exe at the expected index. Lookup is the one path every test
 * takes. It also checks that the path out-parameter is written only when an icon comes back, and
 * it releases whatever was returned. The cases cover the DisplayIcon value, the entry's cache
 * record, and what happens when either one is absent or unusable.
 */
#include "catalogue/program_icons_win.h"

#include <shellapi.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "catalogue/text_win.h"
#include "tests/support/icon_pixels_win.h"
#include "tests/support/registry_sandbox_win.h"

namespace {

// icon_sample.exe carries three icons: 0 red, 1 green, 2 blue.
std::string SampleExe() {
  // The sample sits beside the running test executable: everything after the last backslash of its
  // path is replaced by the sample's name.
  std::string self = SelfExePath();
  return self.substr(0, self.find_last_of('\\') + 1) + "icon_sample.exe";
}

// Reference pixels are taken from the shell directly, not through the code under test, so a match
// shows that the same icon was picked.
std::vector<unsigned char> SampleIconPixels(UINT index) {
  HICON icon = ExtractIconA(GetModuleHandleA(nullptr), SampleExe().c_str(), index);
  std::vector<unsigned char> bits = IconPixels(icon);
  DestroyIcon(icon);
  return bits;
}

class ProgramIconsTest : public ::testing::Test {
 protected:
  RegistrySandbox sandbox;

  struct Result {
    bool found;
    std::string path;
    std::vector<unsigned char> pixels;
  };

  Result Lookup(const std::string& key) {
    char* path = reinterpret_cast<char*>(1);  // must stay untouched without an icon
    HICON icon = Uninstall_GetIcon(key.c_str(), &path);
    // The found flag follows the handle alone. Path and pixels are filled only for a found icon,
    // and the path buffer and the icon are freed here so that no case leaks them.
    Result r{icon != nullptr, "", {}};
    if (icon) {
      r.path = path;
      r.pixels = IconPixels(icon);
      std::free(path);
      DestroyIcon(icon);
    } else {
      EXPECT_EQ(reinterpret_cast<char*>(1), path);
    }
    return r;
  }
};

}  // namespace

TEST_F(ProgramIconsTest, DisplayIconAndCacheRecordInTurn) {
  const std::string exe = SampleExe();
  ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(exe.c_str()));
  // When DisplayIcon is unusable, the cache record supplies the expected path and index. Quoted
  // expects index 1 and WrapsToZero expects 2, and both of those come from their records.
  struct Case {
    const char* key;
    std::string displayIcon;  // empty: none
    std::string cachePath;    // empty: no record
    bool found;
    std::string path;
    UINT icon;
  } cases[] = {
      {"Indexed", exe + ",2", "", true, exe, 2},
      {"Plain", exe, "", true, exe, 0},
      {"Quoted", "\"" + exe + "\"", exe + ",1", true, exe, 1},
      {"Negative", exe + ",-1", exe, true, exe, 0},
      {"OutOfRange", exe + ",9", "", false, "", 0},
      {"CacheOnly", "", exe + ",2", true, exe, 2},
      {"Nothing", "", "", false, "", 0},
      {"Digits", "12345", "", false, "", 0},
      {"CountIndex", exe + ",4294967295", "", false, "", 0},  // not the icon count as an icon
      {"WrapsToZero", exe + ",4294967296", exe + ",2", true, exe, 2},
  };
  for (const Case& c : cases) {
    EntrySpec entry{c.key, {{"DisplayName", c.key}, {"UninstallString", "x.exe"}}};
    if (!c.displayIcon.empty()) entry.values.push_back({"DisplayIcon", c.displayIcon});
    if (!c.cachePath.empty()) {
      entry.hasArpRecord = true;
      entry.arp = {100, c.cachePath};
    }
    sandbox.AddEntry(entry);
    const Result r = Lookup(c.key);
    EXPECT_EQ(c.found, r.found) << c.key;
    // A wrong found flag has already been reported above, so comparing path or pixels as well
    // would only repeat the failure.
    if (!c.found || !r.found) continue;
    EXPECT_EQ(c.path, r.path) << c.key;
    EXPECT_EQ(SampleIconPixels(c.icon), r.pixels) << c.key;
  }
}

TEST_F(ProgramIconsTest, ExpandableDisplayIconIsUsedAsStored) {
  sandbox.AddEntry({"Exp",
                    {{"DisplayName", "Exp"},
                     {"UninstallString", "x.exe"},
                     {"DisplayIcon", "%SystemRoot%\\notepad.exe", REG_EXPAND_SZ}}});
  // The %SystemRoot% reference stays unexpanded, so the stored text names no file, and there is no
  // cache record to fall back to.
  EXPECT_FALSE(Lookup("Exp").found);
}

TEST_F(ProgramIconsTest, OverlongDisplayIconFallsBackToTheCache) {
  const std::string exe = SampleExe();
  // The DisplayIcon here is a real path followed by 3000 spaces and is not used. The icon must
  // come from the cache record's index 1.
  sandbox.AddEntry(
      {"Long",
       {{"DisplayName", "Long"}, {"UninstallString", "x.exe"}, {"DisplayIcon", exe + std::string(3000, ' ')}},
       true,
       {1, exe + ",1"}});
  const Result r = Lookup("Long");
  ASSERT_TRUE(r.found);
  EXPECT_EQ(SampleIconPixels(1), r.pixels);
}

// The ANSI calls' limit of MAX_PATH counts characters: a path of 200 characters in Cyrillic is more
// than 260 bytes of the program's UTF-8, and still one they take.
TEST_F(ProgramIconsTest, ALongPathInAnotherScriptCountsItsCharactersNotItsBytes) {
  TempDir dir;
  ASSERT_LT(dir.path().size(), 100u);
  // 200 characters in all, the folders' in Cyrillic, split in two (a Linux file name holds 255 bytes).
  const std::size_t letters = 200 - dir.path().size() - 2 - std::strlen("\\icon.exe");
  std::string folder;
  // The separator inserted at the midpoint is one of the two characters subtracted above, and the
  // other is the separator after dir. For a 40-character dir this gives 200 - 40 - 2 - 9 = 149
  // letters of two bytes each, and the path is 40 + 2 + 298 + 9 = 349 bytes.
  for (std::size_t i = 0; i < letters; ++i) folder += i == letters / 2 ? "\\\xd0\x96" : "\xd0\x96";  // Ж
  const std::string exe = dir.Touch(folder + "\\icon.exe");
  ASSERT_EQ(200u, std::wstring(Text_Wide(exe.c_str())).size());
  // Both conditions hold at once: exactly 200 wide characters, yet more than 260 bytes, so a byte
  // count checked against MAX_PATH would refuse the path.
  ASSERT_GT(exe.size(), 260u);
  ASSERT_TRUE(CopyFileA(SampleExe().c_str(), exe.c_str(), FALSE));
  sandbox.AddEntry(
      {"Cyrillic", {{"DisplayName", "Cyrillic"}, {"UninstallString", "x.exe"}, {"DisplayIcon", exe + ",1"}}});
  const Result r = Lookup("Cyrillic");
  ASSERT_TRUE(r.found);
  // The path comes back as the same UTF-8 bytes the entry stored.
  EXPECT_EQ(exe, r.path);
  EXPECT_EQ(SampleIconPixels(1), r.pixels);
}
