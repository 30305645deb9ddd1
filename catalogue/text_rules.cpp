/*
 * Applies the header's byte rules: blank tests, case comparison handed to the case-fold module,
 * A-Z lowering, and a cut length that backs off to a UTF-8 character's start, which the bounded
 * copy uses to fill fixed buffers.
 */
#include "catalogue/text_rules.h"

#include <cstring>

#include "catalogue/case_fold.h"

namespace {

bool IsContinuationByte(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the UTF-8 character a lead byte starts; 0 for a byte that starts none.
std::size_t Utf8SequenceLength(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

int STR_HasVisibleCharsA(const char* text) {
  if (!text) return 0;
  for (const char* p = text; *p; ++p) {
    if (!IsBlankByte(*p)) return 1;
  }
  return 0;
}

int STR_CompareNoCaseA(const char* a, const char* b) { return CaseFold_Compare(a, b); }

bool STR_EqualNoCase(std::string_view a, std::string_view b) { return CaseFold_Equal(a, b); }

void STR_FoldLowerA(char* text) {
  for (; *text; ++text) *text = FoldLowerA(*text);
}

bool STR_IsPlainAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

std::size_t STR_CutLength(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text.size();
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  // Only a continuation byte right behind the limit can mean a character cut in two.
  if (!IsContinuationByte(byte(limit))) return limit;
  std::size_t lead = limit;
  while (lead > 0 && limit - lead < 3 && IsContinuationByte(byte(lead - 1))) --lead;
  if (lead == 0) return limit;
  --lead;
  const std::size_t length = Utf8SequenceLength(byte(lead));
  // A sequence that ends at or before the limit, runs past the text, or is not UTF-8 leaves the
  // cut at the limit.
  if (length == 0 || lead + length <= limit || lead + length > text.size()) return limit;
  for (std::size_t i = lead + 1; i < lead + length; ++i)
    if (!IsContinuationByte(byte(i))) return limit;
  return lead;
}

std::size_t STR_CopyBounded(char* dst, std::size_t capacity, std::string_view src) {
  if (capacity == 0) return 0;
  // One byte stays free for the terminator.
  const std::size_t n = STR_CutLength(src, capacity - 1);
  if (n) std::memcpy(dst, src.data(), n);
  dst[n] = '\0';
  return n;
}
