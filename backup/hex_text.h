// Hexadecimal text as the program's own files write it (leftover manifests, install traces): digits
// in upper case only, numbers at a fixed width, bytes two digits each. Readers take exactly that
// spelling, so that every value has one text and a file altered by hand is noticed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The value of one upper-case hexadecimal digit; -1 for anything else.
int HexText_Digit(char c);
// value in exactly `digits` digits (the higher ones cut off).
std::string HexText_Number(std::uint64_t value, int digits);
// True when text is exactly `digits` upper-case digits; *value then holds them.
bool HexText_ParseNumber(std::string_view text, std::size_t digits, std::uint64_t* value);
// Every byte as two digits.
std::string HexText_Bytes(std::string_view bytes);
// The bytes of an even run of upper-case digits; false, *bytes untouched, for anything else.
bool HexText_ParseBytes(std::string_view text, std::string* bytes);
