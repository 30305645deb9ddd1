/*
 * Writes one trace through a TraceEncoder into a buffered temporary file, flushing every 64 KiB;
 * Commit puts the end line on disk and only then renames the file to the first free traceNNNN.txt.
 * Reading streams 64 KiB chunks into a TraceDecoder and trusts the callbacks only when Finish
 * accepts the whole file. TraceStore_List scans the folder and keeps one process-wide cache of
 * summaries, keyed by full path and reused while a file's size and last-write time are unchanged.
 * TraceStore_FindForEntry builds on that list.
 */
#include "backup/trace_store_win.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "backup/backup_file_win.h"
#include "catalogue/case_fold.h"

namespace {

constexpr std::size_t kWriteBuffer = 1 << 16;
constexpr DWORD kReadChunk = 1 << 16;
// Covers 0 to 0xFFFF, every name that "%.4x" writes with exactly four hex digits.
constexpr unsigned kMaxTraces = 0x10000;

// What the list knows of one file; a refused file is remembered with good false, so it is not read
// again while unchanged.
struct Remembered {
  std::uint64_t size = 0;
  FILETIME time = {};
  bool good = false;
  TraceSummary summary;
};

// One map for the whole process, built on first use and replaced whole by each TraceStore_List.
std::map<std::string, Remembered>& Cache() {
  static std::map<std::string, Remembered> cache;
  return cache;
}

// Counts the records by kind and keeps only the kEntry ones.
bool Summarise(const std::string& path, TraceSummary* summary) {
  TraceSummary s;
  s.path = path;
  const bool good = TraceStore_Read(
      path, [&s](const TraceHeader& header) { s.header = header; },
      [&s](const TraceRecord& record) {
        switch (record.kind) {
          case TraceRecordKind::kEntry:
            s.entries.push_back(record);
            break;
          case TraceRecordKind::kCreatedFile:
            ++s.createdFiles;
            break;
          case TraceRecordKind::kCreatedFolder:
            ++s.createdFolders;
            break;
          case TraceRecordKind::kCreatedKey:
            ++s.createdKeys;
            break;
          case TraceRecordKind::kCreatedValue:
            ++s.createdValues;
            break;
          case TraceRecordKind::kChangedFile:
            ++s.changedFiles;
            break;
          case TraceRecordKind::kChangedValue:
            ++s.changedValues;
            break;
        }
      });
  // The callbacks ran before the decoder accepted the file, so s may hold part of a refused trace;
  // it reaches *summary only on success.
  if (good) *summary = std::move(s);
  return good;
}

}  // namespace

std::string TraceStore_Folder() {
  char backups[MAX_PATH * 2] = "";
  Backup_GetDirectory(backups, sizeof backups);
  return backups[0] ? std::string(backups) + "\\" + kTraceFolderName : std::string();
}

std::string TraceStore_FileName(unsigned number) {
  char name[32];
  // Lower-case hex: 26 gives "trace001a.txt".
  std::snprintf(name, sizeof name, "trace%.4x.txt", number);
  return name;
}

TraceFileWriter::~TraceFileWriter() { Abandon(); }

bool TraceFileWriter::Open() {
  // Drops any unfinished earlier file and restarts the encoder, so the count and CRC cover only
  // this trace.
  Abandon();
  failed_ = false;
  encoder_ = TraceEncoder();
  const std::string folder = TraceStore_Folder();
  if (folder.empty()) return false;
  // The result is ignored; a folder that already exists fails here harmlessly, and CreateFileA
  // below is the real check.
  CreateDirectoryA(folder.c_str(), nullptr);
  char name[64];
  // CREATE_NEW fails rather than overwrite if this process id and tick count name is already
  // taken.
  std::snprintf(name, sizeof name, "\\writing-%lu-%lu.tmp", GetCurrentProcessId(), GetTickCount());
  temporary_ = folder + name;
  file_ =
      CreateFileA(temporary_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file_ == INVALID_HANDLE_VALUE) {
    temporary_.clear();
    return false;
  }
  return true;
}

