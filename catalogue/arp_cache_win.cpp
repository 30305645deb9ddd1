/*
 * Reads one program's Add/Remove Programs cache record from the registry and derives its installed
 * size from it. The plain functions open the cache key for each call. The functions ending in "In"
 * take a key already opened with ArpCache_OpenKey, so a caller looking up many programs opens it
 * once. Decoding is left to ArpRecord_Size.
 */
#include "catalogue/arp_cache_win.h"

#include <windows.h>

#include <cstring>

#include "catalogue/arp_record.h"
#include "catalogue/registry_win.h"

// The read buffer and the decoder's layout must agree on the size. Otherwise the build fails.
static_assert(sizeof(tagARPCache::bytes) == kArpRecordSize, "record buffer matches the cache layout");

HKEY ArpCache_OpenKey() {
  HKEY cache = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kArpCacheKeyPath, 0, KEY_READ, &cache) != ERROR_SUCCESS)
    return nullptr;
  return cache;
}

bool GetARPCacheForKeyIn(HKEY cache, tagARPCache* record, const char* keyName) {
  // The record is cleared before any early return, so every failure (null cache, missing subkey,
  // failed query) leaves all zeros and length 0.
  std::memset(record->bytes, 0, sizeof record->bytes);
  record->length = 0;
  if (!cache) return false;
  RegKey entry;
  if (RegOpenKeyExA(cache, keyName, 0, KEY_READ, entry.receive()) != ERROR_SUCCESS) return false;
  // The size goes in as the buffer's capacity and comes back as the bytes written. A value longer
  // than 2076 bytes makes the query fail, so ok is false.
  DWORD size = sizeof record->bytes;
  const bool ok =
      RegQueryValueExA(entry, "SlowInfoCache", nullptr, nullptr, record->bytes, &size) == ERROR_SUCCESS;
  if (ok) record->length = size <= sizeof record->bytes ? size : sizeof record->bytes;
  return ok;
}

bool GetARPCacheForKey(tagARPCache* record, const char* keyName) {
  const RegKey cache(ArpCache_OpenKey());
  return GetARPCacheForKeyIn(cache, record, keyName);
}

std::int64_t Uninstall_GetSizeInformationIn(HKEY cache, const char* keyName) {
  tagARPCache record;
  // A missing record and a record with a negative or too-short size field both come out as 0.
  if (!GetARPCacheForKeyIn(cache, &record, keyName)) return 0;
  return ArpRecord_Size(record.bytes, record.length);
}

std::int64_t Uninstall_GetSizeInformation(const char* keyName) {
  const RegKey cache(ArpCache_OpenKey());
  return Uninstall_GetSizeInformationIn(cache, keyName);
}
