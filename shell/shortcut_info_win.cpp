#include "shell/shortcut_info_win.h"

#include <windows.h>

#include "shell/shell_link_session_win.h"

bool ParseShortcutInfo(const char* shortcutPath, char* targetPath) {
  ShellLinkSession session;
  if (!session.Create()) return false;

  WCHAR widePath[kShortcutPathSize];
  if (!MultiByteToWideChar(CP_ACP, 0, shortcutPath, -1, widePath, static_cast<int>(kShortcutPathSize)))
    return false;
  if (FAILED(session.file()->Load(widePath, STGM_READ))) return false;
  if (FAILED(session.link()->Resolve(nullptr, SLR_ANY_MATCH))) return false;

  WIN32_FIND_DATAA found;
  targetPath[0] = '\0';  // not every link object writes the buffer when there is no path
  const HRESULT got = session.link()->GetPath(targetPath, static_cast<int>(kShortcutPathSize), &found, 0);
  if (FAILED(got)) targetPath[0] = '\0';
  // A link to something that is no file answers with success and an empty path.
  return SUCCEEDED(got) && targetPath[0] != '\0';
}
