// Restorable leftover sets. Removing leftovers never deletes them: files and folders are moved into a
// set, a folder "leftovers<4 hex digits>" below the backups folder (renamed on the same volume; else
// copied, compared and only then deleted at the source), and registry keys and values are saved there
// in the backup file format before they are deleted. The set's manifest (leftover_manifest.h) says
// where each item goes back. A removal that fails part-way puts back what it had moved.
//
// Nothing here follows a junction or symbolic link: a link is moved, copied or deleted as the link
// itself, and a copy across volumes refuses a tree holding one rather than copy what lies behind it.
#pragma once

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

// Restores the leftover set in folder whole; what reappeared since is skipped and named in *report.
int LeftoverSet_Restore(const char* folder, std::string* report);

// Deletes a set for good (links inside it are removed as links). True when the folder is gone.
bool LeftoverSet_Delete(const char* folder);

// The program name a set folder holds; false for a folder that is no leftover set.
bool LeftoverSet_ReadName(const char* folder, std::string* name);
// The set folders below the backups folder.
std::vector<std::string> LeftoverSet_List();

// The infotag naming where a registry item of a set goes back ("HKCU\Software\..."); entry backups
// carrying it are no uninstall entries.
constexpr const char* kLeftoverKeyInfotag = "Leftover Key";

// The file-system attributes of path as the leftover code sees them, INVALID_FILE_ATTRIBUTES when it
// does not exist. Tests mark paths as reparse points, which Wine cannot make.
unsigned long LeftoverFs_Attributes(const char* path);
bool LeftoverFs_IsLink(unsigned long attributes);
void LeftoverFs_SetLinksForTests(const std::vector<std::string>& paths);
// Whether tests marked path as a reparse point (cheap: no file-system call).
bool LeftoverFs_IsMarkedLink(const std::string& path);
// Tests only: every move behaves as one between two volumes.
void LeftoverFs_SetCrossVolumeForTests(bool crossVolume);
