// Keeps tests away from the machine's registry: HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER are remapped
// to fresh scratch keys for the life of a RegistrySandbox and the scratch tree is deleted afterwards.
// Uninstall entries are built from compact tables so a test reads like the situation it pins:
//
//   sandbox.AddEntry({"App", {{"DisplayName", "App"}, {"UninstallString", "c:\\app\\u.exe"}}});
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

struct RegValueSpec {
  std::string name;
  std::string data;  // raw bytes; for text types the terminating NUL is added unless noTerminator
  DWORD type = REG_SZ;
  bool noTerminator = false;

  RegValueSpec(std::string n, std::string d, DWORD t = REG_SZ, bool noNul = false)
      : name(std::move(n)), data(std::move(d)), type(t), noTerminator(noNul) {}
};

struct ArpRecordSpec {
  std::int64_t size = 0;
  std::string iconPath;  // ASCII; stored as UTF-16LE at its offset
};

struct EntrySpec {
  std::string keyName;
  std::vector<RegValueSpec> values;
  bool hasArpRecord = false;
  ArpRecordSpec arp;
  bool perUser = false;  // in the current user's uninstall key instead of the machine's
};

class RegistrySandbox {
 public:
  RegistrySandbox();
  ~RegistrySandbox();
  RegistrySandbox(const RegistrySandbox&) = delete;
  RegistrySandbox& operator=(const RegistrySandbox&) = delete;

  // Creates the uninstall subkey with its values (and the cache record when asked for), in the
  // machine's uninstall key or, for a perUser entry, the current user's.
  void AddEntry(const EntrySpec& entry);
  void AddEntries(const std::vector<EntrySpec>& entries);
  void SetValue(const std::string& keyName, const RegValueSpec& value);
  void DeleteValue(const std::string& keyName, const std::string& valueName);
  void DeleteEntry(const std::string& keyName);
  void SetArpRecordBytes(const std::string& keyName, const std::string& bytes);
  static std::string ArpRecordBytes(const ArpRecordSpec& arp);

  // Sets a value below a path relative to the (remapped) root.
  static void SetValueAt(HKEY root, const std::string& path, const RegValueSpec& value);
  static bool KeyExists(HKEY root, const std::string& path);
  // Makes path a registry link (volatile) to the existing key targetPath: every ordinary open of path
  // reaches the target.
  static void LinkAt(HKEY root, const std::string& path, HKEY targetRoot, const std::string& targetPath);

  // Where an uninstall entry really lives: a path below the real HKEY_CURRENT_USER, for child
  // processes, which do not see the remapping.
  std::string EntryPathForChildren(const std::string& keyName) const;
  // The scratch key below the real HKEY_CURRENT_USER ("Software\ReverezavivTests\..."), whose "HKLM"
  // and "HKCU" subkeys stand in for the two roots: what a child process is told through the test hook
  // REVEREZAVIV_TEST_REGISTRY (app/test_registry_hook_win.h).
  const std::string& ScratchPath() const { return scratchPath_; }

 private:
  HKEY scratchLocalMachine_ = nullptr;
  HKEY scratchCurrentUser_ = nullptr;
  std::string scratchPath_;
};

// A scratch directory under the temp path, deleted with its files afterwards.
class TempDir {
 public:
  TempDir();
  // The same folder below `base` (ending in a backslash) instead of the temporary folder.
  explicit TempDir(const std::string& base);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "\\" + name; }
  // Creates a file (and missing directories) with the given contents; returns its path.
  std::string Touch(const std::string& relative, const std::string& contents = "x") const;

 private:
  std::string path_;
};

// The names of the files and folders that match pattern ("C:\\dir\\*.bak"), sorted; "." and ".."
// left out.
std::vector<std::string> NamesIn(const std::string& pattern);

// The path of the running test executable (it carries icons for the icon tests).
std::string SelfExePath();

// Waits until the system clock has passed `written` (a key's last write time) by one clock increment
// (GetSystemTimeAdjustment; about 15.6 ms on Windows, where key times advance in such steps): from
// then on, a write to the key gives it a later time. False if that takes more than timeoutMs.
bool WaitPastClockIncrement(const FILETIME& written, DWORD timeoutMs = 1000);
