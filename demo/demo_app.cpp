// A stand-in for an installed program of the demo catalogue. One source is built into many
// executables that differ only in their icons (a resource script per program); run, each one names
// itself from the uninstall entry whose install location is its folder, so the catalogue data lives
// in one place (demo_seed.cpp).
#include <windows.h>

#include <string>

#include "demo/demo_entry_win.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);

  std::string caption = path;
  std::string text = "This program is not registered for removal.";
  DemoEntry entry;
  if (DemoEntry_FindByFolder(DemoEntry_FolderOf(path), &entry)) {
    caption = entry.displayName;
    text = entry.displayName;
    if (!entry.displayVersion.empty()) text += "\nVersion " + entry.displayVersion;
    if (!entry.publisher.empty()) text += "\n" + entry.publisher;
    text += "\n\nNothing to do here: this program only stands in for a real one.";
  }

  MSGBOXPARAMSA box = {};
  box.cbSize = sizeof(box);
  box.hInstance = instance;
  box.lpszText = text.c_str();
  box.lpszCaption = caption.c_str();
  box.dwStyle = MB_OK | MB_USERICON;
  box.lpszIcon = MAKEINTRESOURCEA(1);
  MessageBoxIndirectA(&box);
  return 0;
}
