// Reads the machine's uninstall list the way the program does and prints what it shows for one
// program: the installer test runs it inside its throwaway prefix to see that the installed program
// lists itself. It only reads; it is never run against a prefix or machine of anyone's.
//
//   installed_entry_check.exe "<display name>"
// prints  listed=<0|1> suspicious=<0|1> size=<Size column text> icon=<icon file or empty>
// and exits 0 when the program is listed, 1 otherwise.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "catalogue/arp_record.h"
#include "catalogue/program_icons_win.h"
#include "catalogue/uninstall_list_win.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: installed_entry_check <display name>\n");
    return 2;
  }
  UninstallList_RefreshItems();
  for (int i = 0; i < nNumApps; ++i) {
    const UninstallItem* item = UninstallList_GetSortedItem(i);
    if (!item || std::strcmp(item->tcsDisplayName, argv[1]) != 0) continue;
    char* iconPath = nullptr;
    HICON icon = Uninstall_GetIcon(item->tcsKeyName, &iconPath);
    std::printf("listed=1 suspicious=%d size=%s icon=%s\n", item->bSuspicious,
                FormatSizeText(item->nSize).c_str(), icon && iconPath ? iconPath : "");
    if (icon) DestroyIcon(icon);
    std::free(iconPath);
    return 0;
  }
  std::printf("listed=0\n");
  return 1;
}
