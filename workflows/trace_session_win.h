// One install, traced: the machine recorded (the snapshot file in the traces folder), the installer
// started and waited for with every process it starts (shell/launch_wait_win.h, in a job of its own),
// the machine recorded again and the differences written as a trace (backup/trace_store_win.h). The
// command line /trace and the "Tracing" window both run it; the window waits in small steps so it
// stays responsive, and lets the user run the program once before the second recording.
//
// Nothing here ever ends the installer. Whatever a session leaves unfinished (the snapshot, a trace
// not yet whole) is deleted when it ends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backup/trace_file.h"
#include "shell/launch_wait_win.h"
#include "workflows/trace_record.h"
#include "workflows/trace_walk_win.h"

class TraceSession {
 public:
  TraceSession();
  ~TraceSession();
  TraceSession(const TraceSession&) = delete;
  TraceSession& operator=(const TraceSession&) = delete;

  // Records the machine before the install of installer (a whole path) with arguments. False, with
  // *error, when the traces folder cannot be written or the walk was cancelled (*error empty then).
  bool RecordBefore(const std::string& installer, const std::string& arguments, const TraceProgress& progress,
                    std::string* error);
  // Starts the installer (in a job); false with *error when it cannot be started.
  bool Start(std::string* error);
  // True once the installer and everything it started have ended; waits at most `milliseconds`. The
  // first true notes the time as the trace's "finished" (else it is when the machine is recorded again).
  bool Wait(unsigned long milliseconds);
  unsigned long exitCode() const { return installer_.exitCode(); }

  // Records the machine again and writes the trace with `result`: *tracePath is its file, *entries
  // the uninstall entries that appeared. False, with *error, when the walk failed or the trace could
  // not be written, and when cancelled (*error empty then); nothing is kept then.
  bool RecordAfter(const TraceResult& result, const TraceProgress& progress, std::string* tracePath,
                   std::vector<TraceRecord>* entries, std::string* error);
  // Drops the snapshot; the installer, if it runs, goes on.
  void Abandon();

  const std::string& command() const { return command_; }
  // Items the first recording saw: the measure of the second one's progress.
  std::uint64_t itemsBefore() const { return itemsBefore_; }

 private:
  TraceDiskFolders folders_;
  TraceMachineRegistry registry_;
  std::unique_ptr<TraceRecorder> recorder_;
  LaunchedProgramTree installer_;
  std::string snapshot_;
  std::string command_;
  TraceHeader header_;
  std::uint64_t itemsBefore_ = 0;
};

// The local time as a trace writes it.
std::string TraceSession_Now();
