// The manifest of a leftover set: which items the set holds and where each goes back. A set is a
// folder below the backups folder; the manifest is its file "manifest.txt", written once the items are
// inside and rewritten whenever a restore leaves some of them behind.
//
// Layout: text lines ending in "\n", fields separated by a tab. Bytes below 32 and '%' inside a field
// are written as '%' and two upper-case hex digits, so any path or value name survives.
//
//   Leftover set 1
//   name <TAB> <the program's name>
//   item <TAB> <number> <TAB> folder|file|shortcut <TAB> <attributes, 8 hex> <TAB> <creation time, 16 hex>
//        <TAB> <last-write time, 16 hex> <TAB> <original path>
//   reg  <TAB> <number> <TAB> key|value <TAB> HKLM|HKLM64|HKCU <TAB> <key path> <TAB> <value name>
//
// An item numbered n lies in "files\<n>" of the set; a registry item in "registry\<n>.bak", in the
// backup file format. Numbers are unique within a set. Lines of another kind are refused.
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
  bool operator==(const LeftoverManifestEntry& o) const {
    return kind == o.kind && number == o.number && path == o.path && attributes == o.attributes &&
           creationTime == o.creationTime && lastWriteTime == o.lastWriteTime && root == o.root &&
           valueName == o.valueName;
  }
};

struct LeftoverManifest {
  std::string name;
  std::vector<LeftoverManifestEntry> entries;
  bool operator==(const LeftoverManifest& o) const { return name == o.name && entries == o.entries; }
};

constexpr const char* kLeftoverManifestFile = "manifest.txt";

std::string LeftoverManifest_Encode(const LeftoverManifest& manifest);
// False, with *manifest untouched, for anything that is not a whole manifest of this version.
bool LeftoverManifest_Decode(std::string_view text, LeftoverManifest* manifest);
// The kind named by Leftover_KindName; false for another name.
bool Leftover_KindFromName(std::string_view name, LeftoverKind* kind);
