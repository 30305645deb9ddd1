// One leftover as it is offered, removed and put back: a file-system path, or a registry key or value
// below one of the registry roots, or a value an installer changed, whose removal writes back the
// data it had before the install (an old value: the value stays, with other data). The finder
// (workflows/leftover_rules.h) makes them, the leftover set (leftover_set_win.h) moves them away and back,
// and both the dialog and the command line show them the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "catalogue/uninstall_source.h"

enum class LeftoverKind { kFolder, kFile, kShortcut, kKey, kValue, kOldValue };
// "folder", "file", "shortcut", "key", "value", "old value".
const char* Leftover_KindName(LeftoverKind kind);

// The registry roots items live in are the uninstall sources (catalogue/uninstall_source.h): an item's
// root is one of their numbers, written by its name (UninstallSource_Label, UninstallSource_FromLabel).

struct LeftoverItem {
  LeftoverKind kind = LeftoverKind::kFile;
  std::string path;       // the whole file-system path, or the key path below root
  int root = 0;           // keys and values
  std::string valueName;  // values
  std::string why;
  bool checked = false;
  // Old values: the type and data (the registry's own bytes) the value had before the install.
  std::uint32_t oldType = 0;
  std::string oldData;
  bool operator==(const LeftoverItem& o) const {
    return kind == o.kind && path == o.path && root == o.root && valueName == o.valueName && why == o.why &&
           checked == o.checked && oldType == o.oldType && oldData == o.oldData;
  }
};
// Keys, values and old values.
bool Leftover_IsRegistry(const LeftoverItem& item);
// The item as the user reads it: a path; a key as "HKLM\<path>"; a value (or old value) as its key, a
// blank and "[<name>]".
std::string Leftover_ItemText(const LeftoverItem& item);
// "<x or ->\t<kind>\t<item>\t<why>", the line the command line prints.
std::string Leftover_Line(const LeftoverItem& item);

// What a leftover set judges alone of the place an item goes back to (leftover_set_win.h adds the
// places the program's own rules allow): a file-system path that is absolute ("X:\..." or
// "\\server\share\...") and in its plain form (no '/', no empty, "." or ".." step, no step a file name
// cannot be or that Windows would shorten, no trailing separator), not a drive root; a registry key or
// value below "Software\" of a known root, every step of its key path a plain key name.
bool Leftover_IsPlainPath(std::string_view path);
bool Leftover_IsPlainKeyPath(std::string_view keyPath);
bool Leftover_IsRestorablePlace(const LeftoverItem& item);
// How many steps the item's place lies below its root: what holds an item has fewer, so restoring in
// this order puts a parent back before its children. A value (or old value) counts one step below its
// key.
std::size_t Leftover_Depth(const LeftoverItem& item);
