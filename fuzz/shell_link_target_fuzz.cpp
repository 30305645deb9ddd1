// Fuzzes the reader of a shell link's stored local path, two ways on every input:
//
//   as link bytes   any bytes; a path the reader accepts must be the two texts the link info block
//                   names (base path at its offset, common path suffix at its offset, both ending
//                   inside the block), joined: never bytes from outside the block.
//   as a recipe     byte 0 picks the link flags, byte 1 the link info flags, byte 2 the id list's
//                   length and byte 3 where to cut the file; the rest is the base path, a zero byte,
//                   the suffix. The link is built as the shell writes one (tests/support) and read
//                   back: the stored path comes back exactly when the link stores a whole local path
//                   in ASCII, and a file cut before the end of its link info is refused.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/support/shell_link_bytes.h"
#include "workflows/shell_link_target.h"

namespace {

std::uint32_t U32(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
         (static_cast<std::uint32_t>(at[2]) << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}

// The zero-terminated text at offset inside block[0, size), or false.
bool TextInside(const std::uint8_t* block, std::size_t size, std::uint32_t offset, std::string* text) {
  if (offset >= size) return false;
  const void* end = std::memchr(block + offset, 0, size - offset);
  if (!end) return false;
  text->assign(reinterpret_cast<const char*>(block + offset),
               static_cast<const std::uint8_t*>(end) - (block + offset));
  return true;
}

std::string Joined(const std::string& base, const std::string& suffix) {
  if (suffix.empty() || base.back() == '\\') return base + suffix;
  return base + '\\' + suffix;
}

bool Ascii(const std::string& text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

void CheckAsLinkBytes(const std::uint8_t* data, std::size_t size) {
  std::string target = "untouched";
  if (!ShellLink_LocalTarget(data, size, &target)) {
    if (target != "untouched") std::abort();
    return;
  }
  // Where the block lies, found here from the format itself.
  if (size < 0x4C) std::abort();
  std::size_t at = 0x4C;
  if (U32(data + 0x14) & test_link::kHasIdList) {
    if (size < at + 2) std::abort();
    at += 2 + (data[at] | (static_cast<std::size_t>(data[at + 1]) << 8));
  }
  if (size < at + 28) std::abort();
  const std::uint8_t* info = data + at;
  const std::uint32_t infoSize = U32(info);
  if (infoSize > size - at) std::abort();
  std::string base, suffix;
  if (!TextInside(info, infoSize, U32(info + 16), &base) ||
      !TextInside(info, infoSize, U32(info + 24), &suffix))
    std::abort();
  if (base.empty() || target != Joined(base, suffix)) std::abort();
}

void CheckAsRecipe(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return;
  test_link::LinkParts parts;
  static const std::uint32_t kFlagBits[] = {
      test_link::kHasIdList,       test_link::kHasLinkInfo,    0x10, 0x80,
      test_link::kForceNoLinkInfo, test_link::kHasExpandString};
  parts.flags = 0;
  for (int bit = 0; bit < 6; ++bit)
    if (data[0] & (1u << bit)) parts.flags |= kFlagBits[bit];
  parts.infoFlags = data[1] & 0x03;
  parts.idList.assign(data[2], '\x5A');
  parts.trailing.clear();
  const std::string rest(reinterpret_cast<const char*>(data + 4), size - 4);
  const std::size_t zero = rest.find('\0');
  const std::string base = rest.substr(0, zero);
  std::string suffix = zero == std::string::npos ? "" : rest.substr(zero + 1);
  suffix = suffix.substr(0, suffix.find('\0'));
  const std::string link = test_link::ShellLinkBytes(base, suffix, parts);

  const bool stored = (parts.flags & test_link::kHasLinkInfo) &&
                      !(parts.flags & (test_link::kForceNoLinkInfo | test_link::kHasExpandString)) &&
                      (parts.infoFlags & test_link::kVolumeIdAndLocalBasePath) && !base.empty() &&
                      Ascii(base) && Ascii(suffix);
  std::string target;
  const bool read =
      ShellLink_LocalTarget(reinterpret_cast<const unsigned char*>(link.data()), link.size(), &target);
  if (read != stored || (read && target != Joined(base, suffix))) std::abort();

  // Cut anywhere: before the end of the link info (the file's end here) nothing is read.
  const std::size_t cut = link.size() * data[3] / 256;
  std::string cutTarget = "untouched";
  if (ShellLink_LocalTarget(reinterpret_cast<const unsigned char*>(link.data()), cut, &cutTarget) ||
      cutTarget != "untouched")
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CheckAsLinkBytes(data, size);
  CheckAsRecipe(data, size);
  return 0;
}
