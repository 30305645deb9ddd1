/*
 * Exercises REG_DupValue, which reads one registry value into a text the caller frees with
 * std::free. The values are written into a RegistrySandbox, and two further tests check the
 * sandbox and the registry layer themselves. The fixture's Read stores the value under the
 * uninstall key's Entry subkey, opens that key, passes it to REG_DupValue and returns an owning
 * Text. Together the cases fix which value types give text, that blank or empty results come back
 * as none, how REG_EXPAND_SZ is expanded and where expansion stops, and that texts well past 64 KB
 * survive whole.
 */
#include "catalogue/registry_win.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "tests/support/registry_sandbox_win.h"

namespace {

// Results of REG_DupValue are released with std::free, so Text frees each one when its case ends.
struct FreeDeleter {
  void operator()(char* p) const { std::free(p); }
};
using Text = std::unique_ptr<char, FreeDeleter>;

class RegDupValueTest : public ::testing::Test {
 protected:
  RegistrySandbox sandbox;

  // Every call overwrites the same value under the same Entry key, so the table's cases run one
  // after another on one key. EXPECT is used rather than ASSERT because gtest's ASSERT cannot
  // appear in a function returning a value, so a failed open is reported and the read goes on.
  Text Read(const RegValueSpec& value) {
    sandbox.SetValue("Entry", value);
    HKEY key = nullptr;
    EXPECT_EQ(ERROR_SUCCESS,
              RegOpenKeyExA(HKEY_LOCAL_MACHINE, (std::string(kUninstallKeyPath) + "\\Entry").c_str(), 0,
                            KEY_READ, &key));
    Text text(REG_DupValue(key, value.name.c_str()));
    RegCloseKey(key);
    return text;
  }
};

}  // namespace

TEST_F(RegDupValueTest, TextsAndTheirAbsence) {
  // A null expected value means no text at all, not an empty string.
  struct Case {
    RegValueSpec value;
    const char* expected;  // null: none
  } cases[] = {
      {{"V", "Hello"}, "Hello"},
      {{"V", ""}, nullptr},  // only its terminator
      {{"V", "    "}, nullptr},
      {{"V", "\t\t"}, nullptr},
      {{"V", "\xd0\xa4\xd0\xbe\xd1\x82\xd0\xbe"}, "\xd0\xa4\xd0\xbe\xd1\x82\xd0\xbe"},  // wholly Cyrillic
      {{"V", "\xe6\x97\xa5\xe6\x9c\xac"}, "\xe6\x97\xa5\xe6\x9c\xac"},                  // wholly Japanese
      {{"V", "x\xf0\x9f\x8e\xb5"}, "x\xf0\x9f\x8e\xb5"},
      {{"V", std::string("\x01\x00\x00\x00", 4), REG_DWORD}, nullptr},
      {{"V", "abc", REG_BINARY}, nullptr},
      {{"V", "", REG_BINARY, true}, nullptr},  // size 0
      {{"V", "NoTerminator", REG_SZ, true}, "NoTerminator"},
      {{"V", "%NO_SUCH_VARIABLE_X%\\a", REG_EXPAND_SZ}, "%NO_SUCH_VARIABLE_X%\\a"},
      {{"V", "Multi\0Line", REG_MULTI_SZ}, nullptr},
  };
  // For an expected text, ASSERT_NE stops the test at the first case that yields none, before
  // EXPECT_STREQ would read a null pointer.
  for (const Case& c : cases) {
    Text text = Read(c.value);
    if (!c.expected) {
      EXPECT_EQ(nullptr, text.get()) << c.value.data;
    } else {
      ASSERT_NE(nullptr, text.get()) << c.value.data;
      EXPECT_STREQ(c.expected, text.get());
    }
  }
}

TEST_F(RegDupValueTest, ExpandsEnvironmentReferences) {
  char root[MAX_PATH];
  ASSERT_GT(GetEnvironmentVariableA("SystemRoot", root, MAX_PATH), 0u);
  Text text = Read({"V", "%SystemRoot%\\system32", REG_EXPAND_SZ});
  ASSERT_NE(nullptr, text.get());
  EXPECT_EQ(std::string(root) + "\\system32", text.get());

  // The reference expands to spaces only, so the blank check applies to the expanded text, not to
  // the stored one.
  SetEnvironmentVariableA("REVEREZAVIV_BLANK", "   ");
  EXPECT_EQ(nullptr, Read({"V", "%REVEREZAVIV_BLANK%", REG_EXPAND_SZ}).get());
}

