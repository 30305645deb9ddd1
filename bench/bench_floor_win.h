// What the benchmarks share: the clock, the median, the synthetic entries (spread over the machine's
// and the current user's uninstall keys), and the floor's walk over the uninstall keys: the reads a
// catalogue load cannot avoid, done in plain code, each call once.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "catalogue/registry_win.h"
#include "catalogue/uninstall_list_win.h"
#include "catalogue/uninstall_source_win.h"
#include "shell/app_globals_win.h"
#include "tests/support/registry_sandbox_win.h"

namespace bench {

inline double Now() {
  LARGE_INTEGER f, t;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / static_cast<double>(f.QuadPart);
}

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

inline const char* const kTextValues[] = {"DisplayName",  "UninstallString", "DisplayVersion", "Publisher",
                                          "Contact",      "HelpTelephone",   "Comments",       "HelpLink",
                                          "URLInfoAbout", "Readme",          "InstallLocation"};

// The i-th synthetic entry: a display name, an uninstall command that quotes existingExe (every
// tenth names a program that is gone, so it is suspicious), a version, a publisher, a help link and
// an install folder; every third from the second on is a per-user entry. `tag` keeps the key names of
// different benchmarks apart.
inline EntrySpec SyntheticEntry(int i, const char* tag, const std::string& existingExe) {
  char key[64], name[64];
  std::snprintf(key, sizeof key, "{%08X-%s-%04d}", i * 2654435761u, tag, i);
  std::snprintf(name, sizeof name, "Program %05d", (i * 7919) % 100000);
  const std::string number = std::to_string(i);
  const std::string command = i % 10 == 0 ? "\"C:\\Program Files\\Gone " + number + "\\uninst.exe\" /S"
                                          : "\"" + existingExe + "\" /uninstall " + number;
  EntrySpec entry = {key,
                     {{"DisplayName", name},
                      {"UninstallString", command},
                      {"DisplayVersion", "1." + number},
                      {"Publisher", "Publisher " + std::to_string(i % 37)},
                      {"HelpLink", "http://help.example.com/" + number},
                      {"InstallLocation", "C:\\Program Files\\Bench\\" + number}}};
  // One in three is installed for the current user alone.
  entry.perUser = i % 3 == 1;
  return entry;
}

// The i-th synthetic entry with all eleven texts a load reads, and a cache record (size and icon
// path) for every third.
inline EntrySpec FullSyntheticEntry(int i, const char* tag, const std::string& existingExe) {
  EntrySpec entry = SyntheticEntry(i, tag, existingExe);
  entry.values.push_back({"Contact", "support@example.com"});
  entry.values.push_back({"HelpTelephone", "555-0100"});
  entry.values.push_back({"Comments", "A synthetic program for measuring the catalogue."});
  entry.values.push_back({"URLInfoAbout", "http://www.example.com/"});
  entry.values.push_back({"Readme", "C:\\Program Files\\Bench\\readme.txt"});
  if (i % 3 == 0) {
    entry.hasArpRecord = true;
    entry.arp = {1000LL * i, existingExe};
  }
  return entry;
}

// Enumerates the entries of one uninstall key, opens each in the source's view, reads its key time, and
// hands the open key, its name and its time to `visit`, which returns what it read (a checksum); the key
// is closed after.
template <typename Visit>
unsigned long ForEachEntryOf(int source, Visit visit) {
  HKEY uninstall = nullptr;
  if (UninstallSource_OpenKey(source, nullptr, KEY_READ, &uninstall) != ERROR_SUCCESS) return 0;
  const REGSAM view = UninstallSource_View(source);
  char name[256];
  unsigned long sink = 0;
  for (DWORD index = 0;; ++index) {
    DWORD length = sizeof name;
    if (RegEnumKeyExA(uninstall, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      break;
    HKEY entry = nullptr;
    if (RegOpenKeyExA(uninstall, name, 0, KEY_READ | view, &entry) != ERROR_SUCCESS) continue;
    FILETIME time = {};
    RegQueryInfoKeyA(entry, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr, &time);
    sink += visit(entry, name, time);
    RegCloseKey(entry);
  }
  RegCloseKey(uninstall);
  return sink;
}

// Walks every entry of one uninstall key as ReadEveryEntry describes; `cache` is the ARP cache key,
// opened once for the whole walk (null when there is none).
inline unsigned long ReadEveryEntryOf(int source, HKEY cache) {
  return ForEachEntryOf(source, [source, cache](HKEY entry, const char* name, const FILETIME&) {
    char data[2048];  // what the load's value reads take at once
    unsigned long sink = 0;
    std::string command;
    for (const char* value : kTextValues) {
      DWORD size = sizeof data;
      if (RegQueryValueExA(entry, value, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size) ==
          ERROR_SUCCESS) {
        sink += size;
        if (value == kTextValues[1]) command.assign(data, size ? size - 1 : 0);
      }
    }
    // The size: the cache record of a machine entry, else its "EstimatedSize".
    bool cached = false;
    if (source == kSourceMachine && cache) {
      HKEY record = nullptr;
      if (RegOpenKeyExA(cache, name, 0, KEY_READ, &record) == ERROR_SUCCESS) {
        BYTE bytes[2076];  // a whole record
        DWORD size = sizeof bytes;
        cached = RegQueryValueExA(record, "SlowInfoCache", nullptr, nullptr, bytes, &size) == ERROR_SUCCESS;
        RegCloseKey(record);
      }
    }
    if (!cached) {
      DWORD size = sizeof data;
      sink +=
          RegQueryValueExA(entry, "EstimatedSize", nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size);
    }
    // The program of the command: its quoted part.
    const std::size_t close = command.find('"', 1);
    if (close != std::string::npos) sink += GetFileAttributesA(command.substr(1, close - 1).c_str());
    return sink;
  });
}

// The reads a catalogue load cannot avoid, for every entry of every uninstall key the program reads
// (the machine's, its 64-bit view under WOW64, the current user's): enumerate, open each entry, its
// key time, its eleven texts, its size (a machine entry's record below the cache key, else its
// "EstimatedSize"), the existence of the program its uninstall command quotes. No "DisplayIcon": the
// load leaves icons to the rows as they are drawn (DrawnRowIcons). Returns a checksum of the bytes
// read, so nothing can be optimised away.
inline unsigned long ReadEveryEntry() {
  HKEY cache = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kArpCacheKeyPath, 0, KEY_READ, &cache) != ERROR_SUCCESS)
    cache = nullptr;
  unsigned long sink = 0;
  for (int source = 0; source < kUninstallSourceCount; ++source)
    if (UninstallSource_Available(source)) sink += ReadEveryEntryOf(source, cache);
  if (cache) RegCloseKey(cache);
  return sink;
}

// An entry by the key it lives in.
struct EntryKey {
  int source;
  std::string keyName;
};

// The entries of the rows the list view shows (any part of them) as it stands: those a first paint
// draws, and so the ones whose icons a start-up looks up.
inline std::vector<EntryKey> RowsOnScreen() {
  std::vector<EntryKey> rows;
  RECT client;
  GetClientRect(hWndUninstallList, &client);
  const int count = static_cast<int>(SendMessageA(hWndUninstallList, LVM_GETITEMCOUNT, 0, 0));
  for (int row = 0; row < count; ++row) {
    RECT bounds = {};
    bounds.left = LVIR_BOUNDS;
    SendMessageA(hWndUninstallList, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&bounds));
    RECT overlap;
    if (!IntersectRect(&overlap, &bounds, &client)) continue;
    LVITEMA item = {};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    SendMessageA(hWndUninstallList, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    if (const UninstallItem* entry = UninstallList_GetItem(static_cast<int>(item.lParam)))
      rows.push_back({entry->nSource, entry->tcsKeyName});
  }
  return rows;
}

// The "DisplayIcon" of each of these entries (the rows a first paint draws), in order; empty for none.
inline std::vector<std::string> DrawnRowIcons(const std::vector<EntryKey>& rows) {
  std::vector<std::string> icons;
  char data[2048];
  for (const EntryKey& row : rows) {
    HKEY entry = nullptr;
    std::string icon;
    if (UninstallSource_OpenKey(row.source, row.keyName.c_str(), KEY_READ, &entry) == ERROR_SUCCESS) {
      DWORD size = sizeof data - 1;
      if (RegQueryValueExA(entry, "DisplayIcon", nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size) ==
          ERROR_SUCCESS) {
        data[size] = '\0';
        icon = data;
      }
      RegCloseKey(entry);
    }
    icons.push_back(icon);
  }
  return icons;
}

}  // namespace bench
