// A small, strict reader of the .reg files backup/reg_file.h writes, for the tests and the fuzz target:
// written apart from the writer, after the rules regedit reads by, so that a file the writer gets
// wrong does not read back as what it was meant to hold. It refuses whatever it does not expect. The
// system's own regedit is the real yardstick: tests/backup/reg_twin/ imports the twins with it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/key_tree.h"

struct RegReadKey {
  std::string path;  // the full path of the section, UTF-8
  std::vector<KeyTreeValue> values;
  bool operator==(const RegReadKey& o) const { return path == o.path && values == o.values; }
};

namespace regread {

inline void PutUtf8(std::string& out, std::uint32_t p) {
  if (p < 0x80) {
    out.push_back(static_cast<char>(p));
  } else if (p < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (p >> 6)));
    out.push_back(static_cast<char>(0x80 | (p & 0x3F)));
  } else if (p < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (p >> 12)));
    out.push_back(static_cast<char>(0x80 | ((p >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (p & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (p >> 18)));
    out.push_back(static_cast<char>(0x80 | ((p >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((p >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (p & 0x3F)));
  }
}

// UTF-16LE bytes as UTF-8; false for an odd length or an unpaired surrogate.
inline bool Utf16LeToUtf8(std::string_view bytes, std::string* out) {
  if (bytes.size() % 2) return false;
  out->clear();
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    std::uint32_t unit =
        static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
    if (unit >= 0xDC00 && unit <= 0xDFFF) return false;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 3 >= bytes.size()) return false;
      const std::uint32_t low =
          static_cast<unsigned char>(bytes[i + 2]) | (static_cast<unsigned char>(bytes[i + 3]) << 8);
      if (low < 0xDC00 || low > 0xDFFF) return false;
      unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    }
    PutUtf8(*out, unit);
  }
  return true;
}

inline int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;  // regedit writes lower case; so does the writer
}

// A quoted text starting at text[*at] == '"', with \\ and \" escaped; *at moves past the closing quote.
inline bool Quoted(std::string_view text, std::size_t* at, std::string* out) {
  if (*at >= text.size() || text[*at] != '"') return false;
  out->clear();
  for (std::size_t i = *at + 1; i < text.size(); ++i) {
    if (text[i] == '"') {
      *at = i + 1;
      return true;
    }
    if (text[i] == '\\') {
      if (++i == text.size() || (text[i] != '\\' && text[i] != '"')) return false;
    }
    out->push_back(text[i]);
  }
  return false;
}

}  // namespace regread

// Reads a whole file: the byte order mark, UTF-16LE, CR LF lines, the signature, then sections of
// values. Comment and empty lines are skipped. False for anything else.
inline bool RegRead(std::string_view bytes, std::vector<RegReadKey>* keys) {
  using namespace regread;
  if (bytes.size() < 2 || bytes.substr(0, 2) != std::string_view("\xFF\xFE", 2)) return false;
  std::string text;
  if (!Utf16LeToUtf8(bytes.substr(2), &text)) return false;
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) return false;  // every line ends with CR LF
    lines.push_back(text.substr(start, end - start));
    if (lines.back().find_first_of("\r\n") != std::string::npos) return false;
    start = end + 2;
  }
  if (lines.empty() || lines[0] != "Windows Registry Editor Version 5.00") return false;
  keys->clear();
  for (std::size_t l = 1; l < lines.size(); ++l) {
    std::string line = lines[l];
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      if (line.back() != ']' || line.size() < 3) return false;
      keys->push_back({line.substr(1, line.size() - 2), {}});
      continue;
    }
    if (keys->empty()) return false;
    KeyTreeValue value;
    std::size_t at = 0;
    if (line[0] == '@') {
      at = 1;
    } else if (!Quoted(line, &at, &value.name) || value.name.empty()) {
      return false;  // the default value is written as @ only
    }
    if (at >= line.size() || line[at++] != '=') return false;
    const std::string data = line.substr(at);
    if (!data.empty() && data[0] == '"') {
      std::size_t end = 0;
      std::string quoted;
      if (!Quoted(data, &end, &quoted) || end != data.size()) return false;
      value.type = 1;
      value.data = quoted + std::string(1, '\0');
    } else if (data.compare(0, 6, "dword:") == 0) {
      if (data.size() != 14) return false;
      std::uint32_t number = 0;
      for (std::size_t i = 6; i < 14; ++i) {
        const int digit = HexDigit(data[i]);
        if (digit < 0) return false;
        number = number * 16 + static_cast<std::uint32_t>(digit);
      }
      value.type = 4;
      for (int i = 0; i < 4; ++i) value.data.push_back(static_cast<char>((number >> (8 * i)) & 0xFF));
    } else if (data.compare(0, 4, "hex:") == 0 || data.compare(0, 4, "hex(") == 0) {
      std::size_t pos = 4;
      if (data[3] == '(') {
        const std::size_t close = data.find("):", 4);
        if (close == std::string::npos || close == 4 || close > 12) return false;
        std::uint32_t type = 0;
        for (std::size_t i = 4; i < close; ++i) {
          const int digit = HexDigit(data[i]);
          if (digit < 0 || (i == 4 && digit == 0 && close > 5)) return false;
          type = type * 16 + static_cast<std::uint32_t>(digit);
        }
        value.type = type;
        pos = close + 2;
      } else {
        value.type = 3;
      }
      // The bytes, over continuation lines: "xx," ... a line ending in ",\" goes on after two blanks.
      std::string hex = data.substr(pos);
      while (!hex.empty() && hex.back() == '\\') {
        if (++l == lines.size() || lines[l].compare(0, 2, "  ") != 0) return false;
        hex.pop_back();
        if (hex.empty() || hex.back() != ',') return false;
        hex += lines[l].substr(2);
      }
      std::string bytesOut;
      for (std::size_t i = 0; i < hex.size(); i += 3) {
        const int high = HexDigit(hex[i]);
        const int low = i + 1 < hex.size() ? HexDigit(hex[i + 1]) : -1;
        if (high < 0 || low < 0) return false;
        if (i + 2 < hex.size() && hex[i + 2] != ',') return false;
        if (i + 2 == hex.size() - 1) return false;  // a trailing comma
        bytesOut.push_back(static_cast<char>(high * 16 + low));
      }
      if (value.type == 1 || value.type == 2 || value.type == 7) {
        if (!Utf16LeToUtf8(bytesOut, &value.data)) return false;
      } else {
        value.data = bytesOut;
      }
    } else {
      return false;
    }
    keys->back().values.push_back(std::move(value));
  }
  return true;
}

// The sections a tree gives below parent, in the order the writer writes them: a key, then its
// subkeys.
inline void RegReadFlatten(const std::string& parent, const KeyTree& tree, std::vector<RegReadKey>* out) {
  const std::string path = parent + "\\" + tree.name;
  out->push_back({path, tree.values});
  for (const KeyTree& subkey : tree.subkeys) RegReadFlatten(path, subkey, out);
}
