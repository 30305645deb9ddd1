/*
 * Builds raw records byte by byte and checks ArpRecord_Size and ArpRecord_IconPath against them,
 * then checks FormatSizeText's units and rounding. Record fills a zeroed buffer that ends exactly
 * where the icon path begins, writes the size as eight little-endian bytes at kArpSizeOffset, then
 * appends the path as little-endian UTF-16 units and a two-byte terminator. The size cases show
 * that the whole 64-bit field is read and that negative values count as no size. The path cases
 * pass shorter lengths than the buffer holds, to show that reading stops at the data's end as well
 * as at the terminator or the unit limit.
 */
#include "catalogue/arp_record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

std::vector<unsigned char> Record(std::int64_t size, const std::u16string& path = u"") {
  // Sized to end at the icon path offset, so the first pushed unit lands where the path is read
  // from.
  std::vector<unsigned char> bytes(kArpIconPathOffset, 0);
  // Byte i holds bits 8i to 8i+7; the cast to unsigned keeps a negative value's two's complement
  // bits, so -1 writes eight 0xff bytes.
  for (int i = 0; i < 8; ++i)
    bytes[kArpSizeOffset + i] =
        static_cast<unsigned char>((static_cast<std::uint64_t>(size) >> (8 * i)) & 0xff);
  for (char16_t unit : path) {
    bytes.push_back(static_cast<unsigned char>(unit & 0xff));
    bytes.push_back(static_cast<unsigned char>(unit >> 8));
  }
  bytes.push_back(0);
  bytes.push_back(0);
  return bytes;
}

}  // namespace

TEST(ArpRecord, SizeReadsTheWholeSigned64BitField) {
  const std::int64_t GiB = 1024LL * 1024 * 1024;
  struct Case {
    std::int64_t stored;
    std::int64_t expected;
  } cases[] = {{0, 0},
               {1, 1},
               {123456789, 123456789},
               {5 * GiB, 5 * GiB},
               {3 * GiB, 3 * GiB},
               {4 * GiB, 4 * GiB},
               {-1, 0},
               {INT64_MIN, 0}};
  for (const Case& c : cases) {
    const auto r = Record(c.stored);
    EXPECT_EQ(c.expected, ArpRecord_Size(r.data(), r.size())) << c.stored;
  }
}

TEST(ArpRecord, RecordTooShortForTheSizeHasNoSize) {
  const auto r = Record(4096);
  // The same record read with 15 and then 16 valid bytes gives 0 and then 4096: the size field
  // must lie wholly inside the given length.
  EXPECT_EQ(0, ArpRecord_Size(r.data(), 15));
  EXPECT_EQ(4096, ArpRecord_Size(r.data(), 16));
  EXPECT_EQ(0, ArpRecord_Size(nullptr, 0));
}

TEST(ArpRecord, IconPathStopsAtTerminatorEndOfDataOrLimit) {
  auto r = Record(1, u"C:\\App\\app.exe,1");
  EXPECT_EQ(u"C:\\App\\app.exe,1", ArpRecord_IconPath(r.data(), r.size()));
  // cut short: only whole units inside the valid bytes count
  EXPECT_EQ(u"C:", ArpRecord_IconPath(r.data(), kArpIconPathOffset + 5));
  EXPECT_EQ(u"", ArpRecord_IconPath(r.data(), 20));
  // a path without terminator filling the whole record keeps 1023 units
  std::vector<unsigned char> full(kArpRecordSize, 'a');
  // With no zero unit anywhere, the read ends at the limit and keeps one unit fewer than
  // kArpIconPathMaxUnits.
  EXPECT_EQ(kArpIconPathMaxUnits - 1, ArpRecord_IconPath(full.data(), full.size()).size());
}

TEST(SizeText, ThresholdsAndFormats) {
  const std::int64_t GiB = 1024LL * 1024 * 1024;
  struct Case {
    std::int64_t size;
    const char* text;
  } cases[] = {{0, ""},
               {-5, ""},
               {1, "1 Bytes"},
               {1023, "1023 Bytes"},
               {1024, "1.0 KB"},
               {1048575, "1024.0 KB"},
               {1048576, "1.0 MB"},
               {1572864, "1.5 MB"},
               {GiB - 1, "1024.0 MB"},
               {GiB, "1.0 GB"},
               {4716LL * 1048576, "4.6 GB"},
               {3 * GiB, "3.0 GB"},
               {5 * GiB + GiB / 2, "5.5 GB"},
               {2048 * GiB, "2048.0 GB"}};
  // Below 1024 the size prints as whole bytes; from each power of 1024 upward it prints in the
  // next unit with one decimal. For example, 1572864 / 1048576 = 1.5 gives "1.5 MB", and 4716 MiB
  // / 1024 = 4.605 gives "4.6 GB". One byte below a boundary rounds up to "1024.0" of the lower
  // unit.
  for (const Case& c : cases) EXPECT_EQ(c.text, FormatSizeText(c.size)) << c.size;
}
