#include "backup/entry_key_name.h"

std::string EntryKeyBaseName(std::string_view applicationName) {
  std::string name(applicationName.substr(0, kMaxRegistryKeyName - kEntryKeyCounterDigits));
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == '\\') c = kKeyNameBackslashStandIn;
  }
  return name;
}

std::string EntryKeyName(std::string_view applicationName, int counter) {
  return EntryKeyBaseName(applicationName) + std::to_string(counter);
}
