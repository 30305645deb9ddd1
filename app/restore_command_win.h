// /restore from the command line, as the backup manager's Restore does it with a script's answers
// fixed. An entry backup: an entry that exists now is backed up first (a backup file the manager
// lists), then replaced by the backup (backup_file_win.h, Backup_RestoreEntry); the backup file itself
// is kept. A restore that fails part-way is undone: the entry is put back exactly as it was before
// (or removed again when there was none), so nothing half-restored is left. A leftover set folder: restored
// whole by the leftover set itself, which skips (and names) what has reappeared since; what it cannot put
// back stays in the set, where a later restore finds it.
#pragma once

#include <string>

// Restores the backup at path; returns the exit code (kRestoreExit... of removal_command_line.h) and
// the message for the user: what was restored on success, what went wrong otherwise.
int RestoreCommand_Run(const std::string& path, std::string* message);
