/*
 * Turns key trees into the text that regedit imports, then encodes it. RegFile_Text writes the
 * signature and the comment, and AppendKey walks each tree depth first, a key's section before its
 * subkeys. For each value, RegFile_ValueLines picks the quoted, dword or hex form, and
 * RegFile_Encode converts the whole UTF-8 text to UTF-16LE behind a byte order mark. Each name,
 * path and text is checked as UTF-8 along the way, and the first failure stops the build.
 */
#include "backup/reg_file.h"

#include <cstdint>
#include <cstdio>

#include "catalogue/case_fold.h"

namespace {

constexpr std::uint32_t kRegSz = 1;
constexpr std::uint32_t kRegBinary = 3;
constexpr std::uint32_t kRegDword = 4;

// Decodes well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF) into code
// points; false for anything else.
bool CodePoints(std::string_view text, std::u32string* out) {
  out->clear();
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    std::uint32_t point = 0;
    std::size_t length = 0;
    std::uint32_t least = 0;
    // The lead byte fixes the length and the smallest point allowed for it; 0xC0 and 0xC1 could
    // only begin overlong forms. Example: E2 82 AC gives 0x2, then 0x82, then 0x20AC, which is at
    // least 0x800 and so is accepted.
    if (lead < 0x80) {
      point = lead, length = 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      point = lead & 0x1F, length = 2, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      point = lead & 0x0F, length = 3, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      point = lead & 0x07, length = 4, least = 0x10000;
    } else {
      return false;
    }
    if (text.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      point = (point << 6) | (next & 0x3F);
    }
    // E0 80 80 decodes to 0, below 0x800, and is refused as overlong; ED A0 80 decodes to 0xD800,
    // a surrogate.
    if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
    out->push_back(point);
    i += length;
  }
  return true;
}

void AppendUtf16Le(std::string& out, std::uint32_t unit) {
  out.push_back(static_cast<char>(unit & 0xFF));
  out.push_back(static_cast<char>(unit >> 8));
}

// UTF-8 as UTF-16LE bytes.
bool Utf16Le(std::string_view text, std::string* bytes) {
  std::u32string points;
  if (!CodePoints(text, &points)) return false;
  bytes->clear();
  bytes->reserve(points.size() * 2);
  for (std::uint32_t point : points) {
    // U+1F600 minus 0x10000 is 0xF600, which gives the pair 0xD83D (0xD800+0x3D) and 0xDE00
    // (0xDC00+0x200).
    if (point >= 0x10000) {
      point -= 0x10000;
      AppendUtf16Le(*bytes, 0xD800 + (point >> 10));
      AppendUtf16Le(*bytes, 0xDC00 + (point & 0x3FF));
    } else {
      AppendUtf16Le(*bytes, point);
    }
  }
  return true;
}

// Columns as regedit counts them: UTF-16 units. The text is known to be well-formed.
std::size_t Columns(std::string_view text) {
  std::size_t columns = 0;
  for (unsigned char c : text) {
    // For example, C3 A9 counts one column, and F0 9F 98 80 counts two.
    if ((c & 0xC0) != 0x80) ++columns;  // a character starts here
    if (c >= 0xF0) ++columns;           // and takes a surrogate pair
  }
  return columns;
}

bool HasLineBreakOrZero(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

std::string Escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  for (char c : text) {
    if (c == '\\' || c == '"') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

// The text a REG_SZ's UTF-8 data holds when quotes can carry it: the data is that text and one
// terminating zero, and the text holds no control character but the tab.
bool QuotableText(const std::string& data, std::string_view* text) {
  // Data with no final zero, or with an embedded zero or line break, fails here and falls through
  // to the hex(1) form.
  if (data.empty() || data.back() != '\0') return false;
  const std::string_view body(data.data(), data.size() - 1);
  for (char c : body)
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return false;
  *text = body;
  return true;
}

// column is where the line stands before the first digit. Each comma adds 3, and at
// kRegFileWrapColumn the line breaks and goes on at column 2. The last byte gets no comma or
// break, and empty bytes add nothing.
void AppendHexBytes(std::string& out, std::string_view bytes, std::size_t column) {
  static const char kDigits[] = "0123456789abcdef";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 0xF]);
    if (i + 1 == bytes.size()) break;
    out.push_back(',');
    column += 3;
    if (column >= kRegFileWrapColumn) {
      out += "\\\r\n  ";
      column = 2;
    }
  }
}

RegFileError AppendKey(std::string& out, const std::string& parent, const KeyTree& key, int depth) {
  if (depth > kMaxKeyTreeDepth) return RegFileError::TooDeep;
  // A backslash would split the name into two keys on import, and a line break or zero would end
  // the section header.
  if (key.name.empty() || key.name.find('\\') != std::string::npos || HasLineBreakOrZero(key.name))
    return RegFileError::BadKeyName;
  std::u32string ignored;
  if (!CodePoints(key.name, &ignored)) return RegFileError::NotUtf8;
  const std::string path = parent + "\\" + key.name;
  out += "[" + path + "]\r\n";
  for (const KeyTreeValue& value : key.values) {
    const RegFileError error = RegFile_ValueLines(value, &out);
    if (error != RegFileError::None) return error;
  }
  // The empty line closes this key's section before any subkey section begins, so values always
  // follow their own key's header.
  out += "\r\n";
  for (const KeyTree& subkey : key.subkeys) {
    const RegFileError error = AppendKey(out, path, subkey, depth + 1);
    if (error != RegFileError::None) return error;
  }
  return RegFileError::None;
}

}  // namespace

