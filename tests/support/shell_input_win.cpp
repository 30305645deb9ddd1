/*
 * Drives the main window from tests. Drops are posted as WM_DROPFILES carrying a DROPFILES block,
 * and list rows are found by exact text among RowTexts.
 */
#include "tests/support/shell_input_win.h"

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "app/main_window_win.h"
#include "tests/support/gui_fixture_win.h"

namespace gui {

void DropFiles(const std::vector<std::string>& paths) {
  std::string list;
  for (const std::string& p : paths) list += p + '\0';
  list += '\0';
  // GHND zero-fills the block, so the drop point and fNC stay zero. The ANSI list follows the
  // header: {"a","bc"} becomes a\0bc\0\0, six bytes.
  HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + list.size());
  auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = FALSE;
  std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.data(), list.size());
  GlobalUnlock(memory);
  PostMessageA(hWndMain, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
}

bool SelectRowNamed(const std::string& name) {
  const std::vector<std::string> rows = RowTexts();
  const auto at = std::find(rows.begin(), rows.end(), name);
  if (at == rows.end()) {
    ADD_FAILURE() << "no row shows " << name;
    return false;
  }
  // The first row with exactly that text is the one selected.
  SelectRow(static_cast<int>(at - rows.begin()));
  return true;
}

bool Listed(const std::string& name) {
  const std::vector<std::string> rows = RowTexts();
  return std::find(rows.begin(), rows.end(), name) != rows.end();
}

}  // namespace gui
