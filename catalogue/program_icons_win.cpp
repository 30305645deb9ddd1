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

namespace {

bool DisplayIconOf(const char* keyName, int source, std::string* out) {
  RegKey key;
  if (UninstallSource_OpenKey(source, keyName, KEY_READ, key.receive()) != ERROR_SUCCESS) return false;
  char text[kIconPathSize];
  const bool ok = REG_QueryTextInto(key, "DisplayIcon", text, sizeof text);
  if (ok) *out = text;
  return ok;
}

bool CacheRecordIconOf(const char* keyName, std::string* out) {
  tagARPCache record;
  if (!GetARPCacheForKey(&record, keyName)) return false;
  const std::u16string wide = ArpRecord_IconPath(record.bytes, record.length);
  std::string text;
  if (wide.empty() ||
      !Text_FromWide(std::wstring_view(reinterpret_cast<const wchar_t*>(wide.data()), wide.size()), CP_ACP,
                     &text) ||
      text.size() >= kIconPathSize)
    return false;
  *out = std::move(text);
  return true;
}

bool CopyToIconPath(const std::string& text) {
  if (text.size() >= sizeof IconPath) return false;
  std::memcpy(IconPath, text.c_str(), text.size() + 1);
  return true;
}

}  // namespace

bool Uninstall_IconLocation(const char* keyName, int source, IconSource from, IconLocation* out) {
  IconLocation found;
  found.view = FileView_OfSource(source);
  const bool ok = from == IconSource::DisplayIcon
                      ? DisplayIconOf(keyName, source, &found.location)
                      : source == kSourceMachine && CacheRecordIconOf(keyName, &found.location);
  if (ok) *out = std::move(found);
  return ok;
}

bool Uninstall_ExtractIcon(const IconLocation& at, ExtractedIcon* out) {
  *out = ExtractedIcon();
  std::string file = at.location;
  const int index = file.empty() ? 0 : SplitIconLocation(&file[0]);
  file.resize(std::strlen(file.c_str()));
  // The file as the entry's view reaches it: extraction loads the file, so the path is rewritten
  // rather than redirection switched off.
  std::string reached = FileView_Path(file, at.view);
  // No icon index past the largest int, and no file name the ANSI file calls can't take (MAX_PATH).
  if (index == kNoIconIndex || !Text_FitsAnsiPath(reached.c_str())) return false;
  HICON icon = ExtractIconA(GetModuleHandleA(nullptr), reached.c_str(), static_cast<UINT>(index));
  // ExtractIconA answers 1 (not an icon handle) for a file that is not an executable or icon file.
  if (!icon || icon == reinterpret_cast<HICON>(1)) return false;
  out->icon = icon;
  out->file = std::move(file);
  out->reached = std::move(reached);
  out->index = index;
  return true;
}

bool GetIcon_Method1(const char* keyName, int source) {
  IconLocation at;
  return Uninstall_IconLocation(keyName, source, IconSource::DisplayIcon, &at) && CopyToIconPath(at.location);
}

bool GetIcon_Method2(const char* keyName) {
  IconLocation at;
  return Uninstall_IconLocation(keyName, kSourceMachine, IconSource::CacheRecord, &at) &&
         CopyToIconPath(at.location);
}

HICON MyExtractIcon() {
  ExtractedIcon extracted;
  const bool ok = Uninstall_ExtractIcon({IconPath, IconPathView}, &extracted);
  // IconPath is left the file path, as before, whether it gave an icon or not.
  SplitIconLocation(IconPath);
  return ok ? extracted.icon : nullptr;
}

HICON Uninstall_GetIcon(const char* keyName, char** iconPathOut, int source) {
  for (IconSource from : kIconSources) {
    IconLocation at;
    if (!Uninstall_IconLocation(keyName, source, from, &at)) continue;
    // A source that names a file but gives no icon (file gone, index out of range) counts as failed.
    ExtractedIcon extracted;
    if (!Uninstall_ExtractIcon(at, &extracted)) continue;
    IconPathView = at.view;
    CopyToIconPath(extracted.file);
    char* copy = static_cast<char*>(std::malloc(extracted.file.size() + 1));
    if (copy) std::memcpy(copy, extracted.file.c_str(), extracted.file.size() + 1);
    *iconPathOut = copy;
    return extracted.icon;
  }
  return nullptr;
}
