// The uninstall entry of one program of the demo catalogue, as its own small programs see it: the
// stand-in program finds its entry to show its name, and the demo uninstaller finds the entry it
// belongs to and removes the program's files, the entry and its Add/Remove Programs cache record.
// An entry is found either by its key name (the uninstaller's /key= argument) or by the folder the
// program lives in (its "InstallLocation").
#pragma once

#include <string>

constexpr char kDemoUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr char kDemoArpCacheKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Management\\ARPCache";

struct DemoEntry {
  std::string keyName;
  std::string displayName;      // the key name when the entry has none
  std::string displayVersion;   // empty when absent
  std::string publisher;        // empty when absent
  std::string installLocation;  // environment references expanded; empty when absent
};

// Reads the entry below the uninstall key; false when the key does not exist.
bool DemoEntry_Read(const std::string& keyName, DemoEntry* entry);

// Finds the entry whose install location is the given folder; false when there is none.
bool DemoEntry_FindByFolder(const std::string& folder, DemoEntry* entry);

// The folder part of a file path, without the trailing backslash.
std::string DemoEntry_FolderOf(const std::string& path);

// Whether two folder paths name the same folder (case and a trailing backslash do not matter).
bool DemoEntry_SameFolder(const std::string& a, const std::string& b);

// Removes a program: when its install location is the uninstaller's own folder, every file and
// folder in it except the uninstaller itself; then the entry's key tree and its cache record.
// Files elsewhere are never touched, so an uninstaller started from the wrong place deletes
// nothing but registry data. True when the entry's key is gone afterwards.
bool DemoEntry_Remove(const DemoEntry& entry, const std::string& uninstallerPath);
