/*
 * Turns one command-line word into an entry request, matches it against a list of candidates, and
 * words the labels and the ambiguity message. ParseEntryArgument first tries a known key prefix
 * before the first colon; when the text before the colon is no known label, the whole word falls
 * through and is taken as a plain name. ResolveEntryArgument then compares names regardless of
 * case: a plain name is checked against both the key name and the display name, a prefixed one
 * only against key names in its own source. The indexes it returns are what EntryAmbiguityMessage
 * lists.
 */
#include "app/entry_argument.h"

#include <string>

#include "catalogue/text_rules.h"

namespace {

// True for empty text as well, since the loop then checks nothing.
bool IsBlankText(std::string_view text) {
  for (char c : text)
    if (!IsBlankByte(c)) return false;
  return true;
}

}  // namespace

bool ParseEntryArgument(std::string_view text, EntryArgument* entry, std::string* error) {
  // Only the first colon splits the word, so "HKLM:a:b" names the key "a:b" in HKLM.
  const std::size_t colon = text.find(':');
  if (colon != std::string_view::npos) {
    // A negative result means the text before the colon is no label, as in "Note: draft", and the
    // whole word goes on below as a plain name.
    const int source = UninstallSource_FromLabel(text.substr(0, colon));
    if (source >= 0) {
      const char* prefix = UninstallSource_Label(source);
      const std::string_view key = text.substr(colon + 1);
      if (key.empty() || IsBlankText(key)) {
        *error = "\"" + std::string(text) + "\" names no key after " + prefix + ":.";
        return false;
      }
      if (key.find('\\') != std::string_view::npos) {
        *error = "\"" + std::string(text) + "\" is no key name: an uninstall key name holds no backslash.";
        return false;
      }
      entry->source = source;
      entry->name.assign(key);
      return true;
    }
  }
  // Reached both by words with no colon and by words whose prefix is no known label.
  if (text.empty() || IsBlankText(text)) {
    *error = "An empty name names no program.";
    return false;
  }
  entry->source = kEntryAnySource;
  entry->name.assign(text);
  return true;
}

std::string EntryKeyLabel(int source, std::string_view keyName) {
  const char* prefix = UninstallSource_Label(source);
  // A source with no label is shown as "?" rather than failing.
  return std::string(prefix ? prefix : "?") + ":" + std::string(keyName);
}

EntryResolution ResolveEntryArgument(const EntryArgument& entry,
                                     const std::vector<EntryCandidate>& candidates) {
  EntryResolution result;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const EntryCandidate& c = candidates[i];
    // With a plain name, "Aurora" fits an entry whose key name is "AURORA" or whose display name
    // is "aurora"; with HKCU:Aurora, only an HKCU entry keyed "aurora" fits.
    const bool fits =
        entry.source == kEntryAnySource
            ? STR_EqualNoCase(c.keyName, entry.name) || STR_EqualNoCase(c.displayName, entry.name)
            : c.source == entry.source && STR_EqualNoCase(c.keyName, entry.name);
    if (fits) result.indexes.push_back(i);
  }
  // With no index found, match keeps its NotFound default.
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
    // An index outside the candidates is skipped instead of being listed.
    if (i >= candidates.size()) continue;
    text += "  " + EntryKeyLabel(candidates[i].source, candidates[i].keyName);
    if (!candidates[i].displayName.empty()) text += "  " + candidates[i].displayName;
    text += "\r\n";
  }
  return text;
}
