#include "catalogue/text_rules.h"

#include <cstring>

int STR_HasVisibleCharsA(const char* text) {
  if (!text) return 0;
  for (const char* p = text; *p; ++p) {
    if (!IsBlankByte(*p)) return 1;
  }
  return 0;
}

int STR_CompareNoCaseA(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const unsigned char ca = static_cast<unsigned char>(FoldLowerA(*a));
    const unsigned char cb = static_cast<unsigned char>(FoldLowerA(*b));
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
}

void STR_FoldLowerA(char* text) {
  for (; *text; ++text) *text = FoldLowerA(*text);
}

std::size_t STR_CopyBounded(char* dst, std::size_t capacity, std::string_view src) {
  if (capacity == 0) return 0;
  const std::size_t n = src.size() < capacity - 1 ? src.size() : capacity - 1;
  if (n) std::memcpy(dst, src.data(), n);
  dst[n] = '\0';
  return n;
}
