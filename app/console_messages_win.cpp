#include "app/console_messages_win.h"

#include <windows.h>

#include <string>

#include "catalogue/text_win.h"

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
  return ConsoleMessages_WriteText(output, text);
}

}  // namespace

bool ConsoleMessages_Out(const std::string& text) { return Write(STD_OUTPUT_HANDLE, text); }

bool ConsoleMessages_Err(const std::string& text) { return Write(STD_ERROR_HANDLE, text); }

bool ConsoleMessages_WriteText(HANDLE output, const std::string& text) {
  DWORD mode = 0;
  if (!text.empty() && GetConsoleMode(output, &mode)) {
    // A console shows bytes in its own code page (the OEM one), not the process's: a file name with
    // "é" would come out as another letter. Its wide call takes the characters themselves.
    const std::wstring wide = Text_Wide(std::string_view(text));
    if (!wide.empty()) {
      DWORD written = 0;
      return WriteConsoleW(output, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) != 0;
    }
  }
  DWORD written = 0;
  return WriteFile(output, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) != 0;
}
