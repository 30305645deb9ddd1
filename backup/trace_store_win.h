// Where the traces of installs are kept: "traces\traceNNNN.txt" in the backups folder (NNNN the first
// free number, 4 hex digits), in the layout of trace_file.h. A trace is written under a temporary name
// and takes its own name only once its end line is on disk, so a trace cut short by a crash never
// looks like a whole one; a trace whose end line is missing or wrong is refused by every reader here.
//
// Traces outlive what they describe: deleting an entry from the list or removing its program leaves
// them alone. The details page asks for the trace of an entry, the backup manager lists them, the
// leftover search reads an entry's records (workflows/trace_evidence_win.h).
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "backup/trace_file.h"

constexpr const char* kTraceFolderName = "traces";

// The traces folder (in the backups folder); empty when the backups folder has no path.
std::string TraceStore_Folder();
// "trace%.4x.txt" for a number.
std::string TraceStore_FileName(unsigned number);

// Writes one trace: Open, Header, any number of Record, then Commit. Until Commit the file has a
// temporary name in the traces folder; anything left uncommitted is deleted by Abandon or the
// destructor.
class TraceFileWriter {
 public:
  TraceFileWriter() = default;
  ~TraceFileWriter();
  TraceFileWriter(const TraceFileWriter&) = delete;
  TraceFileWriter& operator=(const TraceFileWriter&) = delete;

  bool Open();  // creates the traces folder if need be
  bool Header(const TraceHeader& header);
  bool Record(const TraceRecord& record);
  // The end line, written through; then the first free traceNNNN.txt. *path gets the whole path.
  bool Commit(std::string* path);
  void Abandon();
  std::uint64_t records() const { return encoder_.count(); }

 private:
  bool Put(const std::string& bytes);
  bool Flush();
  HANDLE file_ = INVALID_HANDLE_VALUE;
  std::string temporary_;
  std::string buffer_;
  TraceEncoder encoder_;
  bool failed_ = false;
};

// Reads the trace at path whole, handing over the header and each record as they come; false when it
// cannot be read or is refused (whoever collects records keeps them only on true).
bool TraceStore_Read(const std::string& path, const std::function<void(const TraceHeader&)>& onHeader,
                     const std::function<void(const TraceRecord&)>& onRecord);

// What the details page and the backup manager show of a trace.
struct TraceSummary {
  std::string path;
  TraceHeader header;
  std::vector<TraceRecord> entries;  // its kEntry records
  std::uint64_t createdFiles = 0;
  std::uint64_t createdFolders = 0;
  std::uint64_t createdKeys = 0;
  std::uint64_t createdValues = 0;
  std::uint64_t changedFiles = 0;
  std::uint64_t changedValues = 0;
};
// The name a trace goes by: the display name of its first entry, else its installer's file name.
std::string TraceSummary_Name(const TraceSummary& summary);
// What the details page says of a traced program: "<date>, <n> files, <m> registry keys", the date
// the install started (YYYY-MM-DD), the files and keys it created ("1 file", "1 registry key").
std::string TraceStore_DetailText(const TraceSummary& summary);

// Every trace in the folder that reads whole, in file-name order (refused ones left out). A trace is
// read once and remembered while its file keeps its size and time.
std::vector<TraceSummary> TraceStore_List();
// The newest trace (by its "started" time) that names the entry: source as the uninstall sources
// number them, key name compared without regard to case. False when none does.
bool TraceStore_FindForEntry(int source, const std::string& keyName, TraceSummary* summary);
