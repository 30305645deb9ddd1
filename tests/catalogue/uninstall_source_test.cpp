#include "catalogue/uninstall_source.h"

#include <gtest/gtest.h>

#include <string>

// The names are what backup files, leftover set manifests and command lines hold: every source reads
// back as itself, in any case, and nothing else reads as a source.
TEST(UninstallSource, NamesReadBackAsTheirSource) {
  for (int source = 0; source < kUninstallSourceCount; ++source) {
    const char* label = UninstallSource_Label(source);
    ASSERT_NE(nullptr, label) << source;
    EXPECT_EQ(source, UninstallSource_FromLabel(label)) << label;
    std::string lower = label;
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    EXPECT_EQ(source, UninstallSource_FromLabel(lower)) << lower;
  }
  EXPECT_STREQ("HKLM", UninstallSource_Label(kSourceMachine));
  EXPECT_STREQ("HKLM64", UninstallSource_Label(kSourceMachine64));
  EXPECT_STREQ("HKCU", UninstallSource_Label(kSourceUser));
  EXPECT_EQ(nullptr, UninstallSource_Label(-1));
  EXPECT_EQ(nullptr, UninstallSource_Label(kUninstallSourceCount));
  for (const char* other : {"", "HKLM6", "HKLM32", "HKEY_LOCAL_MACHINE", "HKCU ", "HKU"})
    EXPECT_EQ(-1, UninstallSource_FromLabel(other)) << other;
}
