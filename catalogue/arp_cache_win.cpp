#include "catalogue/arp_cache_win.h"

#include <windows.h>

#include <cstring>

#include "catalogue/arp_record.h"
#include "catalogue/registry_win.h"

static_assert(sizeof(tagARPCache::bytes) == kArpRecordSize, "record buffer matches the cache layout");

HKEY ArpCache_OpenKey() {
  HKEY cache = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kArpCacheKeyPath, 0, KEY_READ, &cache) != ERROR_SUCCESS)
    return nullptr;
  return cache;
}

bool GetARPCacheForKeyIn(HKEY cache, tagARPCache* record, const char* keyName) {
  std::memset(record->bytes, 0, sizeof record->bytes);
  record->length = 0;
  if (!cache) return false;
  HKEY entry = nullptr;
  if (RegOpenKeyExA(cache, keyName, 0, KEY_READ, &entry) != ERROR_SUCCESS) return false;
  DWORD size = sizeof record->bytes;
  const bool ok =
      RegQueryValueExA(entry, "SlowInfoCache", nullptr, nullptr, record->bytes, &size) == ERROR_SUCCESS;
  RegCloseKey(entry);
  if (ok) record->length = size <= sizeof record->bytes ? size : sizeof record->bytes;
  return ok;
}

bool GetARPCacheForKey(tagARPCache* record, const char* keyName) {
  HKEY cache = ArpCache_OpenKey();
  const bool ok = GetARPCacheForKeyIn(cache, record, keyName);
  if (cache) RegCloseKey(cache);
  return ok;
}

std::int64_t Uninstall_GetSizeInformationIn(HKEY cache, const char* keyName) {
  tagARPCache record;
  if (!GetARPCacheForKeyIn(cache, &record, keyName)) return 0;
  return ArpRecord_Size(record.bytes, record.length);
}

std::int64_t Uninstall_GetSizeInformation(const char* keyName) {
  HKEY cache = ArpCache_OpenKey();
  const std::int64_t size = Uninstall_GetSizeInformationIn(cache, keyName);
  if (cache) RegCloseKey(cache);
  return size;
}
