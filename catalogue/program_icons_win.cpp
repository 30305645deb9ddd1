#include "catalogue/program_icons_win.h"

#include <shellapi.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "catalogue/arp_cache_win.h"
#include "catalogue/arp_record.h"
#include "catalogue/icon_location.h"
#include "catalogue/native_view_win.h"
#include "catalogue/registry_win.h"
#include "catalogue/text_rules.h"
#include "catalogue/text_win.h"
#include "catalogue/uninstall_source_win.h"

char IconPath[kIconPathSize];
FileView IconPathView = FileView::Process;

bool GetIcon_Method1(const char* keyName, int source) {
  HKEY key = nullptr;
  if (UninstallSource_OpenKey(source, keyName, KEY_READ, &key) != ERROR_SUCCESS) return false;
  // Used as stored: a REG_EXPAND_SZ "DisplayIcon" is not expanded.
  const bool ok = REG_QueryTextInto(key, "DisplayIcon", IconPath, sizeof IconPath);
  RegCloseKey(key);
  return ok;
}

bool GetIcon_Method2(const char* keyName) {
  tagARPCache record;
  if (!GetARPCacheForKey(&record, keyName)) return false;
  const std::u16string wide = ArpRecord_IconPath(record.bytes, record.length);
  if (wide.empty()) return false;
  const int written =
      WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<const wchar_t*>(wide.data()),
                          static_cast<int>(wide.size()), IconPath, sizeof IconPath - 1, nullptr, nullptr);
  if (written <= 0) return false;
  IconPath[written] = '\0';
  return true;
}

HICON MyExtractIcon() {
  const int index = SplitIconLocation(IconPath);
  // The file as the entry's view reaches it: extraction loads the file, so the path is rewritten
  // rather than redirection switched off.
  const std::string file = FileView_Path(IconPath, IconPathView);
  // No icon index past the largest int, and no file name the ANSI file calls can't take (MAX_PATH).
  if (index == kNoIconIndex || !Text_FitsAnsiPath(file.c_str())) return nullptr;
  HICON icon = ExtractIconA(GetModuleHandleA(nullptr), file.c_str(), static_cast<UINT>(index));
  // ExtractIconA answers 1 (not an icon handle) for a file that is not an executable or icon file.
  if (icon == reinterpret_cast<HICON>(1)) return nullptr;
  return icon;
}

bool Uninstall_FindIcon(const char* keyName, IconLocationTry tryLocation, void* context, int source) {
  IconPathView = FileView_OfSource(source);
  // A source that names a file but gives no icon (file gone, index out of range) counts as failed.
  if (GetIcon_Method1(keyName, source) && tryLocation(context)) return true;
  // The cache knows the machine's entries only; another key's entry of the same name is another program.
  return source == kSourceMachine && GetIcon_Method2(keyName) && tryLocation(context);
}

HICON Uninstall_GetIcon(const char* keyName, char** iconPathOut, int source) {
  HICON icon = nullptr;
  const auto extract = [](void* found) { return (*static_cast<HICON*>(found) = MyExtractIcon()) != nullptr; };
  if (!Uninstall_FindIcon(keyName, extract, &icon, source)) return nullptr;
  char* copy = static_cast<char*>(std::malloc(std::strlen(IconPath) + 1));
  if (copy) std::strcpy(copy, IconPath);
  *iconPathOut = copy;
  return icon;
}
