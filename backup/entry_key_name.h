// The key name of a new uninstall entry: the application name upper-cased, followed by a counter
// (0 to 159) that makes it unique below the uninstall key. A key name is one name, not a path, and
// the registry takes at most 255 characters: a backslash in the application name becomes an
// underscore, and the name is cut so that the longest counter still fits.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

constexpr int kEntryKeyCounters = 160;
constexpr std::size_t kMaxRegistryKeyName = 255;
constexpr std::size_t kEntryKeyCounterDigits = 3;  // "159"
constexpr char kKeyNameBackslashStandIn = '_';

// The name part, without the counter: upper-cased (a-z only), backslashes replaced, at most
// kMaxRegistryKeyName - kEntryKeyCounterDigits bytes, cut between characters.
std::string EntryKeyBaseName(std::string_view applicationName);

// The base name followed by the decimal counter.
std::string EntryKeyName(std::string_view applicationName, int counter);
