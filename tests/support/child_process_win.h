// Running a built program as a child process, as a script or a console would: its standard output and
// error on pipes read here, the test hooks' environment variables set for the child alone, and a
// bounded wait (a child still running after 30 s fails the test and is ended).
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

struct ChildRun {
  DWORD exitCode = 0xFFFFFFFF;
  std::string out, err;
};

struct ChildOptions {
  // Variables set in the child's environment (name, value).
  std::vector<std::pair<std::string, std::string>> environment;
  // No standard handles and no console of its own, as a scheduled task starts a program.
  bool detached = false;
  // Called with the child's process id before the wait.
  void (*whileRunning)(DWORD processId) = nullptr;
};

// Runs "<program>" <arguments>.
ChildRun RunChildProcess(const std::string& program, const std::string& arguments,
                         const ChildOptions& options = {});
// A file beside the test executable.
std::string BinFilePath(const char* name);
