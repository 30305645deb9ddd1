// Starting a command line and waiting until it and every process it started have ended: uninstallers
// often copy themselves to a temporary folder, start the copy and end at once, so waiting for the
// first process alone would come back long before the uninstall is done.
//
// The program is found as the uninstall wizard finds it (launch_command.h), in the view given
// (catalogue/native_view_win.h); a command that names only a folder starts nothing here, since there is
// no uninstaller to wait for. It starts suspended, goes
// into a job object of its own before it runs a single instruction, and the job's completion port says
// when its last process has ended; what it starts inherits the job. Where the program cannot be put
// into a job (an older Windows whose job the caller already runs in), the processes descending from it
// are followed through process snapshots instead, which catches the usual hand-over to one copy but may
// lose a longer chain of copies that each end at once (launch_wait_win.cpp). Nothing is ever ended here: when
// the limit runs out, the processes go on and the caller is told.
#pragma once

#include <set>
#include <string>

#include "catalogue/native_view.h"

struct LaunchWaitResult {
  bool started = false;
  unsigned long startError = 0;  // !started: the system error (or a launch code of launch_command.h)
  std::string startErrorText;    // !started: in words
  bool timedOut = false;
  unsigned long exitCode = 0;  // of the first process, when everything ended
};

LaunchWaitResult LaunchAndWait(const std::string& commandLine, unsigned long timeoutMilliseconds,
                               FileView view = FileView::Process);

// The same, for a caller that must do other work while it waits (a window that stays responsive): Start
// once, then Wait as often as wanted, each time at most the given time. Ending this object ends
// nothing; the processes go on.
class LaunchedProgramTree {
 public:
  LaunchedProgramTree() = default;
  ~LaunchedProgramTree();
  LaunchedProgramTree(const LaunchedProgramTree&) = delete;
  LaunchedProgramTree& operator=(const LaunchedProgramTree&) = delete;

  // Starts the command line (once), in the view given; the result's started, startError and
  // startErrorText.
  LaunchWaitResult Start(const std::string& commandLine, FileView view = FileView::Process);
  // True once the program and everything it started have ended (then exitCode() is the first
  // process's), waiting at most `milliseconds` for that (0: just look).
  bool Wait(unsigned long milliseconds);
  unsigned long exitCode() const { return exitCode_; }

 private:
  bool WaitForEmptyJob(unsigned long milliseconds);
  bool WaitForDescendants(unsigned long milliseconds);
  void* job_ = nullptr;
  void* port_ = nullptr;
  void* process_ = nullptr;
  unsigned long processId_ = 0;
  bool inJob_ = false;
  bool treeEnded_ = false;
  bool ended_ = false;
  unsigned long exitCode_ = 0;
  std::set<unsigned long> followed_;
};

// Tests only: follow the processes through snapshots, as where no job can be had (true goes back).
void LaunchAndWait_UseJobsForTests(bool useJobs);
