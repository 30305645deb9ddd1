// The trace of an install: what an installer (and the program's first run) added to the machine,
// kept as "traces\traceNNNN.txt" in the backups folder (trace_store_win.h finds, writes and reads
// them). Recording (workflows/trace_record.h) makes the records; the details page, the backup
// manager and the leftover search read them. This module is the file format alone.
//
// Layout: UTF-8 text, every line ended by CR LF, fields separated by one tab. Inside a field a tab,
// CR, LF or '%' is written "%09", "%0D", "%0A", "%25" (upper-case hex); nothing else is escaped and
// no other '%' may appear. Numbers are decimal without leading zeros; times are 16 upper-case hex
// digits (a FILETIME as one number); data is upper-case hex, two digits a byte (empty data is an
// empty field); a registry key is "<root>\<path below the root>", root HKLM (the machine's key as a
// 32-bit program sees it), HKLM64 (its 64-bit view) or HKCU.
//
//   Reverezaviv trace 1
//   installer <TAB> <path>
//   arguments <TAB> <text>
//   started   <TAB> <YYYY-MM-DD HH:MM:SS>                       (local time)
//   finished  <TAB> <YYYY-MM-DD HH:MM:SS>
//   result    <TAB> ok | failed <code> | timed-out
//   then record lines, in any order:
//   entry   <TAB> <HKLM|HKLM64|HKCU>:<key name> <TAB> <display name>
//   created <TAB> folder <TAB> <path>
//   created <TAB> file   <TAB> <path> <TAB> <size> <TAB> <last-write time>
//   created <TAB> key    <TAB> <key>
//   created <TAB> value  <TAB> <key> <TAB> <value name> <TAB> <type> <TAB> <data>
//   changed <TAB> value  <TAB> <key> <TAB> <value name> <TAB> <old type> <TAB> <old data>
//                        <TAB> <new type> <TAB> <new data>
//   changed <TAB> file   <TAB> <path> <TAB> <old size> <TAB> <old time> <TAB> <new size> <TAB> <new time>
//   and last:
//   end     <TAB> <number of record lines> <TAB> <CRC-32 of every byte before this line, 8 upper-case hex>
//
// The six header lines come in that order. A file whose end line is missing, wrong or followed by
// anything is refused whole, as is any line that breaks the layout: a trace cut short by a crash, or
// changed by hand, is no evidence. The decoder takes exactly what the encoder writes, so a text it
// accepts encodes back to the same bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Registry roots, numbered as the uninstall sources are.
enum TraceRoot : int { kTraceHKLM = 0, kTraceHKLM64 = 1, kTraceHKCU = 2 };
constexpr int kTraceRootCount = 3;
// "HKLM", "HKLM64", "HKCU"; null for anything else.
const char* Trace_RootName(int root);
// -1 for a name that is none of them (exact spelling).
int Trace_RootFromName(std::string_view name);

enum class TraceResultKind { kOk, kFailed, kTimedOut };
struct TraceResult {
  TraceResultKind kind = TraceResultKind::kOk;
  std::uint32_t code = 0;  // kFailed: the installer's exit code
  bool operator==(const TraceResult& o) const { return kind == o.kind && code == o.code; }
};

struct TraceHeader {
  std::string installer;
  std::string arguments;
  std::string started;  // "YYYY-MM-DD HH:MM:SS"
  std::string finished;
  TraceResult result;
  bool operator==(const TraceHeader& o) const {
    return installer == o.installer && arguments == o.arguments && started == o.started &&
           finished == o.finished && result == o.result;
  }
};

enum class TraceRecordKind {
  kEntry,
  kCreatedFolder,
  kCreatedFile,
  kCreatedKey,
  kCreatedValue,
  kChangedValue,
  kChangedFile,
};

struct TraceRecord {
  TraceRecordKind kind = TraceRecordKind::kCreatedFile;
  int root = 0;               // entries, keys and values
  std::string path;           // files and folders: the whole path; keys and values: the key path below root;
                              // entries: the key name below the uninstall key
  std::string name;           // values: the value name; entries: the display name
  std::uint32_t type = 0;     // values: the (new) type
  std::string data;           // values: the (new) data
  std::uint32_t oldType = 0;  // changed values
  std::string oldData;
  std::uint64_t size = 0;  // files: the (new) size and last-write time
  std::uint64_t time = 0;
  std::uint64_t oldSize = 0;  // changed files
  std::uint64_t oldTime = 0;
  bool operator==(const TraceRecord& o) const {
    return kind == o.kind && root == o.root && path == o.path && name == o.name && type == o.type &&
           data == o.data && oldType == o.oldType && oldData == o.oldData && size == o.size &&
           time == o.time && oldSize == o.oldSize && oldTime == o.oldTime;
  }
};

struct TraceFile {
  TraceHeader header;
  std::vector<TraceRecord> records;
  bool operator==(const TraceFile& o) const { return header == o.header && records == o.records; }
};

// Writes a trace piece by piece, so a recording can stream its records to disk: Header first, then
// any number of Record, then End. Each returns the bytes to append; the encoder keeps the count and
// the CRC of everything it returned.
class TraceEncoder {
 public:
  std::string Header(const TraceHeader& header);
  std::string Record(const TraceRecord& record);
  std::string End();
  std::uint64_t count() const { return count_; }

 private:
  std::string Counted(std::string line);
  std::uint32_t crc_ = 0;
  std::uint64_t count_ = 0;
};

// Reads a trace piece by piece: Feed the bytes as they come (in chunks of any size), then Finish.
// The header and the records are handed over as they are read; whoever acts on them must wait for
// Finish to say the whole file is good. After the first false every later call is false too.
class TraceDecoder {
 public:
  std::function<void(const TraceHeader&)> onHeader;
  std::function<void(const TraceRecord&)> onRecord;

  bool Feed(std::string_view bytes);
  bool Finish();

 private:
  bool Line(std::string_view line);
  std::string pending_;
  std::uint32_t crc_ = 0;
  std::uint64_t count_ = 0;
  int headerLines_ = 0;
  TraceHeader header_;
  bool ended_ = false;
  bool failed_ = false;
};

std::string Trace_Encode(const TraceFile& trace);
// False, with *trace untouched, for anything that is not a whole trace of this version.
bool Trace_Decode(std::string_view text, TraceFile* trace);

// The standard CRC-32 (the one of zip files), continued from crc over bytes.
std::uint32_t Trace_Crc32(std::uint32_t crc, std::string_view bytes);
// "YYYY-MM-DD HH:MM:SS" from its parts; Trace_IsTimeText checks one.
std::string Trace_TimeText(int year, int month, int day, int hour, int minute, int second);
bool Trace_IsTimeText(std::string_view text);
