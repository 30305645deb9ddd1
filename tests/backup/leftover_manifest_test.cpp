#include "backup/leftover_manifest.h"

#include <gtest/gtest.h>

namespace {

LeftoverManifest Sample() {
  LeftoverManifest manifest;
  manifest.name = "Aurora 100% Sketchpad";
  LeftoverManifestEntry folder;
  folder.kind = LeftoverKind::kFolder;
  folder.number = 0;
  folder.path = "C:\\Program Files\\Aurora\\Sketchpad";
  folder.attributes = 0x10;
  folder.creationTime = 0x01D9000011112222ull;
  folder.lastWriteTime = 0xFFFFFFFFFFFFFFFFull;
  LeftoverManifestEntry value;
  value.kind = LeftoverKind::kValue;
  value.number = 7;
  value.root = kLeftoverHKLM64;
  value.path = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  value.valueName = "tab\there\nnewline";
  LeftoverManifestEntry key;
  key.kind = LeftoverKind::kKey;
  key.number = 8;
  key.root = kLeftoverHKCU;
  key.path = "Software\\Aurora";
  manifest.entries = {folder, value, key};
  return manifest;
}

TEST(LeftoverManifest, RoundTripKeepsEveryFieldWhateverBytesItHolds) {
  const LeftoverManifest manifest = Sample();
  const std::string text = LeftoverManifest_Encode(manifest);
  EXPECT_EQ(std::string::npos, text.find("tab\there")) << "a tab inside a field must not split it";
  LeftoverManifest decoded;
  ASSERT_TRUE(LeftoverManifest_Decode(text, &decoded));
  EXPECT_EQ(manifest, decoded);
}

TEST(LeftoverManifest, RefusesDamagedManifestsAndLeavesTheOutputAlone) {
  const std::string good = LeftoverManifest_Encode(Sample());
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"other version", "Leftover set 2\nname\tx\n"},
      {"cut short", good.substr(0, good.size() - 1)},
      {"no name", "Leftover set 1\n"},
      {"two names", "Leftover set 1\nname\ta\nname\tb\n"},
      {"unknown line", "Leftover set 1\nname\ta\nfile\t1\n"},
      {"registry kind as file",
       "Leftover set 1\nname\ta\nitem\t1\tkey\t00000000\t0000000000000000\t0000000000000000\tC:\\a\n"},
      {"short time", "Leftover set 1\nname\ta\nitem\t1\tfile\t00000000\t00\t0000000000000000\tC:\\a\n"},
      {"unknown root", "Leftover set 1\nname\ta\nreg\t1\tkey\tHKCR\tSoftware\t\t\n"},
      {"empty path", "Leftover set 1\nname\ta\nreg\t1\tkey\tHKCU\t\t\t\n"},
      {"number twice", "Leftover set 1\nname\ta\nreg\t1\tkey\tHKCU\tA\t\t\nreg\t1\tkey\tHKCU\tB\t\t\n"},
      {"bad escape", "Leftover set 1\nname\ta%4\n"},
      {"lower-case escape", "Leftover set 1\nname\ta%0a\n"},
      {"escaped plain byte", "Leftover set 1\nname\ta%41\n"},
      {"raw control byte", "Leftover set 1\nname\ta\rb\n"},
  };
  for (const auto& c : cases) {
    LeftoverManifest decoded;
    decoded.name = "untouched";
    EXPECT_FALSE(LeftoverManifest_Decode(c.text, &decoded)) << c.what;
    EXPECT_EQ("untouched", decoded.name) << c.what;
  }
}

}  // namespace
