// Recording an install: the machine's places walked once before the installer runs (the snapshot,
// streamed to a file as the walk goes) and once after it, compared with the snapshot as it is read
// back, so that what appeared or changed becomes the trace's records (backup/trace_file.h). Neither
// walk holds more than the folders and keys on the path from a place down to the one being read: the
// memory a recording needs grows with the largest folder or key, never with the machine.
//
// Both walks visit every folder's items and every key's values and subkeys in one order (names
// compared as case_fold.h compares them), and the snapshot stores them nested in that order, so the
// second walk merges each folder's items with the snapshot's and skips what it does not need without
// looking anything up. Where a key's last-write time and value count are what the snapshot says, its
// values are taken as unchanged and not read again (a value's data cannot change without its key's
// time changing). A folder or key that could not be read in either walk yields nothing below it: its
// contents are unknown, and unknown is no evidence. A place that did not exist before (Windows
// Installer's folder before the first package, say) is new with everything in it. Junctions, symbolic links
// and registry links are recorded where they are but never entered.
//
// Platform-free: the file system and the registry are reached through TraceFolders and TraceKey
// (trace_walk_win.h supplies the real ones), the snapshot through TraceSnapshotOut/In.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "backup/trace_file.h"

constexpr std::uint32_t kTraceAttributeFolder = 0x10;
constexpr std::uint32_t kTraceAttributeReparsePoint = 0x400;

struct TraceFileItem {
  std::string name;
  std::uint32_t attributes = 0;
  std::uint64_t size = 0;
  std::uint64_t time = 0;  // last write, a FILETIME as one number
};

enum class TraceListing {
  kListed,
  kMissing,     // no such folder: whatever is there later is new
  kUnreadable,  // there, but it cannot be listed: what it holds is unknown
};

class TraceFolders {
 public:
  virtual ~TraceFolders() = default;
  // The items of a folder ("." and ".." left out), in any order.
  virtual TraceListing List(const std::string& folder, std::vector<TraceFileItem>* items) = 0;
};

struct TraceValueItem {
  std::string name;
  std::uint32_t type = 0;
  std::string data;
};

class TraceKey {
 public:
  virtual ~TraceKey() = default;
  virtual bool Info(std::uint64_t* lastWrite, std::uint32_t* valueCount) = 0;
  // Every value with its data, in any order.
  virtual bool Values(std::vector<TraceValueItem>* values) = 0;
  virtual bool Subkeys(std::vector<std::string>* names) = 0;
  // A subkey; null when it cannot be opened, and null with *link set for a registry link.
  virtual std::unique_ptr<TraceKey> Open(const std::string& name, bool* link) = 0;
};

class TraceRegistry {
 public:
  virtual ~TraceRegistry() = default;
  // The key path below a root (a TraceRoot); null when it cannot be opened, with *missing set when
  // there is no such key.
  virtual std::unique_ptr<TraceKey> OpenPlace(int root, const std::string& path, bool* missing) = 0;
};

struct TraceKeyPlace {
  int root = kTraceHKLM;
  std::string path;               // below the root: "Software"
  std::vector<std::string> skip;  // key paths below the root never entered (another place's)
};

struct TracePlaces {
  std::vector<std::string> folders;  // walked to the bottom
  std::vector<std::string> skip;     // folders never listed (temporary files, caches, this program's own)
  std::vector<TraceKeyPlace> keys;
};

// Folders inside another folder of the list are walked with it, so they are dropped (each item is
// recorded once), as are duplicates; the order stays.
std::vector<std::string> Trace_OutermostFolders(const std::vector<std::string>& folders);

class TraceSnapshotOut {
 public:
  virtual ~TraceSnapshotOut() = default;
  virtual bool Write(std::string_view bytes) = 0;
};

class TraceSnapshotIn {
 public:
  virtual ~TraceSnapshotIn() = default;
  // Exactly size bytes, or false.
  virtual bool Read(char* buffer, std::size_t size) = 0;
};

// Where a walk is: the place (a folder, or "HKLM\Software") and how many items were seen so far.
// Returning false cancels the walk.
using TraceProgress = std::function<bool(const std::string& place, std::uint64_t items)>;
using TraceSink = std::function<void(const TraceRecord& record)>;

class TraceRecorder {
 public:
  TraceRecorder(TraceFolders& folders, TraceRegistry& registry, TracePlaces places);

  // The machine before: every place into out. False when cancelled or out could not be written.
  bool Snapshot(TraceSnapshotOut& out, const TraceProgress& progress = nullptr);
  // The machine after, against the snapshot in `in`: each created folder, file, key and value and
  // each changed file and value goes to sink. False when cancelled or the snapshot does not read.
  bool Compare(TraceSnapshotIn& in, const TraceSink& sink, const TraceProgress& progress = nullptr);

  // Items (files, folders, keys, values) seen by the last walk.
  std::uint64_t items() const { return items_; }
  // Key values read in the last walk (Compare reads only those of keys that changed).
  std::uint64_t valuesRead() const { return valuesRead_; }

 private:
  class Walk;
  TraceFolders& folders_;
  TraceRegistry& registry_;
  TracePlaces places_;
  std::uint64_t items_ = 0;
  std::uint64_t valuesRead_ = 0;
};

// The uninstall entries among a trace's records: a created key directly below an uninstall key of its
// root, named with its created "DisplayName" (empty when it has none). Collect records as they come,
// then Entries() gives one kEntry record each, in the order the keys came.
class TraceEntryCollector {
 public:
  void Add(const TraceRecord& record);
  std::vector<TraceRecord> Entries() const;

 private:
  std::vector<TraceRecord> entries_;
};
constexpr const char* kTraceUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
