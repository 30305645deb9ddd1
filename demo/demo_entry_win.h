// The uninstall entry of one program of the demo catalogue, as its own small programs see it: the
// stand-in program finds its entry to show its name, and the demo uninstaller finds the entry it
// belongs to and removes the program's files, the entry and its Add/Remove Programs cache record.
// An entry is found either by its key name (the uninstaller's /key= argument) or by the folder the
// program lives in (its "InstallLocation").
//
// Entries live in one of three places, as on a real machine: the machine's uninstall key, the current
// user's (programs installed for one user alone) and the machine's 64-bit view. The last exists only
// for a process under WOW64; elsewhere a 64-bit program of the catalogue is written into the
// machine's key, so a 32-bit prefix still shows it. Only entries of the machine's key have a cache
// record; the others carry "EstimatedSize", as installers of today write it.
#pragma once

#include <string>

#include "catalogue/uninstall_source.h"  // kUninstallKeyPath

constexpr char kDemoArpCacheKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Management\\ARPCache";

enum class DemoPlace { Machine, User, Machine64 };

// The uninstall key a place stands for on this machine (an UninstallSource): the 64-bit view only
// under WOW64, the machine's key otherwise.
int DemoPlace_Source(DemoPlace place);

struct DemoEntry {
  std::string keyName;
  DemoPlace place = DemoPlace::Machine;
  std::string displayName;      // the key name when the entry has none
  std::string displayVersion;   // empty when absent
  std::string publisher;        // empty when absent
  std::string installLocation;  // environment references expanded; empty when absent
};

// Reads the entry below the place's uninstall key; false when the key does not exist.
bool DemoEntry_Read(const std::string& keyName, DemoEntry* entry, DemoPlace place = DemoPlace::Machine);

// Finds the entry whose install location is the given folder, in every place (the machine's key
// first); false when there is none.
bool DemoEntry_FindByFolder(const std::string& folder, DemoEntry* entry);

// The folder part of a file path, without the trailing backslash.
std::string DemoEntry_FolderOf(const std::string& path);

// Whether two folder paths name the same folder (case and a trailing backslash do not matter).
bool DemoEntry_SameFolder(const std::string& a, const std::string& b);

// Removes a program: when its install location is the uninstaller's own folder, every file and
// folder in it except the uninstaller itself; then the entry's key tree in its place and, for an
// entry of the machine's key, its cache record.
// Files elsewhere are never touched, so an uninstaller started from the wrong place deletes
// nothing but registry data. True when the entry's key is gone afterwards.
bool DemoEntry_Remove(const DemoEntry& entry, const std::string& uninstallerPath);

// The demo uninstaller's command line:
//   demo_uninstall.exe [/key=<KeyName>] [/user | /view64] [/quiet] [/leavefiles] [<installation log>]
// /user and /view64 say where the /key= entry lives (the current user's key, the machine's 64-bit
// view); without either it is the machine's key. /leavefiles removes the entry alone, as careless
// uninstallers do, leaving the program's folder, shortcuts and settings behind.
struct DemoUninstallOptions {
  std::string keyName;
  DemoPlace place = DemoPlace::Machine;
  std::string logFile;
  bool quiet = false;
  bool leaveFiles = false;
};
DemoUninstallOptions DemoUninstall_ParseCommandLine(const char* commandLine);
