// Switches the task pane of the running program to one of its pages, the way the screenshot of
// `make run` shows the program: posts the page's command (812 "Search", 813 "Details"; the first
// argument, 813 when none) to the main window, once that window is up. Exits 1 when no main window
// appears within ten seconds.
#include <windows.h>

#include <cstdlib>

int main(int argc, char** argv) {
  const int command = argc > 1 ? std::atoi(argv[1]) : 813;
  for (int tries = 0; tries < 100; ++tries) {
    if (HWND main = FindWindowA("Frame", "Vemo Reverezaviv 2006")) {
      return PostMessageA(main, WM_COMMAND, MAKEWPARAM(command, 0), 0) ? 0 : 1;
    }
    Sleep(100);
  }
  return 1;
}
