/*
 * Runs one traced install through four calls in order: RecordBefore streams the snapshot to a
 * temporary file and keeps the recorder, Start launches the installer command built there, Wait
 * polls until it ends, and RecordAfter compares the machine with that file and commits the trace.
 * The snapshot path in snapshot_ is the state they share. RecordAfter refuses unless RecordBefore
 * succeeded. Abandon, which the destructor also calls, deletes that file.
 */
#include "workflows/trace_session_win.h"

#include <windows.h>

#include <cstdio>

#include "backup/trace_store_win.h"
#include "workflows/trace_install.h"

namespace {

// The progress as given, noting whether it cancelled the walk: a cancelled walk is no failure to report.
TraceProgress Noting(const TraceProgress& progress, bool* cancelled) {
  *cancelled = false;
  // A null progress never cancels. The flag is set only when a given progress returns false, so
  // callers can leave *error empty for a cancel.
  return [progress, cancelled](const std::string& place, std::uint64_t items) {
    if (!progress || progress(place, items)) return true;
    *cancelled = true;
    return false;
  };
}

std::string SystemFolder() {
  char folder[MAX_PATH] = "";
  const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
  // A zero length means failure, and a length of MAX_PATH or more means the buffer was too small.
  // Either way the usual folder is used instead.
  return length > 0 && length < MAX_PATH ? std::string(folder, length) : std::string("C:\\Windows\\System32");
}

}  // namespace

std::string TraceSession_Now() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  return Trace_TimeText(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
}

TraceSession::TraceSession() = default;

TraceSession::~TraceSession() { Abandon(); }

void TraceSession::Abandon() {
  if (!snapshot_.empty()) DeleteFileA(snapshot_.c_str());
  snapshot_.clear();
}

bool TraceSession::RecordBefore(const std::string& installer, const std::string& arguments,
                                const TraceProgress& progress, std::string* error) {
  error->clear();
  const std::string folder = TraceStore_Folder();
  if (!folder.empty()) CreateDirectoryA(folder.c_str(), nullptr);
  char name[64];
  // The process id and tick count keep two processes, or two sessions in one, from sharing a file.
  // Two 32-bit numbers in decimal fit easily in 64 characters.
  std::snprintf(name, sizeof name, "\\snapshot-%lu-%lu.tmp", GetCurrentProcessId(), GetTickCount());
  snapshot_ = folder + name;
  TraceSnapshotFileOut out;
  // An empty folder short-circuits before Open, so no file is created at a bare relative name.
  if (folder.empty() || !out.Open(snapshot_)) {
    snapshot_.clear();
    *error = "The traces folder \"" + folder + "\" cannot be written.";
    return false;
  }
  header_ = TraceHeader();
  header_.installer = installer;
  header_.arguments = arguments;
  command_ = Trace_InstallCommand(installer, arguments, SystemFolder());
  recorder_ = std::make_unique<TraceRecorder>(folders_, registry_, TraceWalk_Places());
  bool cancelled = false;
  const bool recorded = recorder_->Snapshot(out, Noting(progress, &cancelled));
  // Close runs even after a failed or cancelled walk, because it writes out what is still buffered
  // and its result counts too.
  const bool written = out.Close();
  if (!recorded || !written) {
    if (!cancelled) *error = "The record of the machine could not be written to \"" + folder + "\".";
    Abandon();
    return false;
  }
  itemsBefore_ = recorder_->items();
  return true;
}

bool TraceSession::Start(std::string* error) {
  header_.started = TraceSession_Now();
  const LaunchWaitResult started = installer_.Start(command_);
  if (!started.started) {
    *error = "The installer could not be started: " + started.startErrorText + ".";
    return false;
  }
  return true;
}

bool TraceSession::Wait(unsigned long milliseconds) {
  if (!installer_.Wait(milliseconds)) return false;
  // The moment the installer was seen to end: a first run after it writes files later than this.
  if (header_.finished.empty()) header_.finished = TraceSession_Now();
  return true;
}

bool TraceSession::RecordAfter(const TraceResult& result, const TraceProgress& progress,
                               std::string* tracePath, std::vector<TraceRecord>* entries,
                               std::string* error) {
  error->clear();
  if (!recorder_ || snapshot_.empty()) {
    *error = "The machine was not recorded before the install.";
    return false;
  }
  // Wait never saw the end, so the recording time stands in.
  if (header_.finished.empty()) header_.finished = TraceSession_Now();  // the time limit
  header_.result = result;
  TraceSnapshotFileIn in;
  TraceFileWriter writer;
  if (!in.Open(snapshot_) || !writer.Open() || !writer.Header(header_)) {
    *error = "The trace could not be written to \"" + TraceStore_Folder() + "\".";
    return false;
  }
  TraceEntryCollector collector;
  bool written = true, cancelled = false;
  const bool compared = recorder_->Compare(
      in,
      [&](const TraceRecord& record) {
        collector.Add(record);
        // Record is called before the && so that every record is still offered to the writer after
        // one write has failed.
        written = writer.Record(record) && written;
      },
      Noting(progress, &cancelled));
  if (!compared) {
    writer.Abandon();
    if (!cancelled) *error = "The record of the machine made before the install could not be read back.";
    return false;
  }
  in.Close();
  const std::vector<TraceRecord> appeared = collector.Entries();
  // The uninstall entries are written after all the compared records, so they come last in the
  // trace.
  for (const TraceRecord& entry : appeared) written = writer.Record(entry) && written;
  if (!written || !writer.Commit(tracePath)) {
    writer.Abandon();
    *error = "The trace could not be written to \"" + TraceStore_Folder() + "\".";
    return false;
  }
  *entries = appeared;
  // The snapshot is deleted only once the trace is committed.
  Abandon();
  return true;
}
