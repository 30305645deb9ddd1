/*
 * Writes and reads upper-case hexadecimal, as fixed-width numbers or as byte strings of two digits
 * each; the parsers refuse any other length or digit.
 */
#include "backup/hex_text.h"

namespace {
constexpr char kDigits[] = "0123456789ABCDEF";
}  // namespace

int HexText_Digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  // Lower-case digits get -1 too, so a file retyped in lower case fails to parse.
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string HexText_Number(std::uint64_t value, int digits) {
  std::string out(static_cast<std::size_t>(digits), '0');
  // Fills from the last digit leftwards, shifting four bits a step: 0x1A3 in 2 digits gives "A3",
  // its highest digit dropped.
  for (int i = digits; i-- > 0; value >>= 4) out[static_cast<std::size_t>(i)] = kDigits[value & 15];
  return out;
}

bool HexText_ParseNumber(std::string_view text, std::size_t digits, std::uint64_t* value) {
  if (text.size() != digits) return false;
  std::uint64_t result = 0;
  for (char c : text) {
    const int digit = HexText_Digit(c);
    if (digit < 0) return false;
    result = result * 16 + static_cast<unsigned>(digit);
  }
  *value = result;
  return true;
}

std::string HexText_Bytes(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char c : bytes) {
    // High half first: byte 0x5C becomes "5C".
    out += kDigits[static_cast<unsigned char>(c) >> 4];
    out += kDigits[static_cast<unsigned char>(c) & 15];
  }
  return out;
}

bool HexText_ParseBytes(std::string_view text, std::string* bytes) {
  if (text.size() % 2 != 0) return false;
  std::string out;
  out.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = HexText_Digit(text[i]), low = HexText_Digit(text[i + 1]);
    if (high < 0 || low < 0) return false;
    out.push_back(static_cast<char>(high * 16 + low));
  }
  *bytes = std::move(out);
  return true;
}
