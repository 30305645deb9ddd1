/*
 * Parses icon directories from raw bytes in two forms, the one an .ico file holds and the one a
 * group resource holds, then checks which image IconDirectory_Choose picks for a wanted size.
 * Directory writes the 6-byte header and one entry per image; the last field is a 4-byte offset in
 * a file but a 2-byte icon id in a group, so group entries take 14 bytes instead of 16. The
 * refusal cases each break one rule (type, count, length, image bounds, overflow, reserved word)
 * and expect false with an empty entry list.
 */
#include "catalogue/icon_directory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

void PutWord(Bytes& b, unsigned v) {
  b.push_back(static_cast<unsigned char>(v & 0xFF));
  b.push_back(static_cast<unsigned char>(v >> 8));
}
void PutDword(Bytes& b, std::uint32_t v) {
  PutWord(b, v & 0xFFFF);
  PutWord(b, v >> 16);
}

struct Image {
  int size;  // 256 is written as 0
  int bits;
  std::uint32_t bytes, where;
};

// type 1 marks icons; 2 makes a cursor directory, which must be refused.
Bytes Directory(const std::vector<Image>& images, bool file, unsigned type = 1) {
  Bytes b;
  PutWord(b, 0);
  PutWord(b, type);
  PutWord(b, static_cast<unsigned>(images.size()));
  for (const Image& i : images) {
    // The mask to one byte turns 256 into 0, as the format stores it.
    b.push_back(static_cast<unsigned char>(i.size & 0xFF));
    b.push_back(static_cast<unsigned char>(i.size & 0xFF));
    b.push_back(0);
    b.push_back(0);
    PutWord(b, 1);
    PutWord(b, static_cast<unsigned>(i.bits));
    PutDword(b, i.bytes);
    if (file) {
      PutDword(b, i.where);
    } else {
      PutWord(b, i.where);
    }
  }
  return b;
}

std::vector<int> Widths(const std::vector<IconImageEntry>& entries) {
  std::vector<int> widths;
  for (const IconImageEntry& e : entries) widths.push_back(e.width);
  return widths;
}

}  // namespace

TEST(IconDirectory, ReadsFilesAndGroups) {
  // Trimmed to 60 bytes, so both images lie inside: 38 to 48 and 48 to 52.
  Bytes file = Directory({{16, 32, 10, 38}, {256, 32, 4, 48}}, true);
  file.resize(60);
  std::vector<IconImageEntry> entries;
  ASSERT_TRUE(IconDirectory_ParseFile(file.data(), file.size(), &entries));
  EXPECT_EQ((std::vector<int>{16, 256}), Widths(entries)) << "0 stands for 256";
  EXPECT_EQ(48u, entries[1].where);
  EXPECT_EQ(32, entries[0].bitCount);

  // In the group, where holds the icon ids 7 and 8, while the byte counts are only carried along.
  const Bytes group = Directory({{32, 8, 744, 7}, {48, 32, 9640, 8}}, false);
  ASSERT_TRUE(IconDirectory_ParseGroup(group.data(), group.size(), &entries));
  EXPECT_EQ((std::vector<int>{32, 48}), Widths(entries));
  EXPECT_EQ(8u, entries[1].where) << "the RT_ICON id";
}

TEST(IconDirectory, RefusesWhatIsNoDirectory) {
  std::vector<IconImageEntry> entries;
  const Bytes cursor = Directory({{32, 32, 10, 22}}, true, 2);
  const Bytes none = Directory({}, true);
  // One byte short of the second entry.
  Bytes cut = Directory({{16, 32, 10, 38}, {32, 32, 10, 48}}, true);
  cut.resize(cut.size() - 1);
  // 100 bytes starting at 22 would end at 122, past the 60 bytes given.
  Bytes outside = Directory({{16, 32, 100, 22}}, true);
  outside.resize(60);
  // 0x20 + 0xFFFFFFF0 wraps in 32 bits to 0x10, which would seem to fit; the parse must still
  // refuse it.
  Bytes wraps = Directory({{16, 32, 0xFFFFFFF0u, 0x20}}, true);
  wraps.resize(64);
  Bytes empty = Directory({{16, 32, 0, 22}}, true);
  empty.resize(64);
  // Reserved word 1 instead of 0; the last listed case is shorter than the 6-byte header.
  const Bytes reserved = {1, 0, 1, 0, 1, 0};
  for (const Bytes& b : {cursor, none, cut, outside, wraps, empty, reserved, Bytes{0, 0, 1}}) {
    EXPECT_FALSE(IconDirectory_ParseFile(b.data(), b.size(), &entries));
    EXPECT_TRUE(entries.empty());
  }
  EXPECT_FALSE(IconDirectory_ParseFile(nullptr, 0, &entries));
  const Bytes group = Directory({{16, 32, 10, 1}}, false);
  // A one-entry group needs 6 + 14 = 20 bytes, and only 19 are given.
  EXPECT_FALSE(IconDirectory_ParseGroup(group.data(), group.size() - 1, &entries));
}

TEST(IconDirectory, ChoosesTheSizeItselfThenTheNearestLargerThenTheLargest) {
  std::vector<IconImageEntry> entries;
  // Listed out of order, so the choice cannot depend on the sorted position of an entry.
  for (int size : {16, 32, 48, 24}) entries.push_back({size, size, 32, 1, static_cast<std::uint32_t>(size)});
  const struct {
    int wanted, chosen;
  } cases[] = {{16, 16}, {20, 24}, {24, 24}, {28, 32}, {40, 48}, {64, 48}, {8, 16}};
  for (const auto& c : cases)
    EXPECT_EQ(c.chosen, entries[static_cast<std::size_t>(IconDirectory_Choose(entries, c.wanted))].width)
        << c.wanted;

  // Of two images of one size, the one with more colours.
  entries = {{32, 32, 4, 1, 1}, {32, 32, 32, 1, 2}, {32, 32, 8, 1, 3}};
  EXPECT_EQ(1, IconDirectory_Choose(entries, 32));
  // At 24 there is no exact match, so the nearest larger size, 32, is used, and among its three
  // images the 32-bit one wins.
  EXPECT_EQ(1, IconDirectory_Choose(entries, 24));
  EXPECT_EQ(-1, IconDirectory_Choose({}, 16));
}