bool TraceFileWriter::Flush() {
  if (failed_ || file_ == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  // A short write counts as failure; failed_ stays set until the next Open, so every later Put or
  // Flush returns false.
  if (!buffer_.empty() &&
      (!WriteFile(file_, buffer_.data(), static_cast<DWORD>(buffer_.size()), &written, nullptr) ||
       written != buffer_.size()))
    failed_ = true;
  buffer_.clear();
  return !failed_;
}

bool TraceFileWriter::Put(const std::string& bytes) {
  if (failed_ || file_ == INVALID_HANDLE_VALUE) return false;
  buffer_ += bytes;
  // Below 64 KiB nothing is written: a buffer at 65530 bytes plus a 10-byte line reaches 65540 and
  // is flushed.
  return buffer_.size() < kWriteBuffer || Flush();
}

bool TraceFileWriter::Header(const TraceHeader& header) { return Put(encoder_.Header(header)); }

bool TraceFileWriter::Record(const TraceRecord& record) { return Put(encoder_.Record(record)); }

bool TraceFileWriter::Commit(std::string* path) {
  // FlushFileBuffers forces the end line to disk before the rename, so a file with a trace name is
  // never cut short.
  if (!Put(encoder_.End()) || !Flush() || !FlushFileBuffers(file_)) {
    Abandon();
    return false;
  }
  CloseHandle(file_);
  file_ = INVALID_HANDLE_VALUE;
  const std::string folder = TraceStore_Folder();
  for (unsigned number = 0; number < kMaxTraces; ++number) {
    const std::string target = folder + "\\" + TraceStore_FileName(number);
    // Without MOVEFILE_REPLACE_EXISTING a taken name fails; with trace0000 and trace0001 present
    // the file becomes trace0002.
    if (MoveFileExA(temporary_.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
      temporary_.clear();
      *path = target;
      return true;
    }
    const DWORD error = GetLastError();
    // Any error other than a taken name stops the search.
    if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) break;
  }
  Abandon();
  return false;
}

void TraceFileWriter::Abandon() {
  if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  file_ = INVALID_HANDLE_VALUE;
  // Commit clears temporary_ after a successful move, so the destructor's Abandon never deletes a
  // committed trace.
  if (!temporary_.empty()) DeleteFileA(temporary_.c_str());
  temporary_.clear();
  buffer_.clear();
}

bool TraceStore_Read(const std::string& path, const std::function<void(const TraceHeader&)>& onHeader,
                     const std::function<void(const TraceRecord&)>& onRecord) {
  // FILE_SHARE_DELETE lets the file be deleted or renamed while it is being read.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  TraceDecoder decoder;
  decoder.onHeader = onHeader;
  decoder.onRecord = onRecord;
  std::string chunk(kReadChunk, '\0');
  bool good = true;
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(file, &chunk[0], kReadChunk, &read, nullptr)) {
      good = false;
      break;
    }
    if (read == 0) break;
    if (!decoder.Feed(std::string_view(chunk.data(), read))) {
      good = false;
      break;
    }
  }
  CloseHandle(file);
  // Finish checks the end line; it runs only when every chunk was read and accepted.
  return good && decoder.Finish();
}

std::string TraceSummary_Name(const TraceSummary& summary) {
  for (const TraceRecord& entry : summary.entries)
    if (!entry.name.empty()) return entry.name;
  const std::string& installer = summary.header.installer;
  // No separator keeps the whole installer text; "C:\Setup\app.exe" gives "app.exe".
  const std::size_t slash = installer.find_last_of("\\/");
  return slash == std::string::npos ? installer : installer.substr(slash + 1);
}

std::string TraceStore_DetailText(const TraceSummary& summary) {
  const auto count = [](std::uint64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  // The first ten characters of "started" are its date; one created file and no keys give "<date>,
  // 1 file, 0 registry keys".
  return summary.header.started.substr(0, 10) + ", " + count(summary.createdFiles, "file", "files") + ", " +
         count(summary.createdKeys, "registry key", "registry keys");
}

std::vector<TraceSummary> TraceStore_List() {
  std::vector<TraceSummary> summaries;
  const std::string folder = TraceStore_Folder();
  if (folder.empty()) return summaries;
  std::map<std::string, Remembered>& cache = Cache();
  std::map<std::string, Remembered> seen;
  WIN32_FIND_DATAA found;
  // Any name matching trace*.txt is read, and it is listed only if it decodes whole.
  HANDLE find = FindFirstFileA((folder + "\\trace*.txt").c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      const std::string path = folder + "\\" + found.cFileName;
      const std::uint64_t size = (static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
      auto known = cache.find(path);
      Remembered remembered;
      if (known != cache.end() && known->second.size == size &&
          CompareFileTime(&known->second.time, &found.ftLastWriteTime) == 0) {
        remembered = known->second;
      } else {
        remembered.size = size;
        remembered.time = found.ftLastWriteTime;
        remembered.good = Summarise(path, &remembered.summary);
      }
      // Refused files are kept too, with good false, so they are skipped without rereading.
      seen[path] = remembered;
    } while (FindNextFileA(find, &found));
    FindClose(find);
  }
  // Map order is path order, which gives the file-name order of the result.
  cache = seen;  // forgets the files that are gone
  for (const auto& [path, remembered] : cache)
    if (remembered.good) summaries.push_back(remembered.summary);
  return summaries;
}

bool TraceStore_FindForEntry(int source, const std::string& keyName, TraceSummary* summary) {
  const TraceSummary* newest = nullptr;
  const std::vector<TraceSummary> summaries = TraceStore_List();
  for (const TraceSummary& s : summaries) {
    const bool names = std::any_of(s.entries.begin(), s.entries.end(), [&](const TraceRecord& entry) {
      return entry.root == source && CaseFold_Equal(entry.path, keyName);
    });
    // The fixed-width time text compares chronologically as a string; with >= the later path wins
    // a tie.
    if (names && (!newest || s.header.started >= newest->header.started)) newest = &s;
  }
  if (!newest) return false;
  *summary = *newest;
  return true;
}
