// The registry side of leftover sets (leftover_set_win.h). Every call goes through the wide registry
// functions, those that change the registry through registryApi (catalogue/registry_win.h, the calls
// tests refuse), and key trees are deleted and put back by the hold (catalogue/registry_hold_win.h),
// so names and data outside the code page come back exactly. Every key on the way to an item is checked: a
// registry link there refuses it. An item is a key with its whole tree, or one value, held as its key
// holding that value alone.
//
// In a set an item lies in "registry\<n>.bak", in the backup file format: its names in UTF-8 and its
// data as the registry holds it (the infotag kLeftoverRawDataInfotag), with the key it goes back to
// in the infotag kLeftoverKeyInfotag. Files of sets made before hold 8-bit names and texts.
#pragma once

#include <string>

#include "backup/backup_format.h"
#include "backup/leftover_manifest.h"
#include "catalogue/registry_hold_win.h"

// Reads the item into *tree and its saved form; false with *why ("it is gone", a link on the way...).
bool LeftoverReg_Read(const LeftoverManifestEntry& entry, HeldKey* tree, BackupKey* saved, std::string* why);
// Deletes the item read into *tree, after checking that all of it may go; a deletion refused part-way
// puts back what it took (*allBack false when even that fails).
bool LeftoverReg_Delete(const LeftoverManifestEntry& entry, HeldKey* tree, bool* allBack, std::string* why);
// Writes an item back where its manifest line says, the keys above it made when missing: whole or
// not at all (a refused write takes away again what it wrote, and the keys it made).
bool LeftoverReg_Write(const LeftoverManifestEntry& entry, const HeldKey& tree, std::string* why);
// "<root>\<key> is a registry link" for the first key on the way to the item that is a link (for a
// value, its key included); empty when there is none.
std::string LeftoverReg_LinkOnTheWay(const LeftoverManifestEntry& entry);
// Whether the item's key, or its value, is there now (a link standing there counts as there).
bool LeftoverReg_Exists(const LeftoverManifestEntry& entry);

bool LeftoverReg_SaveFile(const std::string& path, const std::string& programName,
                          const LeftoverManifestEntry& entry, const BackupKey& saved);
// Reads a set's registry file and checks that it holds exactly the item its manifest line names: the
// same key (in its infotag and as its record's name) and, for a value, that value alone. *tree gets it
// ready to be written, every part marked; false with *why otherwise.
bool LeftoverReg_LoadFile(const std::string& path, const LeftoverManifestEntry& entry, HeldKey* tree,
                          std::string* why);
