/*
 * Tests the text form of a leftover set. LeftoverManifest_Encode writes a header line with the
 * format number and a name line. It then writes one item, reg or old line per entry, and from
 * format 2 on an end line with the entry count and the CRC-32 of every byte before it.
 * LeftoverManifest_Decode reads such text back into a LeftoverManifest and sets its version from
 * the header. The cases pin the exact bytes written, the choice between formats 2 and 3, the
 * reading of format 1, and the refusal of damaged, cut or altered text with the output left alone.
 */
#include "backup/leftover_manifest.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

LeftoverManifest Sample() {
  LeftoverManifest manifest;
  // The percent sign here and the tab and newline in the value name below are bytes the text form
  // has to escape, so the round trip checks that escaping comes back exact.
  manifest.name = "Aurora 100% Sketchpad";
  LeftoverManifestEntry folder;
  folder.kind = LeftoverKind::kFolder;
  folder.number = 0;
  folder.path = "C:\\Program Files\\Aurora\\Sketchpad";
  folder.attributes = 0x10;
  folder.creationTime = 0x01D9000011112222ull;
  // An all-ones time checks that the 64-bit time fields keep their full width.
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
  // Version is set to 0 first, so the check below shows that Decode sets it from the header; a set
  // with no old values is written as format 2.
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
  // With no entries the text is just the header, the name and an end line with count 0, whose
  // checksum covers the two lines before it.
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
  // An item line carries number, kind, attributes in 8 hex digits, creation and last-write times
  // in 16 each, then the path. A reg line carries number, kind, root, key path, the escaped value
  // name, and a last field that is empty here.
  EXPECT_EQ(
      "Leftover set 2\nname\tAurora Sketchpad\n"
      "item\t0\tfolder\t00000010\t01D9AAAA00000000\t01D9AAAA00000001\tC:\\Program Files\\Aurora\\Sketchpad\n"
      "reg\t1\tvalue\tHKCU\tSoftware\\Microsoft\\Windows\\CurrentVersion\\Run\tSketch%09tray\t\n"
      "end\t2\t8BC41629\n",
      LeftoverManifest_Encode(manifest));
  // The standard CRC-32 check value for the nine digits.
  EXPECT_EQ(0xCBF43926u, LeftoverManifest_Crc32("123456789"));
}

// An old value (a value the removal wrote back to what it was before the install) has a line of its
// own, which only format 3 holds: a program that knows formats 1 and 2 only refuses such a set at its
// first line, while sets without old values stay format 2 for it. Checksum checked with zlib.crc32.
TEST(LeftoverManifest, OldValuesAreWrittenAsFormat3AndOnlyThen) {
  LeftoverManifest manifest;
  manifest.name = "Aurora Sketchpad";
  LeftoverManifestEntry value;
  value.kind = LeftoverKind::kValue;
  value.number = 0;
  value.root = kSourceUser;
  value.path = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  value.valueName = "Sketch\ttray";
  LeftoverManifestEntry text;
  text.kind = LeftoverKind::kOldValue;
  text.number = 1;
  text.root = kSourceMachine64;
  text.path = "Software\\Aurora\\Shared";
  text.valueName = "Theme";
  text.oldType = 1;
  // Old data is kept as raw bytes, nulls included, and written as upper-case hex with two digits
  // per byte, so these 10 bytes become 20 digits; the old type is written as 8 hex digits.
  text.oldData = std::string("b\0l\0u\0e\0\0\0", 10);
  LeftoverManifestEntry empty;  // the default value, with no data at all
  empty.kind = LeftoverKind::kOldValue;
  empty.number = 2;
  empty.root = kSourceUser;
  empty.path = "Software\\Aurora";
  empty.oldType = 3;
  manifest.entries = {value, text, empty};
  const std::string encoded = LeftoverManifest_Encode(manifest);
  EXPECT_EQ(
      "Leftover set 3\nname\tAurora Sketchpad\n"
      "reg\t0\tvalue\tHKCU\tSoftware\\Microsoft\\Windows\\CurrentVersion\\Run\tSketch%09tray\t\n"
      "old\t1\tHKLM64\tSoftware\\Aurora\\Shared\tTheme\t00000001\t62006C00750065000000\n"
      "old\t2\tHKCU\tSoftware\\Aurora\t\t00000003\t\n"
      "end\t3\t39014145\n",
      encoded);
  LeftoverManifest decoded;
  ASSERT_TRUE(LeftoverManifest_Decode(encoded, &decoded));
  EXPECT_EQ(manifest, decoded);
  EXPECT_EQ(3, decoded.version);
  // Once the old values are gone (a restore put them back), the rest is format 2 again.
  manifest.entries = {value};
  // Encode picks the format from the entries alone, so once no old value is left the header is
  // back to 2.
  EXPECT_EQ(0u, LeftoverManifest_Encode(manifest).find("Leftover set 2\n"));

  // With a right count and checksum, so that only the line itself is judged.
  const auto whole = [](const std::string& head, const std::string& lines, int count) {
    const std::string body = head + "\nname\ta\n" + lines;
    char crc[9];
    // %08X gives the eight upper-case digits the end line needs, and crc has room for them plus
    // the terminating null.
    std::snprintf(crc, sizeof crc, "%08X", LeftoverManifest_Crc32(body));
    return body + "end\t" + std::to_string(count) + "\t" + crc + "\n";
  };
  const std::string good = "old\t1\tHKCU\tSoftware\\A\tv\t00000004\t02000000\n";
  // The good old line is accepted, so each refused case below differs from a valid text only in
  // the point its label names.
  ASSERT_TRUE(LeftoverManifest_Decode(whole("Leftover set 3", good, 1), &decoded));
  const struct {
    const char* what;
    std::string text;
  } refused[] = {
      {"an old line in format 2", whole("Leftover set 2", good, 1)},
      {"an old line in format 1", "Leftover set 1\nname\ta\n" + good},
      {"format 3 without one", whole("Leftover set 3", "reg\t1\tkey\tHKCU\tSoftware\\A\t\t\n", 1)},
      {"odd hex", whole("Leftover set 3", "old\t1\tHKCU\tSoftware\\A\tv\t00000004\t020\n", 1)},
      {"lower-case hex", whole("Leftover set 3", "old\t1\tHKCU\tSoftware\\A\tv\t00000004\t0a000000\n", 1)},
      {"short type", whole("Leftover set 3", "old\t1\tHKCU\tSoftware\\A\tv\t4\t02000000\n", 1)},
      {"a field missing", whole("Leftover set 3", "old\t1\tHKCU\tSoftware\\A\t00000004\t02000000\n", 1)},
      {"unknown root", whole("Leftover set 3", "old\t1\tHKCR\tSoftware\\A\tv\t00000004\t02000000\n", 1)},
      {"no key", whole("Leftover set 3", "old\t1\tHKCU\t\tv\t00000004\t02000000\n", 1)},
      {"its kind in a reg line",
       whole("Leftover set 3", good + "reg\t2\told value\tHKCU\tSoftware\\A\tv\t\n", 2)},
      {"its kind in an item line",
       whole("Leftover set 3",
             good + "item\t2\told value\t00000000\t0000000000000000\t0000000000000000\tC:\\a\n", 2)},
      {"number twice", whole("Leftover set 3", good + good, 2)},
  };
  // On each refusal the name must still read "untouched", which shows Decode wrote nothing into
  // its output.
  for (const auto& c : refused) {
    LeftoverManifest untouched;
    untouched.name = "untouched";
    EXPECT_FALSE(LeftoverManifest_Decode(c.text, &untouched)) << c.what;
    EXPECT_EQ("untouched", untouched.name) << c.what;
  }
}

