// Shell link (.lnk) files built byte by byte, as the shell writes one for a local file: the header, an
// id list, the link info with the stored local path (base path and common path suffix), and whatever
// follows it. Platform-free: the reader's tests and its fuzz target build their links here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace test_link {

// Link flags of a link to a local file: an id list, link info, a relative path, Unicode strings.
constexpr std::uint32_t kLocalFileFlags = 0x93;
constexpr std::uint32_t kHasIdList = 0x01;
constexpr std::uint32_t kHasLinkInfo = 0x02;
constexpr std::uint32_t kForceNoLinkInfo = 0x100;
constexpr std::uint32_t kHasExpandString = 0x200;
// Link info flags: the volume id and local base path are there (else only a network target is).
constexpr std::uint32_t kVolumeIdAndLocalBasePath = 0x01;

struct LinkParts {
  std::uint32_t flags = kLocalFileFlags;
  std::uint32_t infoFlags = kVolumeIdAndLocalBasePath;
  std::string idList = std::string("\xAA\xBB\x00\x00", 4);  // written when flags hold kHasIdList
  std::string trailing = "trailing string data";            // what follows the link info
};

inline void Put32(std::string& out, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>(value >> (8 * i));
}

// The link; base and suffix are stored as given, each followed by its terminating zero.
inline std::string ShellLinkBytes(const std::string& base, const std::string& suffix,
                                  const LinkParts& parts = LinkParts()) {
  std::string bytes(0x4C, '\0');
  Put32(bytes, 0, 0x4C);
  const unsigned char clsid[16] = {0x01, 0x14, 0x02, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
  bytes.replace(4, 16, reinterpret_cast<const char*>(clsid), 16);
  Put32(bytes, 0x14, parts.flags);
  if (parts.flags & kHasIdList) {
    bytes += static_cast<char>(parts.idList.size() & 0xFF);
    bytes += static_cast<char>((parts.idList.size() >> 8) & 0xFF);
    bytes += parts.idList;
  }
  std::string info(28, '\0');
  info += std::string("\x10\x00\x00\x00\x03\x00\x00\x00\x00\x00\x00\x00\x10\x00\x00\x00", 16);  // volume id
  const std::size_t baseAt = info.size();
  info += base + '\0';
  const std::size_t suffixAt = info.size();
  info += suffix + '\0';
  Put32(info, 0, static_cast<std::uint32_t>(info.size()));
  Put32(info, 4, 28);
  Put32(info, 8, parts.infoFlags);
  Put32(info, 12, 28);
  Put32(info, 16, static_cast<std::uint32_t>(baseAt));
  Put32(info, 24, static_cast<std::uint32_t>(suffixAt));
  return bytes + info + parts.trailing;
}

// A link with other flags, everything else as the shell writes it.
inline std::string ShellLinkBytes(const std::string& base, const std::string& suffix, std::uint32_t flags,
                                  std::uint32_t infoFlags = kVolumeIdAndLocalBasePath) {
  LinkParts parts;
  parts.flags = flags;
  parts.infoFlags = infoFlags;
  return ShellLinkBytes(base, suffix, parts);
}

}  // namespace test_link
