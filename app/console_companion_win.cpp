// Reverezaviv.com, the console companion of Reverezaviv.exe. The program is a window program: a
// console that starts it does not wait, shows nothing it prints unless redirected, and drops its exit
// code. Typed as "Reverezaviv ..." in cmd (which prefers .com to .exe) or PowerShell, this companion
// runs Reverezaviv.exe from its own folder with its own arguments and standard handles, waits for it
// and returns its exit code, so the command line behaves like any console tool.
//
// It starts the program at the console's own rights (the RunAsInvoker compatibility layer, for the
// child only): a script never meets an elevation prompt it cannot answer, and what needs
// administrator rights fails with the program's own message unless the console is elevated. The
// caller's own layer goes with it, for what the program starts (console_companion.h).
#include <windows.h>

#include <string>
#include <vector>

#include "app/console_companion.h"
#include "shell/system_library_win.h"

namespace {

constexpr int kCannotStart = 1;

std::wstring ProgramPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
    if (length == 0) return std::wstring();
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  return path.substr(0, path.find_last_of(L"\\/") + 1) + L"Reverezaviv.exe";
}

std::vector<std::wstring> CurrentEnvironment() {
  std::vector<std::wstring> variables;
  wchar_t* block = GetEnvironmentStringsW();
  if (!block) return variables;
  for (const wchar_t* p = block; *p; p += variables.back().size() + 1) variables.emplace_back(p);
  FreeEnvironmentStringsW(block);
  return variables;
}

std::wstring EnvironmentBlock(const std::vector<std::wstring>& variables) {
  std::wstring block;
  for (const std::wstring& variable : variables) block += variable + L'\0';
  block += L'\0';
  return block;
}

// An inheritable copy of a standard handle, so the program writes where this process writes.
HANDLE InheritableCopy(DWORD which) {
  HANDLE handle = GetStdHandle(which);
  HANDLE copy = nullptr;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE,
                       DUPLICATE_SAME_ACCESS))
    return nullptr;
  return copy;
}

// "<code>: <the system's text>", or the code alone where the system has none.
std::string ErrorText(DWORD error) {
  std::string text = std::to_string(error);
  char* message = nullptr;
  if (FormatMessageA(
          FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
          nullptr, error, 0, reinterpret_cast<char*>(&message), 0, nullptr) &&
      message) {
    std::string meaning = message;
    while (!meaning.empty() && static_cast<unsigned char>(meaning.back()) <= 32) meaning.pop_back();
    if (!meaning.empty()) text += ": " + meaning;
  }
  if (message) LocalFree(message);
  return text;
}

void Complain(const std::wstring& program, DWORD error) {
  std::string text =
      "Reverezaviv: the program could not be started (system error " + ErrorText(error) + "): ";
  const int size =
      WideCharToMultiByte(GetConsoleOutputCP(), 0, program.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string narrow(size > 0 ? size - 1 : 0, '\0');
  if (size > 1)
    WideCharToMultiByte(GetConsoleOutputCP(), 0, program.c_str(), -1, &narrow[0], size, nullptr, nullptr);
  text += narrow + "\r\n";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

}  // namespace

int main() {
  System_RestrictDllSearch();
  const std::wstring program = ProgramPath();
  std::wstring line = ProgramCommandLine(program, ArgumentsAfterProgramName(GetCommandLineW()));
  std::wstring environment = EnvironmentBlock(EnvironmentForProgram(CurrentEnvironment()));

  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = InheritableCopy(STD_INPUT_HANDLE);
  startup.hStdOutput = InheritableCopy(STD_OUTPUT_HANDLE);
  startup.hStdError = InheritableCopy(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process = {};
  const BOOL started =
      CreateProcessW(program.c_str(), &line[0], nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                     &environment[0], nullptr, &startup, &process);
  const DWORD error = started ? 0 : GetLastError();
  for (HANDLE h : {startup.hStdInput, startup.hStdOutput, startup.hStdError})
    if (h) CloseHandle(h);
  if (!started) {
    Complain(program, error);
    return kCannotStart;
  }
  CloseHandle(process.hThread);
  // Ctrl+C ends this companion, not the program (a window program has no console to get it from):
  // what it started, an uninstall among them, goes on.
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exitCode = kCannotStart;
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hProcess);
  return static_cast<int>(exitCode);
}
