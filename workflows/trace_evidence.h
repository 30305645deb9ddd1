// What a trace proves about a program's leftovers, for the leftover search: of everything the trace
// says was created (or changed) when the program was installed, what is still there, and whether it is
// still as the trace left it. An item as the trace left it was made by the program's installer and
// holds nothing since; one that changed since (another size or time, other data) may hold the user's
// work. What the trace does not name existed before the install and is never evidence.
//
// Windows Installer's own bookkeeping (Software\Classes\Installer, ...\CurrentVersion\Installer,
// the per-user Software\Microsoft\Installer and the Installer folder) is held in traces but is never
// evidence for a leftover: TraceEvidence::bookkeeping marks it.
//
// Platform-free: what is there now is asked through TraceNow (trace_evidence_win.h has the machine's).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "backup/trace_file.h"

enum class TraceEvidenceState {
  kAsLeft,   // there, as the trace left it
  kChanged,  // there, but changed since (a file's size or time, a value's type or data)
  kGone,     // not there any more (or no longer what the trace names: a folder where a file was)
};

struct TraceEvidence {
  TraceRecord record;  // a created folder, file, key or value, or a changed value
  TraceEvidenceState state = TraceEvidenceState::kGone;
  bool bookkeeping = false;  // Windows Installer's own: never offered
  bool byFirstRun = false;   // a file written after the installer had finished (the program's first run)
  std::string tracePath;     // the trace that says so
};

// What is there now. file: false when the path does not exist; else whether it is a folder, and a
// file's size and last-write time. value: false when the value (or its key) does not exist.
struct TraceNow {
  std::function<bool(const std::string& path, bool* folder, std::uint64_t* size, std::uint64_t* time)> file;
  std::function<bool(int root, const std::string& keyPath)> key;
  std::function<bool(int root, const std::string& keyPath, const std::string& name, std::uint32_t* type,
                     std::string* data)>
      value;
};

// The state of one record now. For a changed value "as the trace left it" means it still holds the
// data the install gave it (putting back the old data is then the undo).
TraceEvidenceState TraceEvidence_StateOf(const TraceRecord& record, const TraceNow& now);

// Whether a record is Windows Installer's own bookkeeping; windowsFolder is "C:\Windows" or the like.
bool TraceEvidence_IsBookkeeping(const TraceRecord& record, const std::string& windowsFolder);

// A trace's records that may be evidence (created and changed; no entries, no changed files), with
// their states now. installerFinished: the FILETIME (UTC, as one number) at which the installer had
// finished, 0 when unknown; a created file written two seconds or more after it counts as the first
// run's.
std::vector<TraceEvidence> TraceEvidence_Of(const std::vector<TraceRecord>& records,
                                            const std::string& tracePath, std::uint64_t installerFinished,
                                            const std::string& windowsFolder, const TraceNow& now);

// Items of several traces of one program, newest trace first: an item named by more than one (the
// same path, key or value, compared without regard to case) is kept once, from the newest.
std::vector<TraceEvidence> TraceEvidence_Merge(const std::vector<std::vector<TraceEvidence>>& newestFirst);
