// Installed sizes and icon paths from the Add/Remove Programs cache: one "SlowInfoCache" record per
// program, under a subkey of the ARP cache key named like the program's uninstall subkey. Read only.
#pragma once

#include <cstddef>
#include <cstdint>

struct tagARPCache {
  unsigned char bytes[2076];
  std::size_t length;  // bytes actually read; the rest is zero
};

bool GetARPCacheForKey(tagARPCache* record, const char* keyName);

// The installed size in bytes, or 0 when there is no record or it records no size.
std::int64_t Uninstall_GetSizeInformation(const char* keyName);
