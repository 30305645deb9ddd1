// Switches the task pane of the running program to one of its pages, the way the screenshot of
// `make run` shows the program: posts the page's command (812 "Search", 813 "Details"; the first
// argument, 813 when none) to the main window, once that window is up. A second argument N first
// selects the program N rows above the list's last (End, then N times Up), so the pane shows that one.
// Exits 1 when no main window appears within ten seconds.
#include <windows.h>

#include <cstdlib>

namespace {

BOOL CALLBACK FindList(HWND child, LPARAM found) {
  char name[32];
  if (GetClassNameA(child, name, sizeof name) && lstrcmpiA(name, "SysListView32") == 0) {
    *reinterpret_cast<HWND*>(found) = child;
    return FALSE;
  }
  return TRUE;
}

bool SelectAboveLast(HWND main, int rows) {
  HWND list = nullptr;
  EnumChildWindows(main, FindList, reinterpret_cast<LPARAM>(&list));
  if (!list || !PostMessageA(list, WM_KEYDOWN, VK_END, 0)) return false;
  for (int row = 0; row < rows; ++row) {
    if (!PostMessageA(list, WM_KEYDOWN, VK_UP, 0)) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int command = argc > 1 ? std::atoi(argv[1]) : 813;
  for (int tries = 0; tries < 100; ++tries) {
    if (HWND main = FindWindowA("Frame", "Vemo Reverezaviv 2006")) {
      if (argc > 2 && !SelectAboveLast(main, std::atoi(argv[2]))) return 1;
      return PostMessageA(main, WM_COMMAND, MAKEWPARAM(command, 0), 0) ? 0 : 1;
    }
    Sleep(100);
  }
  return 1;
}
