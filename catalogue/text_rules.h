// The byte rules every text of the program follows, in one place:
//  - a blank is a control byte or the space (0 to 32); bytes of 128 and above are text, whatever the
//    code page: they are the letters of every script, one byte each in a Western code page, two to four
//    in UTF-8, which the program's texts carry when the process code page is UTF-8;
//  - case-insensitive comparison is the one case rule of catalogue/case_fold.h (Unicode simple
//    folding, then bytes compared unsigned: the list's order); FoldLowerA folds A-Z alone, for the
//    byte rules that only ever meet ASCII (switches, extensions, the uninstall command analysis);
//  - a limit that cuts a text never cuts through a UTF-8 character.
// Also the one bounded copy used wherever a fixed-size buffer is observable.
#pragma once

#include <cstddef>
#include <string_view>

inline bool IsBlankByte(char c) { return static_cast<unsigned char>(c) <= 32; }

inline char FoldLowerA(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// 1 when the text is present and holds at least one visible byte (any byte above 32), else 0.
int STR_HasVisibleCharsA(const char* text);

// The texts' case foldings (catalogue/case_fold.h) compared as unsigned bytes; for ASCII exactly
// _stricmp. Negative, 0 or positive.
int STR_CompareNoCaseA(const char* a, const char* b);

// Whether the texts are the same regardless of case (the same rule as STR_CompareNoCaseA).
bool STR_EqualNoCase(std::string_view a, std::string_view b);

// Folds A-Z to a-z in place.
void STR_FoldLowerA(char* text);

// True when every byte is below 128: such a text is the same in every code page.
bool STR_IsPlainAscii(std::string_view text);

// How many bytes of text to keep under a limit of `limit` bytes: all of it when it fits, else limit,
// moved back to the start of a UTF-8 character the limit would cut through. Bytes that do not form
// UTF-8 there (text in a single-byte code page) are cut at the limit itself.
std::size_t STR_CutLength(std::string_view text, std::size_t limit);

// Copies src into dst of capacity bytes, cutting it (STR_CutLength) to at most capacity - 1 bytes,
// always terminating. Returns the number of bytes copied (without the terminator). capacity 0 writes
// nothing.
std::size_t STR_CopyBounded(char* dst, std::size_t capacity, std::string_view src);
