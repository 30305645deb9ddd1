// Test side of the backup layout: a raw builder that lays records out exactly as the file format
// describes them, with no checks, so tests can write files the program must refuse, and the golden
// files beside this header.
#pragma once

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>

namespace backup_bytes {

inline std::string U32(std::uint32_t n) {
  std::string s;
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((n >> (8 * i)) & 0xff));
  return s;
}

inline std::string Header(std::uint32_t infotagCount, std::uint32_t version = 1) {
  return "aubackup" + U32(version) + U32(infotagCount);
}

inline std::string Tag(const std::string& name, const std::string& data) {
  return U32(static_cast<std::uint32_t>(name.size())) + U32(static_cast<std::uint32_t>(data.size())) + name +
         data;
}

inline std::string Value(const std::string& name, std::uint32_t type, const std::string& data) {
  return U32(static_cast<std::uint32_t>(name.size())) + U32(type) +
         U32(static_cast<std::uint32_t>(data.size())) + name + data;
}

inline std::string Key(const std::string& name, std::initializer_list<std::string> subkeys,
                       std::initializer_list<std::string> values) {
  std::string out = U32(static_cast<std::uint32_t>(subkeys.size())) +
                    U32(static_cast<std::uint32_t>(values.size())) +
                    U32(static_cast<std::uint32_t>(name.size())) + name;
  for (const std::string& s : subkeys) out += s;
  for (const std::string& v : values) out += v;
  return out;
}

inline std::string S(const char* text) { return std::string(text) + '\0'; }  // text with its terminator

// The file in tests/backup/golden/, found from this header's own path (under Wine through drive Z:).
inline std::string Golden(const char* name) {
  std::string dir = __FILE__;
  dir.resize(dir.find_last_of("/\\") + 1);
#ifdef _WIN32
  if (!dir.empty() && dir[0] == '/') dir = "Z:" + dir;
#endif
  std::ifstream in(dir + "golden/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace backup_bytes
