// The Add/Remove Programs cache record ("SlowInfoCache"), as Windows writes it, little-endian:
//
//   offset  size  content
//        0     8  header words                       (not read)
//        8     8  installed size in bytes, signed 64-bit; negative means unknown
//       16    12  usage data                         (not read)
//       28  2048  icon source path, UTF-16LE, ending in a 0 unit (at most 1024 units with it)
//
// At most kArpRecordSize bytes are read; a shorter value fills the front of the record. This module
// decodes the record and turns a size into the text of the list's Size column.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr std::size_t kArpRecordSize = 2076;
constexpr std::size_t kArpSizeOffset = 8;
constexpr std::size_t kArpIconPathOffset = 28;
constexpr std::size_t kArpIconPathMaxUnits = 1024;

// The installed size of a record of `length` valid bytes: the whole signed 64-bit field, 0 when it is
// negative or the record is too short to hold it.
std::int64_t ArpRecord_Size(const unsigned char* record, std::size_t length);

// The icon path's UTF-16 units without the terminator: up to the first 0 unit, the end of the valid
// bytes, or 1023 units, whichever comes first.
std::u16string ArpRecord_IconPath(const unsigned char* record, std::size_t length);

// The Size column's text: empty for 0 or less, "%d Bytes" below 1 KiB, "%1.1f KB" below 1 MiB,
// "%1.1f MB" below 1 GiB and "%1.1f GB" from there on.
std::string FormatSizeText(std::int64_t size);
