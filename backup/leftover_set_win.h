// Restorable leftover sets. Removing leftovers never deletes them: files and folders are moved into a
// set, a folder "leftovers<4 hex digits>" below the backups folder (renamed on the same volume; else
// copied, compared and only then deleted at the source), and registry keys and values are saved there
// in the backup file format before they are deleted. The set's manifest (leftover_manifest.h) says
// where each item goes back. A removal that fails part-way puts back what it had moved.
//
// Nothing here follows a junction or symbolic link: a link is moved, copied or deleted as the link
// itself, and a copy across volumes refuses a tree holding one rather than copy what lies behind it.
// Right before each move, either way, every folder on the way to the item is checked: a link there
// (or a registry link on the way to a key) refuses the item.
//
// A set cannot be steered. The backups folder of a copy run from a user's folder is the user's to
// write, while the program asks for the highest rights the user has; so a restore trusts nothing a
// set holds until it has checked all of it, before it changes anything: the manifest must be whole
// (format 2 carries its item count and checksum), every item must go back to a place a set could hold
// (Leftover_IsRestorablePlace, and the restore guard the program registers), and every saved registry
// item must name the very key, and value, its manifest line names. Otherwise nothing is restored.
// Registry items are read and written through the wide registry calls and saved byte for byte.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "backup/leftover_item.h"

// Moves the items into a new set named after the program. True when every item is in the set, whose
// folder is then in *folder. Otherwise everything moved is put back and *report says what could not
// be removed and why; what could not be put back stays in a set, named in *folder (else it is empty).
bool LeftoverSet_Create(const std::string& programName, const std::vector<LeftoverItem>& items,
                        std::string* folder, std::string* report);
// What the user is told when LeftoverSet_Create failed: whether everything is back, then the report.
std::string LeftoverSet_FailureText(const std::string& folder, const std::string& report,
                                    const char* separator);

// Restores the leftover set in folder whole, parents before what they hold; what reappeared since is
// skipped and named in *report, and stays in the set with whatever could not be put back (the manifest
// is rewritten to name just that). 1 when nothing failed. A restore that puts everything back removes
// the set folder whole; one of a format 1 set, whose manifest cannot show that it is whole, removes
// only what its manifest names and keeps the folder when anything else is left in it.
int LeftoverSet_Restore(const char* folder, std::string* report);

// Deletes a set for good, whole, whatever its manifest says (links inside it are removed as links).
// True when the folder is gone; false, touching nothing, for a folder that is no set of the backups
// folder.
bool LeftoverSet_Delete(const char* folder);

// What a folder is: no leftover set (not a folder directly in the backups folder, a link, or without
// a manifest), a set whose manifest is whole (*name gets its program's name), or one whose manifest is
// cut or altered, which is never restored but may be deleted.
enum class LeftoverSetState { kNone, kWhole, kDamaged };
LeftoverSetState LeftoverSet_Examine(const char* folder, std::string* name);
// The program name a set folder holds; false for a folder that is no whole leftover set.
bool LeftoverSet_ReadName(const char* folder, std::string* name);
// The set folders below the backups folder (whole or damaged).
std::vector<std::string> LeftoverSet_List();

// Where the program's own rules could ever have offered an item: the set code lies below those
// rules, so the program registers them at start-up. With a guard, a set neither takes nor puts back an
// item the guard refuses; without one (null), only what the set judges alone is refused: paths and
// keys that are not plain (Leftover_IsRestorablePlace) and links on the way. The guard is told the
// name of the program the set is of: its own places are no other program's.
using LeftoverSetGuard = std::function<bool(const LeftoverItem& item, const std::string& programName)>;
void LeftoverSet_SetRestoreGuard(LeftoverSetGuard guard);

// The infotag naming where a registry item of a set goes back ("HKCU\Software\..."); entry backups
// carrying it are no uninstall entries.
constexpr const char* kLeftoverKeyInfotag = "Leftover Key";
// The infotag of a set's registry file whose value data are the registry's own bytes, as the wide
// calls give them (texts in UTF-16), with names in UTF-8; its data is "raw". Files without it (sets
// made before) hold text data as 8-bit text, like entry backups.
constexpr const char* kLeftoverRawDataInfotag = "Value Data";
