#include "workflows/shell_link_target.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr std::uint32_t kHeaderSize = 0x4C;
constexpr unsigned char kLinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                          0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
constexpr std::uint32_t kHasIdList = 0x01;
constexpr std::uint32_t kHasLinkInfo = 0x02;
constexpr std::uint32_t kHasExpandString = 0x200;  // the target is built from environment variables
constexpr std::uint32_t kForceNoLinkInfo = 0x100;
constexpr std::uint32_t kVolumeIdAndLocalBasePath = 0x01;
constexpr std::size_t kLinkInfoFixedSize = 28;

std::uint32_t U32(const unsigned char* at) {
  return static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
         (static_cast<std::uint32_t>(at[2]) << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}

// The zero-terminated text at offset within [0, size); false when it does not end inside.
bool Text(const unsigned char* bytes, std::size_t size, std::size_t offset, std::string* text) {
  if (offset >= size) return false;
  const void* end = std::memchr(bytes + offset, 0, size - offset);
  if (!end) return false;
  text->assign(reinterpret_cast<const char*>(bytes + offset),
               static_cast<const unsigned char*>(end) - (bytes + offset));
  return true;
}

}  // namespace

bool ShellLink_LocalTarget(const unsigned char* bytes, std::size_t size, std::string* target) {
  if (!bytes || size < kHeaderSize || U32(bytes) != kHeaderSize ||
      std::memcmp(bytes + 4, kLinkClsid, 16) != 0)
    return false;
  const std::uint32_t flags = U32(bytes + 0x14);
  if (!(flags & kHasLinkInfo) || (flags & (kHasExpandString | kForceNoLinkInfo))) return false;
  std::size_t at = kHeaderSize;
  if (flags & kHasIdList) {
    if (size - at < 2) return false;
    at += 2 + (static_cast<std::size_t>(bytes[at]) | (static_cast<std::size_t>(bytes[at + 1]) << 8));
    if (at > size) return false;
  }
  if (size - at < kLinkInfoFixedSize) return false;
  const unsigned char* info = bytes + at;
  const std::uint32_t infoSize = U32(info);
  if (infoSize < kLinkInfoFixedSize || infoSize > size - at) return false;
  if (!(U32(info + 8) & kVolumeIdAndLocalBasePath)) return false;
  std::string base, suffix;
  if (!Text(info, infoSize, U32(info + 16), &base) || !Text(info, infoSize, U32(info + 24), &suffix) ||
      base.empty())
    return false;
  // These paths are in the code page of the machine that made the link, not necessarily the
  // process's: one outside ASCII is left to the link object, which hands it over converted.
  for (const std::string* part : {&base, &suffix})
    for (char c : *part)
      if (static_cast<unsigned char>(c) >= 0x80) return false;
  // The suffix continues the base path; a base that names a drive root already ends in '\'.
  if (!suffix.empty() && base.back() != '\\') base += '\\';
  *target = base + suffix;
  return true;
}
