// The machine's real registry views, for the tests that run in the test session's throwaway 64-bit
// prefix (never a user's): keys below HKEY_LOCAL_MACHINE read and written in one view
// (KEY_WOW64_64KEY or KEY_WOW64_32KEY).
#pragma once

#include <windows.h>

#include <string>

// Creates the key where it is missing and sets a text value (name null: the default value).
void SetMachineText(REGSAM view, const std::string& path, const char* name, const std::string& text);
// The text of a value; "(none)" when the key or the value is not there.
std::string MachineText(REGSAM view, const std::string& path, const char* name);
bool MachineKeyExists(REGSAM view, const std::string& path);
// Deletes the key with everything below it; nothing when it is not there.
void DeleteMachineKey(REGSAM view, const std::string& path);
