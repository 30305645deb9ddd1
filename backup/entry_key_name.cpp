/*
 * Builds the key names tried for a new uninstall entry: the application name, cut and upper-cased,
 * followed by the counter that CreateNewEntryKey steps through.
 */
#include "backup/entry_key_name.h"

#include "catalogue/text_rules.h"

std::string EntryKeyBaseName(std::string_view applicationName) {
  // 255 - 3 leaves 252 bytes, so even counter 159 keeps the name within 255.
  constexpr std::size_t kRoom = kMaxRegistryKeyName - kEntryKeyCounterDigits;
  std::string name(applicationName.substr(0, STR_CutLength(applicationName, kRoom)));
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == '\\') c = kKeyNameBackslashStandIn;
  }
  return name;
}

std::string EntryKeyName(std::string_view applicationName, int counter) {
  return EntryKeyBaseName(applicationName) + std::to_string(counter);
}
