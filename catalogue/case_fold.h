// The one case rule of the program, for every script: Unicode simple case folding (each code point to
// one code point, lower case; for ASCII exactly A-Z to a-z), applied to UTF-8 text. Two texts are the
// same regardless of case when their foldings are equal, and ordered by their foldings compared as
// unsigned bytes. Paths, registry key and value names, display names, entry arguments, the search and
// the list's order all use it, so "ÄRZTEBÜRO" and "ärztebüro" are one folder everywhere, as they are
// to the file system and the registry.
//
// Bytes that do not form UTF-8 (text of a single-byte code page) are kept as they are, so such text
// still folds A-Z. Turkic dotted and dotless i are not folded into each other (İ stays İ), as the
// platform leaves them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The simple folding of one code point (itself when it has none).
std::uint32_t CaseFold_CodePoint(std::uint32_t codePoint);

// The folded text: every well-formed UTF-8 character folded, every other byte kept.
std::string CaseFold_Utf8(std::string_view text);

// Negative, 0 or positive: the foldings compared as unsigned bytes.
int CaseFold_Compare(std::string_view a, std::string_view b);

// Whether the texts are the same regardless of case.
bool CaseFold_Equal(std::string_view a, std::string_view b);

// Whether text begins with prefix regardless of case (prefix ends on a character boundary of text).
bool CaseFold_StartsWith(std::string_view text, std::string_view prefix);
