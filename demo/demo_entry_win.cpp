// Uninstall entries of the demo catalogue: lookup by key name or install folder, and removal of a
// program's files and registry data for the demo uninstaller.
#include "demo/demo_entry_win.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shlwapi.h>

#include <cstring>
#include <vector>

#include "catalogue/uninstall_source_win.h"

namespace {

// A text value; REG_EXPAND_SZ is expanded the way the uninstall list reads it. Empty when absent.
std::string ReadText(HKEY key, const char* name) {
  DWORD type = 0;
  DWORD size = 0;
  if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return "";
  if ((type != REG_SZ && type != REG_EXPAND_SZ) || size == 0) return "";
  std::vector<char> data(size + 1, '\0');
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) !=
      ERROR_SUCCESS) {
    return "";
  }
  std::string text(data.data());
  if (type == REG_EXPAND_SZ) {
    DWORD needed = ExpandEnvironmentStringsA(text.c_str(), nullptr, 0);
    if (needed > 0) {
      std::vector<char> expanded(needed + 1, '\0');
      if (ExpandEnvironmentStringsA(text.c_str(), expanded.data(), needed) > 0) text = expanded.data();
    }
  }
  return text;
}

bool IsUsableKeyName(const std::string& keyName) {
  // An empty name or a path would make the deletion below reach the whole uninstall key or
  // something outside it.
  return !keyName.empty() && keyName.find('\\') == std::string::npos && keyName != "." && keyName != "..";
}

std::string Trimmed(const std::string& folder) {
  std::string s = folder;
  while (s.size() > 3 && (s.back() == '\\' || s.back() == '/')) s.pop_back();
  return s;
}

char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Fold(a[i]) != Fold(b[i])) return false;
  }
  return true;
}

// Empties a folder, sparing one file; returns whether everything else went.
bool EmptyFolder(const std::string& folder, const std::string& spare) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return true;
  bool all = true;
  do {
    std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    std::string path = folder + "\\" + name;
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      all = EmptyFolder(path, spare) && RemoveDirectoryA(path.c_str()) && all;
    } else if (!SameText(path, spare)) {
      all = DeleteFileA(path.c_str()) && all;
    }
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return all;
}

}  // namespace

int DemoPlace_Source(DemoPlace place) {
  switch (place) {
    case DemoPlace::User:
      return kSourceUser;
    case DemoPlace::Machine64:
      return UninstallSource_Available(kSourceMachine64) ? kSourceMachine64 : kSourceMachine;
    default:
      return kSourceMachine;
  }
}

bool DemoEntry_Read(const std::string& keyName, DemoEntry* entry, DemoPlace place) {
  if (!IsUsableKeyName(keyName)) return false;
  HKEY key;
  if (UninstallSource_OpenKey(DemoPlace_Source(place), keyName.c_str(), KEY_READ, &key) != ERROR_SUCCESS)
    return false;
  entry->keyName = keyName;
  entry->place = place;
  entry->displayName = ReadText(key, "DisplayName");
  if (entry->displayName.empty()) entry->displayName = keyName;
  entry->displayVersion = ReadText(key, "DisplayVersion");
  entry->publisher = ReadText(key, "Publisher");
  entry->installLocation = ReadText(key, "InstallLocation");
  RegCloseKey(key);
  return true;
}

bool DemoEntry_FindByFolder(const std::string& folder, DemoEntry* entry) {
  for (DemoPlace place : {DemoPlace::Machine, DemoPlace::Machine64, DemoPlace::User}) {
    // Without WOW64 the 64-bit place is the machine's key, searched already.
    if (place == DemoPlace::Machine64 && DemoPlace_Source(place) == kSourceMachine) continue;
    HKEY uninstall;
    if (UninstallSource_OpenKey(DemoPlace_Source(place), nullptr, KEY_READ, &uninstall) != ERROR_SUCCESS)
      continue;
    bool found = false;
    char name[256];
    for (DWORD index = 0; !found; ++index) {
      DWORD length = sizeof(name);
      if (RegEnumKeyExA(uninstall, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        break;
      DemoEntry candidate;
      if (DemoEntry_Read(name, &candidate, place) && !candidate.installLocation.empty() &&
          DemoEntry_SameFolder(candidate.installLocation, folder)) {
        *entry = candidate;
        found = true;
      }
    }
    RegCloseKey(uninstall);
    if (found) return true;
  }
  return false;
}

std::string DemoEntry_FolderOf(const std::string& path) {
  size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool DemoEntry_SameFolder(const std::string& a, const std::string& b) {
  return SameText(Trimmed(a), Trimmed(b));
}

bool DemoEntry_Remove(const DemoEntry& entry, const std::string& uninstallerPath) {
  if (!IsUsableKeyName(entry.keyName)) return false;
  std::string folder = Trimmed(entry.installLocation);
  // A drive root is never a program's folder, whatever the entry says.
  if (folder.size() > 3 && DemoEntry_SameFolder(folder, DemoEntry_FolderOf(uninstallerPath))) {
    EmptyFolder(folder, uninstallerPath);
  }
  const int source = DemoPlace_Source(entry.place);
  if (entry.place == DemoPlace::Machine)
    SHDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(kDemoArpCacheKey) + "\\" + entry.keyName).c_str());
  // The key tree is deleted below a handle of the place's uninstall key, so that it is the key of the
  // entry's own view that goes.
  HKEY uninstall;
  if (UninstallSource_OpenKey(source, nullptr, KEY_READ | KEY_WRITE, &uninstall) == ERROR_SUCCESS) {
    SHDeleteKeyA(uninstall, entry.keyName.c_str());
    RegCloseKey(uninstall);
  }
  HKEY key;
  if (UninstallSource_OpenKey(source, entry.keyName.c_str(), KEY_READ, &key) == ERROR_SUCCESS) {
    RegCloseKey(key);
    return false;
  }
  return true;
}

namespace {

// Splits the command line into words; double quotes group blanks into a word and are dropped.
std::vector<std::string> Words(const char* line) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false;
  bool inWord = false;
  for (const char* p = line; *p; ++p) {
    if (*p == '"') {
      quoted = !quoted;
      inWord = true;
    } else if ((*p == ' ' || *p == '\t') && !quoted) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += *p;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
  size_t n = strlen(prefix);
  return text.size() >= n && _strnicmp(text.c_str(), prefix, n) == 0;
}

}  // namespace

DemoUninstallOptions DemoUninstall_ParseCommandLine(const char* commandLine) {
  DemoUninstallOptions options;
  std::vector<std::string> words = Words(commandLine);
  for (size_t i = 1; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (StartsWithNoCase(w, "/key=")) {
      options.keyName = w.substr(5);
    } else if (lstrcmpiA(w.c_str(), "/user") == 0) {
      options.place = DemoPlace::User;
    } else if (lstrcmpiA(w.c_str(), "/view64") == 0) {
      options.place = DemoPlace::Machine64;
    } else if (StartsWithNoCase(w, "/quiet")) {
      options.quiet = true;
    } else if (lstrcmpiA(w.c_str(), "/leavefiles") == 0) {
      options.leaveFiles = true;
    } else if (!w.empty() && w[0] != '/') {
      options.logFile = w;
    }
  }
  return options;
}
