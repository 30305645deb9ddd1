// Registry calls that refuse as they do for a user without rights, to put in registryApi
// (catalogue/registry_win.h); a test puts kRegistryPlatform back when it is done.
#pragma once

#include <windows.h>

inline LONG WINAPI RefuseEveryKeyDeletion(HKEY, LPCWSTR, REGSAM, DWORD) { return ERROR_ACCESS_DENIED; }
inline LONG WINAPI RefuseEveryValueWrite(HKEY, LPCWSTR, DWORD, DWORD, const BYTE*, DWORD) {
  return ERROR_ACCESS_DENIED;
}
