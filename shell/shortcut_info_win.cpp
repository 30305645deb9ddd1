#include "shell/shortcut_info_win.h"

#include <windows.h>

#include <string>

#include "catalogue/text_win.h"
#include "shell/shell_link_session_win.h"

bool ParseShortcutInfo(const char* shortcutPath, char* targetPath) {
  ShellLinkSession session;
  if (!session.Create()) return false;

  // The path is taken as the shell's ANSI calls take it: what is no text becomes U+FFFD, and a path
  // longer than their buffer is refused.
  const std::wstring widePath = Text_Wide(shortcutPath);
  if (widePath.empty() || widePath.size() >= kShortcutPathSize) return false;
  if (FAILED(session.file()->Load(widePath.c_str(), STGM_READ))) return false;
  if (FAILED(session.link()->Resolve(nullptr, SLR_ANY_MATCH))) return false;

  WIN32_FIND_DATAA found;
  targetPath[0] = '\0';  // not every link object writes the buffer when there is no path
  const HRESULT got = session.link()->GetPath(targetPath, static_cast<int>(kShortcutPathSize), &found, 0);
  if (FAILED(got)) targetPath[0] = '\0';
  // A link to something that is no file answers with success and an empty path.
  return SUCCEEDED(got) && targetPath[0] != '\0';
}
