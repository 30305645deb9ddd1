/*
 * Turns a leftover set's manifest into text and back. The text is a version line, a name line, and
 * one tab-separated line per entry: "item" for file-system entries, "reg" for keys and values,
 * "old" for old values. From format 2 on it closes with an "end" line holding the entry count and
 * a CRC-32 of everything before it. Encode writes format 3 only when an old value is present.
 * Decode accepts one spelling per manifest and refuses anything Encode would not write, so an
 * altered or cut manifest fails to load instead of loading differently.
 */
#include "backup/leftover_manifest.h"

#include "backup/crc32.h"
#include "backup/hex_text.h"

#include <set>

namespace {

constexpr std::string_view kFirstLineV1 = "Leftover set 1";
constexpr std::string_view kFirstLineV2 = "Leftover set 2";
constexpr std::string_view kFirstLineV3 = "Leftover set 3";

// Bytes below 32 and '%' itself become '%' followed by two hex digits, so tabs and newlines never
// break the line format. Example: a tab becomes "%09".
std::string Escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 32 || c == '%') {
      out += '%' + HexText_Number(byte, 2);
    } else {
      out += c;
    }
  }
  return out;
}

bool Unescape(std::string_view text, std::string* out) {
  out->clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) < 32) return false;
    if (text[i] != '%') {
      out->push_back(text[i]);
      continue;
    }
    // A '%' needs two more characters after it.
    if (i + 2 >= text.size()) return false;
    const int high = HexText_Digit(text[i + 1]), low = HexText_Digit(text[i + 2]);
    // Only what the encoder escapes: one text, one spelling.
    const int byte = high * 16 + low;
    // Example: "%09" decodes to a tab, but "%41" is refused because the encoder writes that byte
    // as itself.
    if (high < 0 || low < 0 || (byte >= 32 && byte != '%')) return false;
    out->push_back(static_cast<char>(byte));
    i += 2;
  }
  return true;
}

bool IsRegistryKind(LeftoverKind kind) { return kind == LeftoverKind::kKey || kind == LeftoverKind::kValue; }

bool ParseNumber(std::string_view text, unsigned* value) {
  // At most nine digits, so the value fits in unsigned, and no leading zero except in "0" itself,
  // so each number has one spelling.
  if (text.empty() || text.size() > 9 || (text.size() > 1 && text[0] == '0')) return false;
  unsigned result = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    result = result * 10 + static_cast<unsigned>(c - '0');
  }
  *value = result;
  return true;
}

// There is always at least one field: an empty line gives one empty field, and "a\t\tb" gives "a",
// "" and "b". This keeps fields[0] readable for every line.
std::vector<std::string_view> Split(std::string_view line) {
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t tab = line.find('\t');
    fields.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return fields;
    line.remove_prefix(tab + 1);
  }
}

bool ParseRoot(std::string_view label, int* root) {
  *root = UninstallSource_FromLabel(label);
  // The label must come back spelled exactly as UninstallSource_Label writes it. A negative root
  // stops the check before the label lookup.
  return *root >= 0 && label == UninstallSource_Label(*root);
}

// An old value's line (format 3 only).
bool ParseOldValue(const std::vector<std::string_view>& fields, LeftoverManifestEntry* entry) {
  std::uint64_t type = 0;
  if (fields.size() != 7 || !ParseNumber(fields[1], &entry->number) || !ParseRoot(fields[2], &entry->root) ||
      !Unescape(fields[3], &entry->path) || entry->path.empty() || !Unescape(fields[4], &entry->valueName) ||
      !HexText_ParseNumber(fields[5], 8, &type) || !HexText_ParseBytes(fields[6], &entry->oldData))
    return false;
  entry->kind = LeftoverKind::kOldValue;
  entry->oldType = static_cast<std::uint32_t>(type);
  return true;
}

bool ParseEntry(const std::vector<std::string_view>& fields, int version, LeftoverManifestEntry* entry) {
  // Old values are accepted only in format 3, and only through their own "old" line.
  if (fields[0] == "old") return version >= 3 && ParseOldValue(fields, entry);
  if (fields.size() != 7 || !ParseNumber(fields[1], &entry->number) ||
      !Leftover_KindFromName(fields[2], &entry->kind))
    return false;
  // item lines take only file-system kinds, and reg lines take only keys and values. A reg line
  // must end in an empty seventh field, matching the trailing tab the encoder writes.
  const bool registry = IsRegistryKind(entry->kind);
  if (fields[0] == "item") {
    std::uint64_t attributes = 0;
    if (registry || !HexText_ParseNumber(fields[3], 8, &attributes) ||
        !HexText_ParseNumber(fields[4], 16, &entry->creationTime) ||
        !HexText_ParseNumber(fields[5], 16, &entry->lastWriteTime) || !Unescape(fields[6], &entry->path) ||
        entry->path.empty())
      return false;
    entry->attributes = static_cast<std::uint32_t>(attributes);
    return true;
  }
  if (fields[0] == "reg") {
    return registry && ParseRoot(fields[3], &entry->root) && Unescape(fields[4], &entry->path) &&
           !entry->path.empty() && Unescape(fields[5], &entry->valueName) && fields[6].empty();
  }
  return false;
}

}  // namespace

