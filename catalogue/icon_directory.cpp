/*
 * Reads the little-endian directory of an icon, either the .ico file layout or the RT_GROUP_ICON
 * layout, into IconImageEntry values, and picks the entry to draw at a wanted size. Both public
 * parsers call one Parse that differs only in entry size and in the last field: a 4-byte file
 * offset checked against the buffer, or a 2-byte resource id. IconDirectory_Choose works on the
 * parsed list alone.
 */
#include "catalogue/icon_directory.h"

namespace {

constexpr std::size_t kHeaderSize = 6;
constexpr std::size_t kFileEntrySize = 16;
constexpr std::size_t kGroupEntrySize = 14;

unsigned Word(const unsigned char* p) { return p[0] | (p[1] << 8); }
std::uint32_t Dword(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool Parse(const unsigned char* data, std::size_t length, std::size_t entrySize, bool file,
           std::vector<IconImageEntry>* entries) {
  entries->clear();
  // A buffer shorter than the 6-byte header fails before any byte is read.
  if (!data || length < kHeaderSize || Word(data) != 0 || Word(data + 2) != 1) return false;
  const std::size_t count = Word(data + 4);
  // Dividing instead of multiplying keeps a large count from overflowing: with length 38 and
  // 16-byte entries, (38 - 6) / 16 = 2, so a count of 3 is refused; bytes after the last entry are
  // ignored.
  if (count == 0 || count > (length - kHeaderSize) / entrySize) return false;
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned char* e = data + kHeaderSize + i * entrySize;
    IconImageEntry entry;
    entry.width = e[0] ? e[0] : 256;
    entry.height = e[1] ? e[1] : 256;
    entry.bitCount = static_cast<int>(Word(e + 6));
    entry.bytes = Dword(e + 8);
    // Group entries end with a 2-byte id at offset 12, which gives their 14 bytes.
    entry.where = file ? Dword(e + 12) : Word(e + 12);
    // Compared without adding, which could wrap.
    if (file && (entry.bytes == 0 || entry.where > length || entry.bytes > length - entry.where)) {
      // Cleared so a failed parse never leaves a partial list for the caller.
      entries->clear();
      return false;
    }
    entries->push_back(entry);
  }
  return true;
}

}  // namespace

bool IconDirectory_ParseFile(const unsigned char* data, std::size_t length,
                             std::vector<IconImageEntry>* entries) {
  return Parse(data, length, kFileEntrySize, true, entries);
}

bool IconDirectory_ParseGroup(const unsigned char* data, std::size_t length,
                              std::vector<IconImageEntry>* entries) {
  return Parse(data, length, kGroupEntrySize, false, entries);
}

int IconDirectory_Choose(const std::vector<IconImageEntry>& entries, int wanted) {
  int best = -1;
  // Ranks a size against the wanted one: the size itself first, then larger ones from the nearest,
  // then smaller ones from the largest.
  const auto rank = [wanted](int size) -> long long {
    // With wanted 32: size 32 ranks 0, 48 ranks 16, 64 ranks 32, 24 ranks 1000008 and 16 ranks
    // 1000016, so every smaller size ranks after every larger one.
    if (size == wanted) return 0;
    if (size > wanted) return size - wanted;
    return 1000000LL + (wanted - size);
  };
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // The first entry is the starting best; an empty list leaves -1.
    if (best < 0) {
      best = static_cast<int>(i);
      continue;
    }
    const IconImageEntry& e = entries[i];
    const IconImageEntry& b = entries[static_cast<std::size_t>(best)];
    const long long re = rank(e.width), rb = rank(b.width);
    // Height is not weighed. On equal rank the deeper colour wins, and a full tie keeps the
    // earlier entry.
    if (re < rb || (re == rb && e.bitCount > b.bitCount)) best = static_cast<int>(i);
  }
  return best;
}
