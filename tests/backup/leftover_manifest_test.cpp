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
  value.root = kSourceMachine64;
  value.path = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  value.valueName = "tab\there\nnewline";
  LeftoverManifestEntry key;
  key.kind = LeftoverKind::kKey;
  key.number = 8;
  key.root = kSourceUser;
  key.path = "Software\\Aurora";
  manifest.entries = {folder, value, key};
  return manifest;
}

TEST(LeftoverManifest, RoundTripKeepsEveryFieldWhateverBytesItHolds) {
  const LeftoverManifest manifest = Sample();
  const std::string text = LeftoverManifest_Encode(manifest);
  EXPECT_EQ(std::string::npos, text.find("tab\there")) << "a tab inside a field must not split it";
  LeftoverManifest decoded;
  decoded.version = 0;
  ASSERT_TRUE(LeftoverManifest_Decode(text, &decoded));
  EXPECT_EQ(manifest, decoded);
  EXPECT_EQ(2, decoded.version);
}

// The end line's checksum is the CRC-32 of zip and PNG; these texts were checked with Python's
// zlib.crc32, not with our own code.
TEST(LeftoverManifest, WritesFormat2EndingInItemCountAndTheCrcOfAllBytesBefore) {
  LeftoverManifest manifest;
  manifest.name = "Aurora Sketchpad";
  EXPECT_EQ("Leftover set 2\nname\tAurora Sketchpad\nend\t0\t1B7ADE58\n", LeftoverManifest_Encode(manifest));
  LeftoverManifestEntry folder;
  folder.kind = LeftoverKind::kFolder;
  folder.path = "C:\\Program Files\\Aurora\\Sketchpad";
  folder.attributes = 0x10;
  folder.creationTime = 0x01D9AAAA00000000ull;
  folder.lastWriteTime = 0x01D9AAAA00000001ull;
  LeftoverManifestEntry value;
  value.kind = LeftoverKind::kValue;
  value.number = 1;
  value.root = kSourceUser;
  value.path = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  value.valueName = "Sketch\ttray";
  manifest.entries = {folder, value};
  EXPECT_EQ(
      "Leftover set 2\nname\tAurora Sketchpad\n"
      "item\t0\tfolder\t00000010\t01D9AAAA00000000\t01D9AAAA00000001\tC:\\Program Files\\Aurora\\Sketchpad\n"
      "reg\t1\tvalue\tHKCU\tSoftware\\Microsoft\\Windows\\CurrentVersion\\Run\tSketch%09tray\t\n"
      "end\t2\t8BC41629\n",
      LeftoverManifest_Encode(manifest));
  EXPECT_EQ(0xCBF43926u, LeftoverManifest_Crc32("123456789"));
}

TEST(LeftoverManifest, Format1IsStillReadAndRewrittenAsFormat2) {
  const std::string format1 =
      "Leftover set 1\nname\tAurora Sketchpad\n"
      "item\t0\tfolder\t00000010\t01D9AAAA00000000\t01D9AAAA00000001\tC:\\Program Files\\Aurora\\Sketchpad\n"
      "reg\t3\tkey\tHKLM64\tSoftware\\Aurora\\Aurora Sketchpad\t\t\n";
  LeftoverManifest decoded;
  ASSERT_TRUE(LeftoverManifest_Decode(format1, &decoded));
  EXPECT_EQ(1, decoded.version);
  ASSERT_EQ(2u, decoded.entries.size());
  EXPECT_EQ("C:\\Program Files\\Aurora\\Sketchpad", decoded.entries[0].path);
  EXPECT_EQ(kSourceMachine64, decoded.entries[1].root);
  const std::string rewritten = LeftoverManifest_Encode(decoded);
  EXPECT_EQ(0u, rewritten.find("Leftover set 2\n"));
  LeftoverManifest again;
  ASSERT_TRUE(LeftoverManifest_Decode(rewritten, &again));
  EXPECT_EQ(decoded, again);
  EXPECT_EQ(2, again.version);
}

// A manifest cut at any line end (which format 1 cannot show) or with any byte altered is refused:
// a restore would otherwise act on a part of it.
TEST(LeftoverManifest, Format2CutAnywhereOrAlteredInAnyByteIsRefused) {
  const std::string good = LeftoverManifest_Encode(Sample());
  for (std::size_t size = 0; size < good.size(); ++size) {
    LeftoverManifest decoded;
    EXPECT_FALSE(LeftoverManifest_Decode(good.substr(0, size), &decoded)) << "cut to " << size << " bytes";
  }
  for (std::size_t at = 0; at < good.size(); ++at) {
    for (const unsigned char flip : {0x01, 0x20, 0x80}) {
      std::string altered = good;
      altered[at] = static_cast<char>(altered[at] ^ flip);
      LeftoverManifest decoded;
      EXPECT_FALSE(LeftoverManifest_Decode(altered, &decoded)) << "byte " << at << " ^ " << int(flip);
    }
  }
  // A line dropped whole, with the count and checksum still those of the whole text.
  const std::size_t second = good.find("\nreg\t");
  ASSERT_NE(std::string::npos, second);
  std::string dropped = good;
  dropped.erase(second + 1, good.find('\n', second + 1) - second);
  LeftoverManifest decoded;
  EXPECT_FALSE(LeftoverManifest_Decode(dropped, &decoded));
}

TEST(LeftoverManifest, RefusesDamagedManifestsAndLeavesTheOutputAlone) {
  const std::string good = LeftoverManifest_Encode(Sample());
  const std::string empty2 = "Leftover set 2\nname\tAurora Sketchpad\nend\t0\t1B7ADE58\n";
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"other version", "Leftover set 3\nname\tx\n"},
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
      {"format 1 with an end line", "Leftover set 1\nname\tAurora Sketchpad\nend\t0\t1B7ADE58\n"},
      {"format 2 without its end line", "Leftover set 2\nname\tAurora Sketchpad\n"},
      {"a line after the end", empty2 + "reg\t1\tkey\tHKCU\tA\t\t\n"},
      {"end twice", empty2 + "end\t0\t1B7ADE58\n"},
      {"end before the name", "Leftover set 2\nend\t0\t2D3F5F5B\n"},
      {"lower-case checksum", "Leftover set 2\nname\tAurora Sketchpad\nend\t0\t1b7ade58\n"},
      {"count with a leading zero", "Leftover set 2\nname\tAurora Sketchpad\nend\t00\t1B7ADE58\n"},
      {"end line without its line end", empty2.substr(0, empty2.size() - 1)},
  };
  for (const auto& c : cases) {
    LeftoverManifest decoded;
    decoded.name = "untouched";
    EXPECT_FALSE(LeftoverManifest_Decode(c.text, &decoded)) << c.what;
    EXPECT_EQ("untouched", decoded.name) << c.what;
  }
}

}  // namespace
