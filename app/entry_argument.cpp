#include "app/entry_argument.h"

#include <string>

#include "catalogue/text_rules.h"

namespace {

struct PrefixName {
  const char* prefix;
  int source;
};

// HKLM64 before HKLM would not matter (the colon ends both), but the table is the one place the
// three spellings live.
constexpr PrefixName kPrefixes[] = {
    {"HKLM", kEntrySourceMachine},
    {"HKLM64", kEntrySourceMachine64},
    {"HKCU", kEntrySourceUser},
};

bool IsBlankText(std::string_view text) {
  for (char c : text)
    if (!IsBlankByte(c)) return false;
  return true;
}

}  // namespace

bool ParseEntryArgument(std::string_view text, EntryArgument* entry, std::string* error) {
  const std::size_t colon = text.find(':');
  if (colon != std::string_view::npos) {
    for (const PrefixName& p : kPrefixes) {
      if (!STR_EqualNoCase(text.substr(0, colon), p.prefix)) continue;
      const std::string_view key = text.substr(colon + 1);
      if (key.empty() || IsBlankText(key)) {
        *error = "\"" + std::string(text) + "\" names no key after " + p.prefix + ":.";
        return false;
      }
      if (key.find('\\') != std::string_view::npos) {
        *error = "\"" + std::string(text) + "\" is no key name: an uninstall key name holds no backslash.";
        return false;
      }
      entry->source = p.source;
      entry->name.assign(key);
      return true;
    }
  }
  if (text.empty() || IsBlankText(text)) {
    *error = "An empty name names no program.";
    return false;
  }
  entry->source = kEntryAnySource;
  entry->name.assign(text);
  return true;
}

const char* EntrySourcePrefix(int source) {
  for (const PrefixName& p : kPrefixes)
    if (p.source == source) return p.prefix;
  return nullptr;
}

std::string EntryKeyLabel(int source, std::string_view keyName) {
  const char* prefix = EntrySourcePrefix(source);
  return std::string(prefix ? prefix : "?") + ":" + std::string(keyName);
}

EntryResolution ResolveEntryArgument(const EntryArgument& entry,
                                     const std::vector<EntryCandidate>& candidates) {
  EntryResolution result;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const EntryCandidate& c = candidates[i];
    const bool fits =
        entry.source == kEntryAnySource
            ? STR_EqualNoCase(c.keyName, entry.name) || STR_EqualNoCase(c.displayName, entry.name)
            : c.source == entry.source && STR_EqualNoCase(c.keyName, entry.name);
    if (fits) result.indexes.push_back(i);
  }
  if (result.indexes.size() == 1)
    result.match = EntryMatch::Found;
  else if (!result.indexes.empty())
    result.match = EntryMatch::Ambiguous;
  return result;
}

std::string EntryAmbiguityMessage(std::string_view argument, const std::vector<EntryCandidate>& candidates,
                                  const std::vector<std::size_t>& indexes) {
  std::string text = "\"" + std::string(argument) + "\" fits several entries; name one by its key:\r\n";
  for (std::size_t i : indexes) {
    if (i >= candidates.size()) continue;
    text += "  " + EntryKeyLabel(candidates[i].source, candidates[i].keyName);
    if (!candidates[i].displayName.empty()) text += "  " + candidates[i].displayName;
    text += "\r\n";
  }
  return text;
}
