// The byte rules every text of the program follows, in one place:
//  - a blank is a byte that, read as a signed 8-bit number, is 32 or less (so 128-255 are blanks too);
//  - lower-casing folds A-Z only; case-insensitive comparison folds A-Z and compares bytes unsigned.
// Also the one bounded copy used wherever a fixed-size buffer is observable.
#pragma once

#include <cstddef>
#include <string_view>

inline bool IsBlankByte(char c) { return static_cast<signed char>(c) <= 32; }

inline char FoldLowerA(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// 1 when the text is present and holds at least one visible byte (signed value above 32), else 0.
int STR_HasVisibleCharsA(const char* text);

// _stricmp semantics: A-Z folded to a-z, bytes compared as unsigned. Negative, 0 or positive.
int STR_CompareNoCaseA(const char* a, const char* b);

// Folds A-Z to a-z in place.
void STR_FoldLowerA(char* text);

// Copies src into dst of capacity bytes, cutting it to capacity - 1 bytes, always terminating.
// Returns the number of bytes copied (without the terminator). capacity 0 writes nothing.
std::size_t STR_CopyBounded(char* dst, std::size_t capacity, std::string_view src);