// A format 1 set has no end line and is still read, as version 1, with its entries kept. Writing
// it back gives a format 2 text that reads back equal.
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
void ExpectCutOrAlteredRefused(const std::string& good) {
  // Every proper prefix, the empty one included, must be refused. Format 2 and 3 text can only end
  // after the end line's own newline.
  for (std::size_t size = 0; size < good.size(); ++size) {
    LeftoverManifest decoded;
    EXPECT_FALSE(LeftoverManifest_Decode(good.substr(0, size), &decoded)) << "cut to " << size << " bytes";
  }
  for (std::size_t at = 0; at < good.size(); ++at) {
    // Flipping bit 0, bit 5 or bit 7 of a byte changes a digit or letter, a letter's case, or the
    // byte's high bit; every such change must make Decode refuse the text.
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
  // Erases from the first reg line's first byte through its newline, so the line count and
  // checksum no longer match the text.
  dropped.erase(second + 1, good.find('\n', second + 1) - second);
  LeftoverManifest decoded;
  EXPECT_FALSE(LeftoverManifest_Decode(dropped, &decoded));
}

// Runs the damage checks on a format 2 text and on a format 3 text made by adding an old value to
// the sample; SCOPED_TRACE tags each failure with that text's header line.
TEST(LeftoverManifest, Format2And3CutAnywhereOrAlteredInAnyByteAreRefused) {
  LeftoverManifest withOld = Sample();
  LeftoverManifestEntry old;
  old.kind = LeftoverKind::kOldValue;
  old.number = 9;
  old.root = kSourceUser;
  old.path = "Software\\Aurora\\Shared";
  old.valueName = "Theme";
  old.oldType = 1;
  old.oldData = std::string("b\0\0\0", 4);
  withOld.entries.push_back(old);
  for (const std::string& good : {LeftoverManifest_Encode(Sample()), LeftoverManifest_Encode(withOld)}) {
    SCOPED_TRACE(good.substr(0, good.find('\n')));
    ExpectCutOrAlteredRefused(good);
  }
}

// Each case breaks one rule: the header's version, a single name line, known line kinds and
// well-formed fields, escapes, raw control bytes, and the end line's presence, place, uniqueness
// and spelling. An escape must be "%" with two upper-case hex digits and must not stand for a byte
// that needs none.
TEST(LeftoverManifest, RefusesDamagedManifestsAndLeavesTheOutputAlone) {
  const std::string good = LeftoverManifest_Encode(Sample());
  // A valid empty format 2 set; the cases about the end line are built on it.
  const std::string empty2 = "Leftover set 2\nname\tAurora Sketchpad\nend\t0\t1B7ADE58\n";
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"other version", "Leftover set 4\nname\tx\n"},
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
