/*
 * Folds UTF-8 text code point by code point through a sorted table of runs, and compares or
 * prefix-matches texts by their foldings. Each entry point first checks whether its input is plain
 * ASCII. If so, it handles A-Z directly and never decodes. Otherwise it decodes each well-formed
 * character, folds it through the table and re-encodes it, copying any stray byte unchanged.
 * Compare and StartsWith both work on the folded strings, so two texts spelled with different
 * cases give the same result.
 */
#include "catalogue/case_fold.h"

#include <algorithm>
#include <cstring>

namespace {

// A run covers first, first+stride, first+2*stride and so on up to last; each of these folds to
// itself plus delta. Code points between the steps are not folded.
struct FoldRun {
  std::uint32_t first;
  std::uint32_t last;
  std::uint32_t stride;
  std::int32_t delta;
};

// The runs must be sorted by first and must not overlap, because the upper_bound lookup relies on
// both.
constexpr FoldRun kFoldRuns[] = {
#include "catalogue/case_fold_table.inc"
};

// One well-formed UTF-8 character at text[at]: its code point and length; 0 for anything else
// (a stray continuation byte, an overlong form, a surrogate, a truncated sequence).
std::size_t DecodeUtf8(std::string_view text, std::size_t at, std::uint32_t* codePoint) {
  // A precondition is at < text.size(), since the lead byte is read unchecked.
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  std::size_t length;
  std::uint32_t value;
  if (lead < 0x80) {
    *codePoint = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is treated as invalid.
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return 0;
    value = (value << 6) | (next & 0x3F);
  }
  // This rejects overlong three- and four-byte forms, UTF-16 surrogates and values above 0x10FFFF.
  if ((length == 3 && (value < 0x800 || (value >= 0xD800 && value <= 0xDFFF))) ||
      (length == 4 && (value < 0x10000 || value > 0x10FFFF)))
    return 0;
  *codePoint = value;
  return length;
}

void EncodeUtf8(std::uint32_t value, std::string* out) {
  // The value is chosen by byte length; the input must not exceed 0x10FFFF.
  if (value < 0x80) {
    *out += static_cast<char>(value);
  } else if (value < 0x800) {
    *out += static_cast<char>(0xC0 | (value >> 6));
    *out += static_cast<char>(0x80 | (value & 0x3F));
  } else if (value < 0x10000) {
    *out += static_cast<char>(0xE0 | (value >> 12));
    *out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (value & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (value >> 18));
    *out += static_cast<char>(0x80 | ((value >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (value & 0x3F));
  }
}

bool IsPlainAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::uint32_t CaseFold_CodePoint(std::uint32_t codePoint) {
  if (codePoint < 0x80) return codePoint >= 'A' && codePoint <= 'Z' ? codePoint + 32 : codePoint;
  // The last run that starts at or before the code point is the only one that can hold it.
  const FoldRun* run =
      std::upper_bound(std::begin(kFoldRuns), std::end(kFoldRuns), codePoint,
                       [](std::uint32_t value, const FoldRun& r) { return value < r.first; });
  if (run == std::begin(kFoldRuns)) return codePoint;
  --run;
  // For a run with first 0x100, last 0x10E, stride 2 and delta 1, 0x104 folds to 0x105, while
  // 0x105 and 0x110 stay as they are.
  if (codePoint > run->last || (codePoint - run->first) % run->stride != 0) return codePoint;
  return static_cast<std::uint32_t>(static_cast<std::int64_t>(codePoint) + run->delta);
}

std::string CaseFold_Utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // All-ASCII text is folded byte by byte, giving the same result as the decoding loop below
  // without the decoding work.
  if (IsPlainAscii(text)) {
    for (char c : text) out += FoldAscii(c);
    return out;
  }
  for (std::size_t at = 0; at < text.size();) {
    std::uint32_t codePoint = 0;
    const std::size_t length = DecodeUtf8(text, at, &codePoint);
    // An invalid byte is copied alone and decoding resumes at the next byte, so one bad byte does
    // not swallow a valid character after it.
    if (length == 0) {
      out += text[at++];
      continue;
    }
    EncodeUtf8(CaseFold_CodePoint(codePoint), &out);
    at += length;
  }
  return out;
}

int CaseFold_Compare(std::string_view a, std::string_view b) {
  // With both texts ASCII, this compares in place without building folded copies; unsigned bytes
  // keep the order the memcmp path would give.
  if (IsPlainAscii(a) && IsPlainAscii(b)) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
      const unsigned char x = static_cast<unsigned char>(FoldAscii(a[i]));
      const unsigned char y = static_cast<unsigned char>(FoldAscii(b[i]));
      if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
  }
  const std::string x = CaseFold_Utf8(a), y = CaseFold_Utf8(b);
  const int order = std::memcmp(x.data(), y.data(), std::min(x.size(), y.size()));
  if (order != 0) return order < 0 ? -1 : 1;
  // When one folding is a prefix of the other, the shorter one sorts first.
  return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
}

bool CaseFold_Equal(std::string_view a, std::string_view b) { return CaseFold_Compare(a, b) == 0; }

bool CaseFold_StartsWith(std::string_view text, std::string_view prefix) {
  const std::string folded = CaseFold_Utf8(text), start = CaseFold_Utf8(prefix);
  if (folded.size() < start.size() || folded.compare(0, start.size(), start) != 0) return false;
  // The match must end where a character of the folded text ends.
  std::size_t at = 0;
  // This steps through the folded text character by character. If the prefix ends inside a
  // multi-byte character, at overshoots. For example, folded "é" is C3 A9 and a prefix of the lone
  // byte C3 matches bytewise, but the step is 2, so at is 2, not 1, and the result is false.
  while (at < start.size()) {
    std::uint32_t codePoint = 0;
    const std::size_t length = DecodeUtf8(folded, at, &codePoint);
    at += length ? length : 1;
  }
  return at == start.size();
}
