#include <windows.h>

#include "shell/main_window_win.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand) {
  global_hInstance = instance;
  (void)commandLine;
  (void)showCommand;
  return 0;
}
