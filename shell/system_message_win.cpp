/*
 * Fetches the system's text for a code into a buffer FormatMessage allocates and LocalFree
 * releases, then trims the trailing blank bytes that carry its closing line break.
 */
#include "shell/system_message_win.h"

#include <windows.h>

#include "catalogue/text_rules.h"

std::string SystemMessage_Text(unsigned long code) {
  char* text = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = length && text ? std::string(text, length) : std::string();
  if (text) LocalFree(text);
  while (!message.empty() && IsBlankByte(message.back())) message.pop_back();
  return message;
}
