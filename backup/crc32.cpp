/*
 * Computes the standard reflected CRC-32 checksum of a byte range, using a 256-entry lookup table
 * that is built once, on first use.
 */
#include "backup/crc32.h"

namespace {

struct Crc32Table {
  std::uint32_t entries[256];
};

Crc32Table MakeTable() {
  Crc32Table table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table.entries[i] = c;
  }
  return table;
}

}  // namespace

std::uint32_t Crc32_Update(std::uint32_t crc, std::string_view bytes) {
  static const Crc32Table table = MakeTable();
  // Inverting on entry and on exit lets a call continue from the previous call's result; a fresh
  // checksum starts from 0.
  crc = ~crc;
  for (char c : bytes) crc = table.entries[(crc ^ static_cast<unsigned char>(c)) & 0xFF] ^ (crc >> 8);
  return ~crc;
}
