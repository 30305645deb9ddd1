#include "app/console_messages_win.h"

#include <windows.h>

#include "app/report_command_line_win.h"

namespace {

bool IsUsableHandle(HANDLE handle) {
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// The parent's console, attached once: a second AttachConsole fails, so the answer is kept.
HANDLE ParentConsole() {
  static bool asked = false;
  static HANDLE console = nullptr;
  if (asked) return console;
  asked = true;
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return nullptr;
  HANDLE opened = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  console = opened == INVALID_HANDLE_VALUE ? nullptr : opened;
  return console;
}

bool Write(DWORD standardHandle, const std::string& text) {
  HANDLE output = GetStdHandle(standardHandle);
  if (!IsUsableHandle(output)) output = ParentConsole();
  if (!output) return false;
  return ReportCommandLine_WriteText(output, text);
}

}  // namespace

bool ConsoleMessages_Out(const std::string& text) { return Write(STD_OUTPUT_HANDLE, text); }

bool ConsoleMessages_Err(const std::string& text) { return Write(STD_ERROR_HANDLE, text); }
