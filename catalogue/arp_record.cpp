/*
 * Decodes the fixed little-endian cache record by byte offsets and formats a size for display.
 * Both decoders take the count of valid bytes and read nothing past it.
 */
#include "catalogue/arp_record.h"

#include <cstdio>

std::int64_t ArpRecord_Size(const unsigned char* record, std::size_t length) {
  // All eight size bytes must lie within the valid bytes, so length must be at least 16.
  if (!record || length < kArpSizeOffset + 8) return 0;
  std::uint64_t raw = 0;
  // Bytes are taken from the highest down, so record[8] ends as the low byte. For example,
  // record[8]=0x00, record[9]=0x10 and the rest 0 gives 0x1000, which is 4096.
  for (int i = 7; i >= 0; --i) raw = (raw << 8) | record[kArpSizeOffset + i];
  const std::int64_t size = static_cast<std::int64_t>(raw);
  return size < 0 ? 0 : size;
}

std::u16string ArpRecord_IconPath(const unsigned char* record, std::size_t length) {
  std::u16string path;
  if (!record) return path;
  // An odd trailing byte is ignored, and the size test caps the path at 1023 units.
  for (std::size_t at = kArpIconPathOffset; at + 1 < length && path.size() + 1 < kArpIconPathMaxUnits;
       at += 2) {
    const char16_t unit = static_cast<char16_t>(record[at] | (record[at + 1] << 8));
    if (unit == 0) break;
    path.push_back(unit);
  }
  return path;
}

std::string FormatSizeText(std::int64_t size) {
  char text[64];
  if (size <= 0) return std::string();
  if (size < 1024) {
    std::snprintf(text, sizeof text, "%d Bytes", static_cast<int>(size));
  } else if (size < 1048576) {
    // For example, 1536 bytes gives 1536 / 1024 = 1.5, printed as "1.5 KB".
    std::snprintf(text, sizeof text, "%1.1f KB", static_cast<double>(size) / 1024.0);
  } else if (size < 1073741824) {
    std::snprintf(text, sizeof text, "%1.1f MB", static_cast<double>(size) / 1048576.0);
  } else {
    std::snprintf(text, sizeof text, "%1.1f GB", static_cast<double>(size) / 1073741824.0);
  }
  return text;
}
