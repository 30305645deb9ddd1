/*
 * Starts a program as a child with its standard output and error sent to two pipes, sets any
 * requested environment variables only around the start, and hands its process id to an optional
 * callback. It then waits up to 30 s, ends a child still running with exit code 99, and returns
 * the child's output, error text and exit code. BinFilePath resolves a name against the test
 * executable's own folder.
 */
#include "tests/support/child_process_win.h"

#include <gtest/gtest.h>

#include "tests/support/registry_sandbox_win.h"

namespace {

std::string ReadAll(HANDLE pipe) {
  std::string text;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
  return text;
}

}  // namespace

std::string BinFilePath(const char* name) {
  const std::string self = SelfExePath();
  // When the path has no backslash, find_last_of gives npos, npos + 1 wraps to 0, and the result
  // is the bare name.
  return self.substr(0, self.find_last_of('\\') + 1) + name;
}

ChildRun RunChildProcess(const std::string& program, const std::string& arguments,
                         const ChildOptions& options) {
  ChildRun run;
  // Pipe handles made with this are inheritable, which lets the child receive the write ends.
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE outRead = nullptr, outWrite = nullptr, errRead = nullptr, errWrite = nullptr;
  EXPECT_TRUE(CreatePipe(&outRead, &outWrite, &inherit, 1 << 16));
  EXPECT_TRUE(CreatePipe(&errRead, &errWrite, &inherit, 1 << 16));
  // The read ends stay in this process alone, so the child holds only the write ends.
  SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  // A detached child gets no standard handles, so its output is not captured and both strings come
  // back empty.
  si.hStdOutput = options.detached ? nullptr : outWrite;
  si.hStdError = options.detached ? nullptr : errWrite;
  std::string line = "\"" + program + "\" " + arguments;
  // The child takes a copy of this process's environment when it starts: set just around the start.
  for (const auto& variable : options.environment)
    SetEnvironmentVariableA(variable.first.c_str(), variable.second.c_str());
  PROCESS_INFORMATION pi = {};
  const BOOL started = CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE,
                                      options.detached ? DETACHED_PROCESS : 0, nullptr, nullptr, &si, &pi);
  for (const auto& variable : options.environment) SetEnvironmentVariableA(variable.first.c_str(), nullptr);
  // Closing this process's write ends lets ReadAll see end of file once the child exits; while
  // they stayed open, ReadFile would block forever.
  CloseHandle(outWrite);
  CloseHandle(errWrite);
  EXPECT_TRUE(started) << line;
  if (started) {
    if (options.whileRunning) options.whileRunning(pi.dwProcessId);
    // The pipes hold far more than the program ever writes, so it never waits for this reader.
    if (WaitForSingleObject(pi.hProcess, 30000) != WAIT_OBJECT_0) {
      ADD_FAILURE() << "still running: " << line;
      TerminateProcess(pi.hProcess, 99);
      WaitForSingleObject(pi.hProcess, 5000);
    }
    run.out = ReadAll(outRead);
    run.err = ReadAll(errRead);
    // When the process never started, exitCode keeps its initial 0xFFFFFFFF.
    GetExitCodeProcess(pi.hProcess, &run.exitCode);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
  }
  CloseHandle(outRead);
  CloseHandle(errRead);
  return run;
}
