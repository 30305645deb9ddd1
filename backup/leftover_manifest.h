// The manifest of a leftover set: which items the set holds and where each goes back. A set is a
// folder below the backups folder; the manifest is its file "manifest.txt", written again (with the
// set's .reg twin) as each item goes in: before a file or folder moves, and for a registry item once
// its saved copy is in the set, before the key or value is deleted. A removal that fails part-way and
// keeps the set leaves the manifest as it was, naming the items that went back too. A restore rewrites
// it to name only what it left behind, and removes the set once nothing is left.
//
// Layout: text lines ending in "\n", fields separated by a tab. Bytes below 32 and '%' inside a field
// are written as '%' and two upper-case hex digits, so any path or value name survives.
//
//   Leftover set 2                  (or 3: see below)
//   name <TAB> <the program's name>
//   item <TAB> <number> <TAB> folder|file|shortcut <TAB> <attributes, 8 hex> <TAB> <creation time, 16 hex>
//        <TAB> <last-write time, 16 hex> <TAB> <original path>
//   reg  <TAB> <number> <TAB> key|value <TAB> HKLM|HKLM64|HKCU <TAB> <key path> <TAB> <value name> <TAB>
//   old  <TAB> <number> <TAB> HKLM|HKLM64|HKCU <TAB> <key path> <TAB> <value name> <TAB> <type, 8 hex>
//        <TAB> <data, hex: two digits a byte, none for no data>
//   end  <TAB> <number of item, reg and old lines> <TAB> <CRC-32 of every byte before this line, 8 hex>
//
// Hex digits are upper-case. The end line is the last; a manifest cut anywhere, even at a line end,
// or altered in any byte, is refused whole. Format 1 ("Leftover set 1") is the same without the end
// line: it is still read, though nothing shows whether it is whole; it is never written again.
//
// An "old" line is an old value (leftover_item.h): the removal wrote the type and data it names over
// a value the program's installer had changed; the set keeps the value as it was before that, and a
// restore puts it back only while the value still holds what the removal wrote. A manifest holding
// old lines is format 3 ("Leftover set 3"), and only such a manifest is: one without them is written
// as format 2, which programs made before old values read, while they refuse format 3 whole (its
// first line) rather than restore a set in part. A format 3 manifest without an old line, or an old
// line in format 1 or 2, is refused.
//
// An item numbered n lies in "files\<n>" of the set; a registry item (an old value's value as it was
// before the removal included) in "registry\<n>.bak", in the backup file format. Numbers are unique
// within a set. Lines of another kind are refused.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "backup/leftover_item.h"

struct LeftoverManifestEntry {
  LeftoverKind kind = LeftoverKind::kFile;
  unsigned number = 0;
  std::string path;  // files: the whole original path; registry: the key path below root
  std::uint32_t attributes = 0;
  std::uint64_t creationTime = 0;  // FILETIME as one number
  std::uint64_t lastWriteTime = 0;
  int root = 0;
  std::string valueName;
  std::uint32_t oldType = 0;  // old values: what the removal writes
  std::string oldData;
  bool operator==(const LeftoverManifestEntry& o) const {
    return kind == o.kind && number == o.number && path == o.path && attributes == o.attributes &&
           creationTime == o.creationTime && lastWriteTime == o.lastWriteTime && root == o.root &&
           valueName == o.valueName && oldType == o.oldType && oldData == o.oldData;
  }
};

constexpr int kLeftoverManifestVersion = 3;  // the newest format, written for sets with old values

struct LeftoverManifest {
  std::string name;
  std::vector<LeftoverManifestEntry> entries;
  // The format the text was read in (1, 2 or 3); the encoder writes LeftoverManifest_Format.
  // Not part of what == compares: the formats hold the same contents.
  int version = kLeftoverManifestVersion;
  bool operator==(const LeftoverManifest& o) const { return name == o.name && entries == o.entries; }
};

constexpr const char* kLeftoverManifestFile = "manifest.txt";

// The format a manifest is written in: 3 when it holds an old value, else 2.
int LeftoverManifest_Format(const LeftoverManifest& manifest);
std::string LeftoverManifest_Encode(const LeftoverManifest& manifest);
// False, with *manifest untouched, for anything that is not a whole manifest of format 1, 2 or 3.
bool LeftoverManifest_Decode(std::string_view text, LeftoverManifest* manifest);
// The CRC-32 of the end line (the one of zip and PNG: polynomial 0xEDB88320, reflected, starting from
// and finished with all bits set).
std::uint32_t LeftoverManifest_Crc32(std::string_view bytes);
// The kind named by Leftover_KindName; false for another name (and for "old value", which has a line
// of its own).
bool Leftover_KindFromName(std::string_view name, LeftoverKind* kind);
