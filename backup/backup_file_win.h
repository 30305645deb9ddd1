// The backup file of an uninstall entry, on the Windows side: the backup directory beside the
// executable, writing a new backup of an entry's whole key (Backup_Create), restoring one below the
// uninstall key (Backup_Restore), and the infotag reader the backup manager lists files with. The byte
// layout itself lives in backup_format.h and the registry side of a key in
// catalogue/registry_key_tree_win.h; this module moves the bytes in and out of files. Used by the
// delete-from-list workflow and the uninstall wizard (Backup_Create) and by the backup manager
// (Backup_GetFilePath, Backup_ReadInfotag, BackupBuffer, Backup_Restore).
//
// Nothing is lost from a backup: every value and subkey is stored whatever its size, every name and
// text exactly as the registry holds it, or the backup fails and leaves no file. The entry is read
// through the wide registry calls (catalogue/registry_hold_win.h), the same exact hold that deletes
// it, so that what a backup cannot carry is known before anything is deleted.
//
// A restore checks the whole file before it writes to the registry, and replaces an entry that
// exists: the entry is backed up first, removed, and the backup written in its place, so values and
// subkeys the backup does not hold are gone afterwards. A restore that fails part-way puts the entry
// back exactly as it was held.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "backup/backup_format.h"
#include "catalogue/registry_hold_win.h"

// One infotag a reader looks for; a reader passes a table of them to Backup_ReadInfotag.
typedef struct tagInfotag {
  const char* lpszName;  // the infotag name to match, case-sensitively
  void* lpData;          // receives the data
  DWORD dwDataSize;      // capacity of lpData in bytes
  BOOL bFound;           // set to 1 when found and read whole; the caller clears it beforehand
} tagInfotag;

constexpr int kBackupBufferSize = 4096;

// Shared with the backup manager, which reads each file's "Application Name" into it. Not a limit of
// what a backup holds.
extern char BackupBuffer[kBackupBufferSize];

// Writes the backup directory path into buffer (empty when it does not fit) and creates the directory.
// A path of MAX_PATH characters takes up to three times as many bytes in this program's text.
char* Backup_GetDirectory(char* buffer, int size);
// The backup directory path, whatever its length (empty when it cannot be found), and the directory
// created.
std::string Backup_DirectoryPath();
// The backup directory, '\' and fileName (which may be a pattern such as "*.bak"); empty when the
// whole path does not fit.
char* Backup_GetFilePath(char* buffer, int size, char* fileName);

// Writes a new backup file of the entry keyName below the uninstall key of `source`
// (uninstall_source_win.h), with appName as its "Application Name", and its .reg twin beside it
// (reg_file_win.h). False, and no file left behind, when any part of the entry can't be read,
// can't be held exactly, or either file can't be written.
int Backup_Create(char* keyName, char* appName, int source = 0);
// The same for an entry already held (RegHold_Read below the uninstall key of `source`). A backup file
// holds 8-bit text: a name or text that would not come back as the same UTF-16 (a text value whose
// data is no whole UTF-16 text, a lone surrogate; on a Windows that ignores the manifest, a character
// the code page lacks) fails the backup, and *inexact, when given, names each such part ("key\sub",
// "key\sub : value").
int Backup_CreateFromHold(const HeldKey& held, const char* appName, int source,
                          std::vector<std::string>* inexact = nullptr);

// How a restore of an entry backup ended.
enum class EntryRestore {
  kRestored,     // the entry is as the backup holds it
  kNoBackup,     // no entry backup this program reads (missing, damaged, of another kind)
  kNoPlace,      // it belongs in an uninstall key this program does not know or cannot reach here
  kNotHeld,      // the entry as it is now could not be read whole, or a key of it may not be changed
  kNotBackedUp,  // the entry as it is now could not be backed up
  kUndone,       // failed part-way; the entry was put back exactly as it was
  kPartlyLost,   // failed part-way; notPutBack names what could not be put back
};
struct EntryRestoreResult {
  EntryRestore outcome = EntryRestore::kNoBackup;
  bool existed = false;                 // an entry stood in the backup's place (and was backed up)
  std::vector<std::string> notPutBack;  // kPartlyLost: keys ("a\b") and values ("a\b : name")
  std::vector<std::string> inexact;     // kNotBackedUp: what a backup file cannot hold exactly
};
// Restores the entry backup at path below the uninstall key it came from (the machine's, unless the
// file names another). The whole file is checked first; an entry that exists is held, backed up (a
// new backup file the manager lists) and replaced. Only kRestored changed the registry; kUndone and
// kPartlyLost leave the backup of the entry as it was.
EntryRestoreResult Backup_RestoreEntry(const char* path);
// Backup_RestoreEntry, 1 when restored.
int Backup_Restore(char* path);

// Restoring over an entry that exists replaces a program installed since: the backup manager asks
// first. Neither shows anything, so a command line can use them as well as the backup manager.
// Whether the entry the backup file at path restores to exists now; its display name (or key name) in *name.
bool Backup_TargetExists(const char* path, std::string* name);
// Reads and checks the entry backup at path whole, names and texts carried into the process's code
// page as a restore does. *source gets the uninstall key it goes back to, -1 for one this program
// does not know (or a key saved from a leftover set, which no uninstall key takes).
bool Backup_ReadEntryBackup(const char* path, BackupContents* contents, int* source);
// Backup_RestoreEntry, 1 when restored: the existing entry is backed up first (a normal backup file
// the manager lists), then replaced.
int Backup_RestoreOverExisting(const char* path);

// How a restore writes the backup's tree (RegKeyTree_Write); tests put one in its place that is
// refused part-way, as Windows refuses a key for want of rights.
extern bool (*Backup_WriteTreeFn)(HKEY parent, const KeyTree& key, REGSAM view);

// Reads the next infotag of an open backup file into the table entry of the same name. True only when
// an entry matched and its data was read whole; data longer than the entry's capacity is skipped.
// When room is left after the data, a zero byte follows it, so text read from a foreign file without
// its terminator still ends.
int Backup_ReadInfotag(void* file, tagInfotag* table, int count);
// Append one infotag: head, name, data. The string form stores the text with its terminating zero.
int Backup_WriteInfotag(void* file, char* name, void* data, unsigned long size);
int Backup_WriteInfotagString(void* file, char* name, char* text);

// Appends the key record of the key keyName below parent, with everything below it, read in the
// registry view `view` (0: the process's own; KEY_WOW64_64KEY).
int Backup_SaveSubkey(void* file, HKEY parent, char* keyName, REGSAM view = 0);
// Reads the key record at the file's position, checks it whole, then writes it below parent.
int Backup_RestoreSubkey(void* file, HKEY parent);

// How this process writes the texts of a backup: UTF-8 when that is its code page (the manifest on a
// Windows that honours it), else the machine's ANSI code page.
BackupText Backup_ProcessText();
// Text read from a file written as fileText (an unmarked one: the machine's ANSI code page), in the
// process's code page. False, and text untouched, when it cannot be carried over whole.
bool Backup_TextToProcess(std::string* text, BackupText fileText);

// Tests only: put backups in directory instead of beside the executable (null goes back).
void Backup_SetDirectoryForTests(const char* directory);