bool Leftover_KindFromName(std::string_view name, LeftoverKind* kind) {
  // kOldValue is left out, so "old value" can never be the kind of an item or reg line.
  for (LeftoverKind k : {LeftoverKind::kFolder, LeftoverKind::kFile, LeftoverKind::kShortcut,
                         LeftoverKind::kKey, LeftoverKind::kValue}) {
    if (name == Leftover_KindName(k)) {
      *kind = k;
      return true;
    }
  }
  return false;
}

std::uint32_t LeftoverManifest_Crc32(std::string_view bytes) { return Crc32_Update(0, bytes); }

int LeftoverManifest_Format(const LeftoverManifest& manifest) {
  for (const LeftoverManifestEntry& entry : manifest.entries)
    if (entry.kind == LeftoverKind::kOldValue) return 3;
  return 2;
}

std::string LeftoverManifest_Encode(const LeftoverManifest& manifest) {
  std::string out = std::string(LeftoverManifest_Format(manifest) == 3 ? kFirstLineV3 : kFirstLineV2) + "\n";
  out += "name\t" + Escape(manifest.name) + "\n";
  for (const LeftoverManifestEntry& entry : manifest.entries) {
    const std::string number = std::to_string(entry.number);
    const char* root = UninstallSource_Label(entry.root);
    if (entry.kind == LeftoverKind::kOldValue) {
      out += "old\t" + number + "\t" + (root ? root : "") + "\t" + Escape(entry.path) + "\t" +
             Escape(entry.valueName) + "\t" + HexText_Number(entry.oldType, 8) + "\t" +
             HexText_Bytes(entry.oldData) + "\n";
    } else if (IsRegistryKind(entry.kind)) {
      out += "reg\t" + number + "\t" + Leftover_KindName(entry.kind) + "\t" + (root ? root : "") + "\t" +
             Escape(entry.path) + "\t" + Escape(entry.valueName) + "\t\n";
    } else {
      out += "item\t" + number + "\t" + Leftover_KindName(entry.kind) + "\t" +
             HexText_Number(entry.attributes, 8) + "\t" + HexText_Number(entry.creationTime, 16) + "\t" +
             HexText_Number(entry.lastWriteTime, 16) + "\t" + Escape(entry.path) + "\n";
    }
  }
  // The CRC covers every byte before the end line, including the version and name lines.
  out += "end\t" + std::to_string(manifest.entries.size()) + "\t" +
         HexText_Number(LeftoverManifest_Crc32(out), 8) + "\n";
  return out;
}

bool LeftoverManifest_Decode(std::string_view text, LeftoverManifest* manifest) {
  LeftoverManifest result;
  std::set<unsigned> numbers;
  bool named = false, ended = false;
  const std::string_view whole = text;
  for (std::size_t lineNumber = 0; !text.empty(); ++lineNumber) {
    const std::size_t end = text.find('\n');
    // Every line must end in a newline, and no line may follow the end line.
    if (end == std::string_view::npos || ended) return false;  // a manifest cut short, or more after its end
    // lineStart is where this line begins in the whole text, so an end line's CRC is checked over
    // exactly what precedes it.
    const std::size_t lineStart = whole.size() - text.size();
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    if (lineNumber == 0) {
      if (line == kFirstLineV1)
        result.version = 1;
      else if (line == kFirstLineV2)
        result.version = 2;
      else if (line == kFirstLineV3)
        result.version = 3;
      else
        return false;
      continue;
    }
    const std::vector<std::string_view> fields = Split(line);
    if (lineNumber == 1) {
      if (fields[0] != "name" || fields.size() != 2 || !Unescape(fields[1], &result.name)) return false;
      named = true;
      continue;
    }
    // A format 1 manifest has no end line; there, an "end" line goes to ParseEntry and is refused.
    if (fields[0] == "end" && result.version >= 2) {
      unsigned count = 0;
      std::uint64_t crc = 0;
      if (!named || fields.size() != 3 || !ParseNumber(fields[1], &count) || count != result.entries.size() ||
          !HexText_ParseNumber(fields[2], 8, &crc) ||
          crc != LeftoverManifest_Crc32(whole.substr(0, lineStart)))
        return false;
      ended = true;
      continue;
    }
    LeftoverManifestEntry entry;
    // Entry numbers must be unique; one repeated number fails the whole manifest.
    if (!ParseEntry(fields, result.version, &entry) || !numbers.insert(entry.number).second) return false;
    result.entries.push_back(std::move(entry));
  }
  // Format 3 only for what format 2 cannot hold: one manifest, one spelling.
  if (!named || (result.version >= 2 && !ended) ||
      (result.version == 3) != (LeftoverManifest_Format(result) == 3))
    return false;
  *manifest = std::move(result);
  return true;
}
