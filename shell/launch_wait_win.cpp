#include "shell/launch_wait_win.h"

#include <windows.h>
#include <tlhelp32.h>

#include <set>

#include "catalogue/native_view_win.h"
#include "catalogue/text_rules.h"
#include "shell/launch_command.h"
#include "shell/launch_win.h"
#include "shell/system_message_win.h"

namespace {

constexpr DWORD kSnapshotInterval = 50;  // ms between looks at the process list in the fallback

bool useJobs = true;

// The system's text for why a start failed, without its closing full stop: more follows it.
std::string SystemErrorText(DWORD error) {
  if (error == 740)  // ERROR_ELEVATION_REQUIRED
    return "it needs administrator rights; run it from an elevated console";
  std::string message = SystemMessage_Text(error);
  if (message.empty()) return "system error " + std::to_string(error);
  while (!message.empty() && (message.back() == '.' || IsBlankByte(message.back()))) message.pop_back();
  return message;
}

class Deadline {
 public:
  explicit Deadline(unsigned long milliseconds) : start_(GetTickCount()), limit_(milliseconds) {}
  DWORD Remaining() const {
    const DWORD spent = GetTickCount() - start_;
    return spent >= limit_ ? 0 : limit_ - spent;
  }

 private:
  DWORD start_;
  DWORD limit_;
};

}  // namespace

// The job's completion port reports when its last process has ended; false when the time ran out.
bool LaunchedProgramTree::WaitForEmptyJob(unsigned long milliseconds) {
  const Deadline deadline(milliseconds);
  for (;;) {
    DWORD message = 0;
    ULONG_PTR key = 0;
    LPOVERLAPPED overlapped = nullptr;
    if (!GetQueuedCompletionStatus(port_, &message, &key, &overlapped, deadline.Remaining()) && !overlapped) {
      // Timed out or no message: a lost message must not become a false time-out, so the job itself
      // is asked how many processes it still holds.
      const DWORD error = GetLastError();
      JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting = {};
      if (QueryInformationJobObject(job_, JobObjectBasicAccountingInformation, &accounting, sizeof accounting,
                                    nullptr) &&
          accounting.ActiveProcesses == 0)
        return true;
      if (deadline.Remaining() == 0) return false;
      if (error != WAIT_TIMEOUT) Sleep(kSnapshotInterval);
      continue;
    }
    if (reinterpret_cast<HANDLE>(key) == job_ && message == JOB_OBJECT_MSG_ACTIVE_PROCESS_ZERO) return true;
  }
}

// The fallback without a job: follows the processes whose parent is the first or one found so far.
// Its limit: a process that starts another and ends between two looks is never seen, and neither is
// what it started. The usual hand-over (the first process starts one copy and ends) is always caught,
// since the first process's id is followed from the start; a longer chain of copies that each end at
// once may be lost. Only a job sees every process.
bool LaunchedProgramTree::WaitForDescendants(unsigned long milliseconds) {
  const Deadline deadline(milliseconds);
  for (;;) {
    bool anyAlive = WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot != INVALID_HANDLE_VALUE) {
      PROCESSENTRY32 entry = {};
      entry.dwSize = sizeof entry;
      // Two passes, so a child listed before its parent is still taken in.
      for (int pass = 0; pass < 2; ++pass) {
        for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
          if (followed_.count(entry.th32ParentProcessID) && entry.th32ProcessID != GetCurrentProcessId())
            followed_.insert(entry.th32ProcessID);
        }
      }
      for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
        if (entry.th32ProcessID != processId_ && followed_.count(entry.th32ProcessID)) anyAlive = true;
      CloseHandle(snapshot);
    }
    if (!anyAlive) return true;
    const DWORD remaining = deadline.Remaining();
    if (remaining == 0) return false;
    Sleep(remaining < kSnapshotInterval ? remaining : kSnapshotInterval);
  }
}

LaunchedProgramTree::~LaunchedProgramTree() {
  // Closing the job ends nothing: it was never told to kill on close.
  if (process_) CloseHandle(process_);
  if (port_) CloseHandle(port_);
  if (job_) CloseHandle(job_);
}

LaunchWaitResult LaunchedProgramTree::Start(const std::string& commandLine, FileView view) {
  LaunchWaitResult result;
  if (process_) {
    result.startError = ERROR_ALREADY_EXISTS;
    result.startErrorText = SystemErrorText(ERROR_ALREADY_EXISTS);
    return result;
  }
  const LaunchTarget target = Launch_FindTarget(commandLine.c_str(), view);
  if (target.error) {
    result.startError = static_cast<unsigned long>(target.error);
    result.startErrorText = GetShellExecuteErrorString(target.error);
    return result;
  }
  if (target.folder) {
    result.startError = ERROR_DIRECTORY;
    result.startErrorText = "it names the folder \"" + target.program + "\", not a program";
    return result;
  }
  std::string line = "\"" + FileView_Path(target.program, view) + "\"";
  if (!target.arguments.empty()) line += " " + target.arguments;

  job_ = CreateJobObjectA(nullptr, nullptr);
  port_ = job_ ? CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1) : nullptr;
  bool jobReady = false;
  if (job_ && port_) {
    JOBOBJECT_ASSOCIATE_COMPLETION_PORT link = {};
    link.CompletionKey = job_;
    link.CompletionPort = port_;
    jobReady =
        SetInformationJobObject(job_, JobObjectAssociateCompletionPortInformation, &link, sizeof link) != 0;
  }

  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr,
                      &startup, &process)) {
    result.startError = GetLastError();
    result.startErrorText = SystemErrorText(result.startError);
    return result;
  }
  result.started = true;
  process_ = process.hProcess;
  processId_ = process.dwProcessId;
  followed_ = {processId_};
  inJob_ = useJobs && jobReady && AssignProcessToJobObject(job_, process.hProcess);
  ResumeThread(process.hThread);
  CloseHandle(process.hThread);
  return result;
}

bool LaunchedProgramTree::Wait(unsigned long milliseconds) {
  if (ended_) return true;
  if (!process_) return false;
  const Deadline deadline(milliseconds);
  if (!treeEnded_) treeEnded_ = inJob_ ? WaitForEmptyJob(milliseconds) : WaitForDescendants(milliseconds);
  // The first process may be the one still running when the others have ended (or the fallback lost
  // track of it): its end is part of "everything ended".
  if (!treeEnded_ || WaitForSingleObject(process_, deadline.Remaining()) != WAIT_OBJECT_0) return false;
  DWORD exitCode = 0;
  if (GetExitCodeProcess(process_, &exitCode)) exitCode_ = exitCode;
  ended_ = true;
  return true;
}

LaunchWaitResult LaunchAndWait(const std::string& commandLine, unsigned long timeoutMilliseconds,
                               FileView view) {
  LaunchedProgramTree tree;
  LaunchWaitResult result = tree.Start(commandLine, view);
  if (!result.started) return result;
  result.timedOut = !tree.Wait(timeoutMilliseconds);
  if (!result.timedOut) result.exitCode = tree.exitCode();
  return result;
}

void LaunchAndWait_UseJobsForTests(bool jobs) { useJobs = jobs; }
