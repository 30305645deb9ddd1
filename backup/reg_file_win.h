// The .reg twins on the Windows side: where each key goes back on this machine, the texts carried from
// the process's code page into the file's Unicode, and the file written through a part file beside it,
// so that a file of that name is always whole. The text itself is built by reg_file.h.
//
// Every entry backup has its twin beside it (backup0003.reg beside backup0003.bak, written by
// Backup_Create); leftover sets have theirs in the set (leftover_reg_twin_win.h); older backups get
// one through RegFile_Export, which the backup manager's "Export .reg ..." and the command line's
// /export call.
//
// A twin is built from the very data of its backup. A backup reads texts through the registry's 8-bit
// calls, so what those calls cannot carry is lost alike in both: a string value of an odd number of
// bytes loses its last byte, and a half of a surrogate pair that stands alone comes back as U+FFFD.
#pragma once

#include <string>
#include <vector>

#include "backup/leftover_manifest.h"
#include "backup/reg_file.h"
#include "catalogue/key_tree.h"

// "backup0003.reg" for "backup0003.bak": the extension after the last '.' of the file name replaced
// (appended when there is none).
std::string RegFile_TwinPath(const std::string& backupPath);

// Where a key of the root (kSourceMachine, kSourceMachine64, kSourceUser of uninstall_source_win.h; the
// leftover roots are numbered alike) and path below it goes back on this machine. The machine's key of
// a process under WOW64 is its 32-bit view, below WOW6432Node, unless Windows shares the key between
// both views (asked of the nearest key of the path that exists).
RegFilePlace RegFile_PlaceOf(int root, const std::string& path);

// One key tree and the key it lies in.
struct RegFileItem {
  int root = 0;            // as for RegFile_PlaceOf
  std::string parentPath;  // below the root; the tree's own key is parentPath\tree.name
  KeyTree tree;            // names and texts in the process's code page, as the registry gave them
};

// The file's bytes for the items, texts carried into Unicode. False when a text cannot be carried over
// or a name is one no .reg line holds (a value name with a line break); *why says which.
bool RegFile_BytesFor(const std::vector<RegFileItem>& items, const char* comment, std::string* bytes,
                      std::string* why = nullptr);

// Writes bytes to path through a part file beside it ("<path>.part<process id>"), moved over path
// once whole. With replace an existing file is replaced; without, the write fails when path exists.
// On failure nothing is left behind and an existing file keeps what it held.
bool RegFile_WriteFile(const std::string& path, const std::string& bytes, bool replace);

// Writes the .reg file of the items at path (replacing one there), or deletes it when there are no
// items. True when the file then holds exactly the items (or is gone).
bool RegFile_WriteForItems(const std::string& path, const std::vector<RegFileItem>& items,
                           const char* comment);

// The twin of the entry backup just written at backupPath, of the entry `tree` of uninstall source
// `source`. Fails when a file of the twin's name exists.
bool RegFile_WriteEntryTwin(const std::string& backupPath, const KeyTree& tree, int source);

// What a backup file or leftover set folder holds for a .reg file.
enum class RegExport {
  Done,
  NoSuchBackup,     // nothing at the path, or a file or folder that is no backup
  NoRegistryItems,  // a leftover set of files alone
  ReadFailed,       // a damaged backup, a key that goes back nowhere this program knows
  WriteFailed,
};
// The items of the backup file (an entry backup, or a registry item saved in a leftover set) or the
// leftover set folder at path; *why says what went wrong.
// *leftovers tells whether they are leftovers (a set, or an item saved in one) rather than an entry.
RegExport RegFile_ReadBackup(const std::string& path, std::vector<RegFileItem>* items, std::string* why,
                             bool* leftovers = nullptr);
// Whether the backup at path has registry items to export (a set of files alone has none).
bool RegFile_HasRegistryItems(const std::string& path);
// Writes the .reg file of the backup at backupPath to target, replacing a file there.
RegExport RegFile_Export(const std::string& backupPath, const std::string& target, std::string* why);

// Leftover sets. The set's twin, "leftovers.reg" in the set folder, holds the registry items that are
// in the set. The set code rewrites it whenever it writes the set's manifest.
constexpr const char* kLeftoverRegTwinFile = "leftovers.reg";
// The registry items the manifest lists whose saved file ("registry\<n>.bak") is in the set; an item
// whose file is not there (never moved in, or restored since) is left out. False when a saved file
// cannot be read.
bool LeftoverSet_ReadRegItems(const std::string& folder, const LeftoverManifest& manifest,
                              std::vector<RegFileItem>* items, std::string* why = nullptr);
// Rewrites folder\leftovers.reg from the manifest, or deletes it when no registry item is in the set.
bool LeftoverSet_WriteRegTwin(const std::string& folder, const LeftoverManifest& manifest);
