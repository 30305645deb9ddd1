// Installed sizes and icon paths from the Add/Remove Programs cache: one "SlowInfoCache" record per
// program, under a subkey of the ARP cache key named like the program's uninstall subkey. Read only.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

struct tagARPCache {
  unsigned char bytes[2076];
  std::size_t length;  // bytes actually read; the rest is zero
};

bool GetARPCacheForKey(tagARPCache* record, const char* keyName);
// The same, below a cache key the caller opened (ArpCache_OpenKey): a load that looks up many programs
// opens the cache key once.
bool GetARPCacheForKeyIn(HKEY cache, tagARPCache* record, const char* keyName);

// The ARP cache key opened for reading, or null when there is none. The caller closes it.
HKEY ArpCache_OpenKey();

// The installed size in bytes, or 0 when there is no record or it records no size.
std::int64_t Uninstall_GetSizeInformation(const char* keyName);
std::int64_t Uninstall_GetSizeInformationIn(HKEY cache, const char* keyName);