RegFileError RegFile_ValueLines(const KeyTreeValue& value, std::string* lines) {
  std::u32string ignored;
  if (HasLineBreakOrZero(value.name)) return RegFileError::BadValueName;
  if (!CodePoints(value.name, &ignored)) return RegFileError::NotUtf8;
  std::string line = value.name.empty() ? "@=" : "\"" + Escaped(value.name) + "\"=";

  std::string_view text;
  if (value.type == kRegSz && QuotableText(value.data, &text)) {
    if (!CodePoints(text, &ignored)) return RegFileError::NotUtf8;
    *lines += line + "\"" + Escaped(text) + "\"\r\n";
    return RegFileError::None;
  }
  if (value.type == kRegDword && value.data.size() == 4) {
    std::uint32_t number = 0;
    // The bytes are little-endian: 78 56 34 12 gives dword:12345678.
    for (int i = 3; i >= 0; --i) number = (number << 8) | static_cast<unsigned char>(value.data[i]);
    char digits[16];
    std::snprintf(digits, sizeof digits, "dword:%08x", static_cast<unsigned>(number));
    *lines += line + digits + "\r\n";
    return RegFileError::None;
  }
  std::string bytes;
  // Types 1, 2 and 7 hold UTF-8 in the tree and are written as UTF-16LE, so a terminating zero
  // becomes 00,00; other types keep their bytes.
  const bool isText = value.type == 1 || value.type == 2 || value.type == 7;
  if (isText && !Utf16Le(value.data, &bytes)) return RegFileError::NotUtf8;
  if (value.type == kRegBinary) {
    line += "hex:";
  } else {
    char prefix[24];
    std::snprintf(prefix, sizeof prefix, "hex(%x):", static_cast<unsigned>(value.type));
    line += prefix;
  }
  // The prefix's columns, value name included, decide where the first wrap falls.
  AppendHexBytes(line, isText ? std::string_view(bytes) : std::string_view(value.data), Columns(line));
  *lines += line + "\r\n";
  return RegFileError::None;
}

RegFileError RegFile_Text(const std::vector<RegFileKey>& keys, std::string_view comment, std::string* text) {
  std::string out = std::string(kRegFileSignature) + "\r\n\r\n";
  if (!comment.empty()) {
    std::u32string ignored;
    if (HasLineBreakOrZero(comment) || !CodePoints(comment, &ignored)) return RegFileError::NotUtf8;
    out += "; " + std::string(comment) + "\r\n\r\n";
  }
  for (const RegFileKey& key : keys) {
    std::u32string ignored;
    // AppendKey adds the backslash before the tree's name itself, so a parent ending in one would
    // double it.
    if (key.parent.empty() || HasLineBreakOrZero(key.parent) || key.parent.back() == '\\')
      return RegFileError::BadKeyName;
    if (!CodePoints(key.parent, &ignored)) return RegFileError::NotUtf8;
    const RegFileError error = AppendKey(out, key.parent, key.tree, 1);
    if (error != RegFileError::None) return error;
  }
  *text = std::move(out);
  return RegFileError::None;
}

bool RegFile_Encode(std::string_view text, std::string* bytes) {
  std::string utf16;
  if (!Utf16Le(text, &utf16)) return false;
  *bytes = "\xFF\xFE" + utf16;
  return true;
}

RegFileError RegFile_Build(const std::vector<RegFileKey>& keys, std::string_view comment,
                           std::string* bytes) {
  std::string text;
  const RegFileError error = RegFile_Text(keys, comment, &text);
  if (error != RegFileError::None) return error;
  if (!RegFile_Encode(text, bytes)) return RegFileError::NotUtf8;
  return RegFileError::None;
}

std::string RegFile_FullPath(RegFilePlace place, std::string_view path) {
  const std::string root = place == RegFilePlace::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
  if (path.empty()) return root;
  const std::string full = root + "\\" + std::string(path);
  // Only Machine32OnWow rewrites the path, and only when its top key is SOFTWARE, whatever its
  // case. "Software\App" becomes HKEY_LOCAL_MACHINE\Software\WOW6432Node\App, while
  // "Software\WOW6432Node\App" and "System\App" stay as given.
  if (place != RegFilePlace::Machine32OnWow) return full;
  const std::size_t first = path.find('\\');
  const std::string_view top = path.substr(0, first);
  if (!CaseFold_Equal(top, "SOFTWARE")) return full;
  // A path already spelled in the 64-bit view's terms names the same key.
  const std::string_view rest = first == std::string_view::npos ? std::string_view() : path.substr(first + 1);
  if (CaseFold_Equal(rest.substr(0, rest.find('\\')), "WOW6432Node")) return full;
  return "HKEY_LOCAL_MACHINE\\" + std::string(top) + "\\WOW6432Node" +
         (rest.empty() ? std::string() : "\\" + std::string(rest));
}
