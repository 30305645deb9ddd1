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

// Tests only: follow the processes through snapshots, as where no job can be had (true goes back).
void LaunchAndWait_UseJobsForTests(bool useJobs);
