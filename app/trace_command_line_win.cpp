/*
 * Runs a /trace command without any window. It parses the command line, answers usage and errors,
 * and otherwise installs and records. Run checks that the installer exists and writes the first
 * /log line. It then records the machine, starts the installer, waits up to the timeout, records
 * again and writes the trace. Entry and trace lines go to standard output, and the installer's
 * result and any log failure go to standard error. The first log write must succeed before
 * anything runs. Later log failures are gathered and only affect the exit code at the end.
 */
#include "app/trace_command_line_win.h"

#include <windows.h>

#include <string>
#include <vector>

#include "app/console_messages_win.h"
#include "app/removal_command_line.h"
#include "app/trace_command_line.h"
#include "app/uninstall_plan.h"
#include "workflows/trace_install.h"
#include "workflows/trace_session_win.h"

namespace {

// With withUsage, the /trace usage follows the message after a blank line.
void ShowError(const std::string& message, bool withUsage = false) {
  std::string text = "Reverezaviv: " + message + "\r\n";
  if (withUsage) text += std::string("\r\n") + TraceCommandUsage();
  ConsoleMessages_Err(text);
}

// Minutes become milliseconds rounded to the nearest one, with a cap of 4294967294. For example,
// 30 gives 1800000 and 0.5 gives 30000.
unsigned long Milliseconds(double minutes) {
  const double ms = minutes * 60000.0;
  return ms >= 4294967294.0 ? 4294967294UL : static_cast<unsigned long>(ms + 0.5);
}

std::string MinutesText(double minutes) {
  char text[32];
  // %g drops needless zeros, so 30 prints as "30" and 1.5 as "1.5".
  snprintf(text, sizeof text, "%g", minutes);
  return text;
}

// The /log file: each line appended and written through before the step it names goes on.
class TraceLog {
 public:
  TraceLog(std::string file, std::string installer)
      : file_(std::move(file)), installer_(std::move(installer)) {}
  // Without /log, every write counts as done. Otherwise the file is created if needed, opened for
  // appending and closed again for each line.
  bool Write(const std::string& step, const std::string& result) {
    if (file_.empty()) return true;
    const std::string line = JournalLine(TraceSession_Now(), installer_, step, result);
    HANDLE handle = CreateFileA(file_.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    // Success needs the whole line written and flushed, so the line is on disk before the step
    // goes on.
    const bool ok = WriteFile(handle, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) &&
                    written == line.size() && FlushFileBuffers(handle);
    CloseHandle(handle);
    return ok;
  }

 private:
  std::string file_;
  std::string installer_;
};

std::string FullPath(const std::string& path) {
  char full[MAX_PATH * 2] = "";
  const DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  // If the name cannot be resolved, or resolves past the buffer, the path is kept as given.
  return length > 0 && length < sizeof full ? std::string(full, length) : path;
}

int Run(const TraceCommand& command, const char* commandLine) {
  // The full path is used for the checks, the log and the recording; the error message echoes the
  // name as typed.
  const std::string installer = FullPath(command.installer);
  const DWORD attributes = GetFileAttributesA(installer.c_str());
  // A folder counts as no installer, just like a missing file.
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    ShowError("The installer \"" + command.installer + "\" does not exist.");
    return kTraceExitBadCommandLine;
  }
  TraceLog log(command.logFile, installer);
  // The whole command line is the first log line. If it cannot be written, nothing has been
  // recorded or run yet.
  if (!log.Write("trace", std::string("start: ") + commandLine)) {
    ShowError("The log \"" + command.logFile + "\" could not be written: nothing was run.");
    return kTraceExitFailed;
  }
  // The log's failures after this point are reported at the end: the install must not stop halfway.
  bool logged = true;
  TraceSession session;
  std::string error;
  if (!session.RecordBefore(installer, command.arguments, nullptr, &error)) {
    log.Write("record", "failed: " + error);
    ShowError(error + " Nothing was run.");
    return kTraceExitFailed;
  }
  // Write is called before the && test, so each line is still attempted after an earlier one
  // failed.
  logged = log.Write("record", "done: " + std::to_string(session.itemsBefore()) + " items") && logged;
  logged = log.Write("install", "start: " + session.command()) && logged;
  if (!session.Start(&error)) {
    log.Write("install", "failed: " + error);
    ShowError(error);
    return kTraceExitFailed;
  }
  // false means the installer was still running at the limit; it is left running.
  const bool ended = session.Wait(Milliseconds(command.timeoutMinutes));
  const TraceResult result = Trace_ResultOf(!ended, session.exitCode());
  logged = log.Write("install", ended ? "ended: exit code " + std::to_string(session.exitCode())
                                      : "still running after " + MinutesText(command.timeoutMinutes) +
                                            " minutes; nothing was stopped") &&
           logged;
  std::string tracePath;
  std::vector<TraceRecord> entries;
  // The result is passed in, so a timed-out or failed install still gets its trace written.
  if (!session.RecordAfter(result, nullptr, &tracePath, &entries, &error)) {
    log.Write("record", "failed: " + error);
    ShowError(error);
    return kTraceExitFailed;
  }
  std::string output;
  for (const TraceRecord& entry : entries) output += TraceEntryLine(entry);
  output += TraceFileLine(tracePath);
  // The entry and trace lines are printed before any error about the installer, so a script gets
  // them in every case that reaches here.
  ConsoleMessages_Out(output);
  logged = log.Write("trace", "written: " + tracePath + ", " + std::to_string(entries.size()) +
                                  (entries.size() == 1 ? " entry" : " entries")) &&
           logged;
  int exitCode = kTraceExitDone;
  if (result.kind == TraceResultKind::kTimedOut) {
    ShowError("The installer still ran after " + MinutesText(command.timeoutMinutes) +
              " minutes; nothing was stopped, and the trace holds what it had done by then.");
    exitCode = kTraceExitInstallerFailed;
  } else if (result.kind == TraceResultKind::kFailed) {
    ShowError("The installer ended with exit code " + std::to_string(result.code) + ".");
    exitCode = kTraceExitInstallerFailed;
  }
  if (!logged) {
    ShowError("The log \"" + command.logFile + "\" could not be written to the end.");
    // A log failure turns only a clean run into kTraceExitFailed; an installer failure keeps code
    // 4.
    if (exitCode == kTraceExitDone) exitCode = kTraceExitFailed;
  }
  return exitCode;
}

}  // namespace

// A null command line is never a trace command.
bool TraceCommandLine_Is(const char* commandLine) { return commandLine && IsTraceCommandLine(commandLine); }

int TraceCommandLine_Run(const char* commandLine) {
  const TraceCommand command = ParseTraceCommandLine(commandLine ? commandLine : "");
  switch (command.kind) {
    case TraceCommandKind::Usage:
      // Usage prints CommandLineUsage() when standard output or a console takes it, and otherwise
      // shows it in a message box.
      if (!ConsoleMessages_Out(CommandLineUsage()))
        MessageBoxA(nullptr, CommandLineUsage().c_str(), "Vemo Reverezaviv 2006", MB_OK | MB_ICONINFORMATION);
      return kTraceExitDone;
    case TraceCommandKind::Invalid:
      // A wrong command line gets the error followed by the /trace usage, and exit code 2.
      ShowError(command.error, true);
      return kTraceExitBadCommandLine;
    case TraceCommandKind::Trace:
      break;
  }
  return Run(command, commandLine);
}