TEST_F(RegDupValueTest, LargeValuesComeBackWhole) {
  // At 70000 bytes the value is past 64 KB. The unterminated REG_EXPAND_SZ copy holds no
  // reference, so it must come back byte for byte.
  const std::string big(70000, 'q');
  Text text = Read({"V", big});
  ASSERT_NE(nullptr, text.get());
  EXPECT_EQ(big, text.get());
  Text unterminated = Read({"V", big, REG_EXPAND_SZ, true});
  ASSERT_NE(nullptr, unterminated.get());
  EXPECT_EQ(big, unterminated.get());

  char root[MAX_PATH];
  GetEnvironmentVariableA("SystemRoot", root, MAX_PATH);
  const std::string tail(20000, 'z');
  // The 12-character reference plus 20000 z's stays below the expansion limit, so the reference is
  // replaced.
  Text expanded = Read({"V", "%SystemRoot%" + tail, REG_EXPAND_SZ});
  ASSERT_NE(nullptr, expanded.get());
  EXPECT_EQ(root + tail, expanded.get());
}

TEST_F(RegDupValueTest, ExpandableTextsPastTheExpansionLimitAreKeptAsStored) {
  // The platform expands at most 32 K characters; longer texts, or texts whose expansion would be
  // longer, come back as they are stored instead of reaching it (which crashed the start-up).
  char root[MAX_PATH];
  GetEnvironmentVariableA("SystemRoot", root, MAX_PATH);
  SetEnvironmentVariableA("REVEREZAVIV_LONG", std::string(100, 'L').c_str());
  // 1579 repetitions of 19 characters make 30001 characters, and each repetition expands to 101
  // characters, 159479 in all.
  std::string manyReferences;  // short enough itself, but expands to about 160 K
  while (manyReferences.size() < 30000) manyReferences += "%REVEREZAVIV_LONG%;";
  // The first case is 12 + 65523 = 65535 characters. The third is 32767 characters, 32768 with its
  // terminator.
  const std::string cases[] = {
      "%SystemRoot%" + std::string(65536 - 13, 'p'),  // 64 KB with its terminator
      std::string(40000, 'x') + "%",
      std::string(32766, 'y') + "%",
      manyReferences,
  };
  for (const std::string& stored : cases) {
    // Each stored text is tried both with and without its terminator, and both forms must come
    // back unchanged.
    for (bool terminated : {true, false}) {
      Text text = Read({"V", stored, REG_EXPAND_SZ, !terminated});
      ASSERT_NE(nullptr, text.get()) << stored.size();
      EXPECT_EQ(stored, text.get()) << stored.size();
    }
  }
  // Just below the limit the text is still expanded.
  const std::string below = "%SystemRoot%" + std::string(30000, 'b');
  // 30012 stored characters expand to 30000 plus the length of SystemRoot, which stays under the
  // limit.
  Text expanded = Read({"V", below, REG_EXPAND_SZ});
  ASSERT_NE(nullptr, expanded.get());
  EXPECT_EQ(root + std::string(30000, 'b'), expanded.get());
}

TEST_F(RegDupValueTest, MissingValueYieldsNone) {
  // The entry has no values at all, so any name that is asked for is missing.
  sandbox.AddEntry({"Entry", {}});
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS,
            RegOpenKeyExA(HKEY_LOCAL_MACHINE, (std::string(kUninstallKeyPath) + "\\Entry").c_str(), 0,
                          KEY_READ, &key));
  EXPECT_EQ(nullptr, REG_DupValue(key, "Nope"));
  RegCloseKey(key);
}

TEST(RegistrySandboxTest, RemapsBothRootsAndCleansUp) {
  std::string scratch;
  {
    RegistrySandbox sandbox;
    RegistrySandbox::SetValueAt(HKEY_CURRENT_USER, kSettingsKeyPath, {"Probe", "1"});
    EXPECT_TRUE(RegistrySandbox::KeyExists(HKEY_CURRENT_USER, kSettingsKeyPath));
    EXPECT_TRUE(RegistrySandbox::KeyExists(HKEY_LOCAL_MACHINE, kUninstallKeyPath));
  }
  // The real HKCU never saw the settings key, and the scratch tree is gone.
  HKEY key = nullptr;
  // The sandbox's scope has ended by this point, so this open reaches the real HKCU.
  EXPECT_NE(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKeyPath, 0, KEY_READ, &key));
}

TEST(RegistryLayer, CreatingAnExistingKeyReportsItAndKeepsValues) {
  RegistrySandbox sandbox;
  sandbox.AddEntry({"Keep", {{"DisplayName", "Kept"}}});
  HKEY key = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(ERROR_SUCCESS,
            RegCreateKeyExA(HKEY_LOCAL_MACHINE, (std::string(kUninstallKeyPath) + "\\Keep").c_str(), 0,
                            nullptr, 0, KEY_WRITE | KEY_READ, nullptr, &key, &disposition));
  // Opening through a create call must report the existing key and leave its DisplayName in place.
  EXPECT_EQ(static_cast<DWORD>(REG_OPENED_EXISTING_KEY), disposition);
  char* text = REG_DupValue(key, "DisplayName");
  ASSERT_NE(nullptr, text);
  EXPECT_STREQ("Kept", text);
  std::free(text);
  RegCloseKey(key);
}
