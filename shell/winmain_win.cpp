// The program's entry point: keeps the module instance and runs the shell.
#include <windows.h>

#include "shell/main_window_win.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand) {
  global_hInstance = instance;
  GUI_Run(showCommand, commandLine);
  return 0;
}
