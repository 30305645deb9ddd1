#include "reports/report_file_win.h"

#include <commdlg.h>

#include <cctype>
#include <exception>
#include <map>
#include <string>

#include "catalogue/text_rules.h"
#include "catalogue/text_win.h"

ReportWriteFn ReportFile_WriteFn = WriteFile;
ReportAttributesFn ReportFile_AttributesFn = GetFileAttributesA;

bool ReportFile_AskName(HWND owner, const char* filter, const char* title, const char* defaultExtension,
                        char* fileName) {
  fileName[0] = '\0';
  OPENFILENAMEA ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter;
  ofn.lpstrFile = fileName;
  ofn.nMaxFile = kReportFileNameSize;
  ofn.lpstrTitle = title;
  ofn.lpstrDefExt = defaultExtension;
  ofn.Flags = OFN_OVERWRITEPROMPT;
  return GetSaveFileNameA(&ofn) != 0;
}

bool ReportFile_ToUtf8(std::string* text) {
  if (STR_IsPlainAscii(*text)) return false;
  std::string utf8;
  if (!Text_ProcessIsUtf8() && Text_Convert(*text, CP_ACP, CP_UTF8, &utf8)) *text = std::move(utf8);
  return true;
}

namespace {

bool FitsInAPath(const std::string& path) { return Text_Wide(path.c_str()).size() < MAX_PATH; }

constexpr const char* kPartSuffix = ".part";
constexpr const char* kLongestPid = "4294967295";

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  return path.substr(0, slash == std::string::npos ? 0 : slash + 1);
}

// The report being written, beside its target so that the move over it stays within one volume:
// "<target>.part<pid>", or "~<pid>.part" in the target's folder where the first would not fit in a
// path. A target too long for both is written in place.
std::string PartName(const std::string& target) {
  const std::string pid = std::to_string(GetCurrentProcessId());
  const std::string beside = target + kPartSuffix + pid;
  if (FitsInAPath(beside)) return beside;
  const std::string inFolder = FolderOf(target) + "~" + pid + kPartSuffix;
  return FitsInAPath(inFolder) ? inFolder : target;
}

bool AllDigits(const std::string& text) {
  if (text.empty()) return false;
  for (const char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// Deletes the files of `folder` matching `pattern` whose whole name is prefix, digits and suffix.
// A part another run is still writing is open without sharing, and its deletion is refused.
void DeleteParts(const std::string& folder, const std::string& pattern, const std::string& prefix,
                 const std::string& suffix) {
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((folder + pattern).c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = found.cFileName;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || name.size() <= prefix.size() + suffix.size() ||
        STR_CompareNoCaseA(name.substr(0, prefix.size()).c_str(), prefix.c_str()) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0 ||
        !AllDigits(name.substr(prefix.size(), name.size() - prefix.size() - suffix.size())))
      continue;
    DeleteFileA((folder + name).c_str());
  } while (FindNextFileA(find, &found));
  FindClose(find);
}

// Part files of this target that a run killed while writing left behind: "<target>.part<pid>", and
// "~<pid>.part" in its folder when a run of this target may have needed that shorter name.
void DeleteStaleParts(const std::string& target) {
  const std::string folder = FolderOf(target);
  const std::string name = target.substr(folder.size());
  if (name.empty()) return;
  DeleteParts(folder, name + kPartSuffix + "*", name + kPartSuffix, "");
  if (!FitsInAPath(target + kPartSuffix + kLongestPid))
    DeleteParts(folder, "~*" + std::string(kPartSuffix), "~", kPartSuffix);
}

// A target the report must be written into rather than replaced: a symbolic link (replacing it
// would put a file where the link was and leave the file it points to as it was) or a file with
// other hard links (replacing would part it from them).
bool IsLinked(const std::string& target) {
  const DWORD attributes = ReportFile_AttributesFn(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return true;
  HANDLE file = CreateFileA(target.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool linked = GetFileInformationByHandle(file, &info) && info.nNumberOfLinks > 1;
  CloseHandle(file);
  return linked;
}

// How each open report is being written.
struct Pending {
  std::string part;      // the part file that replaces the target, or empty when writing into it
  bool created = false;  // written into a target this write created: deleted again on a failure
  std::string previous;  // written into an existing target: what it held, put back on a failure
};
std::map<HANDLE, Pending> pendingReports;

bool ReadWhole(HANDLE file, std::string* bytes) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size) || size.QuadPart > 0x40000000) return false;
  bytes->resize(static_cast<std::size_t>(size.QuadPart));
  DWORD read = 0;
  return bytes->empty() || (ReadFile(file, &(*bytes)[0], static_cast<DWORD>(bytes->size()), &read, nullptr) &&
                            read == bytes->size());
}

bool Rewind(HANDLE file) {
  LARGE_INTEGER start = {};
  return SetFilePointerEx(file, start, nullptr, FILE_BEGIN) != 0;
}

// Written into the existing target itself, its content held to be put back on a failure. Refused
// (INVALID_HANDLE_VALUE) when the target cannot be opened for that or read whole.
HANDLE OpenThrough(const std::string& target, Pending* pending) {
  HANDLE file = CreateFileA(target.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return file;
  if (!ReadWhole(file, &pending->previous) || !Rewind(file)) {
    CloseHandle(file);
    return INVALID_HANDLE_VALUE;
  }
  return file;
}

HANDLE Create(const std::string& target) {
  DeleteStaleParts(target);
  Pending pending;
  HANDLE file = INVALID_HANDLE_VALUE;
  const bool exists = ReportFile_AttributesFn(target.c_str()) != INVALID_FILE_ATTRIBUTES;
  const std::string part = PartName(target);
  if (exists && (IsLinked(target) || part == target)) {
    file = OpenThrough(target, &pending);
  } else if (part == target) {
    file = CreateFileA(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    pending.created = true;
  } else {
    file =
        CreateFileA(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    pending.part = part;
  }
  if (file != INVALID_HANDLE_VALUE) pendingReports[file] = std::move(pending);
  return file;
}

// Puts what the target held back into it; the old content fits where it lay.
bool PutBack(HANDLE file, const std::string& previous) {
  DWORD written = 0;
  return Rewind(file) &&
         (previous.empty() ||
          (WriteFile(file, previous.data(), static_cast<DWORD>(previous.size()), &written, nullptr) &&
           written == previous.size())) &&
         SetEndOfFile(file);
}

}  // namespace

HANDLE ReportFile_Create(const char* fileName) {
  if (!fileName) return INVALID_HANDLE_VALUE;
  try {
    return Create(fileName);
  } catch (const std::exception&) {
    return INVALID_HANDLE_VALUE;
  }
}

int ReportFile_Write(HANDLE file, const void* bytes, std::size_t size) {
  const char* at = static_cast<const char*>(bytes);
  while (size > 0) {
    const DWORD chunk = size > 0x10000000 ? 0x10000000 : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!ReportFile_WriteFn(file, at, chunk, &written, nullptr) || written == 0) return 0;
    at += written;
    size -= written;
  }
  return 1;
}

int ReportFile_Close(HANDLE file, const char* fileName, bool ok) {
  const auto found = pendingReports.find(file);
  if (found == pendingReports.end()) {
    CloseHandle(file);
    return 0;
  }
  const Pending pending = std::move(found->second);
  pendingReports.erase(found);
  if (pending.part.empty()) {
    // Written into the target: cut after the new report, or given back what it held.
    if (ok && !SetEndOfFile(file)) ok = false;
    if (!ok && !pending.created) PutBack(file, pending.previous);
    if (!CloseHandle(file)) ok = false;
    if (!ok && pending.created) DeleteFileA(fileName);
    return ok ? 1 : 0;
  }
  if (!CloseHandle(file)) ok = false;
  if (ok && !MoveFileExA(pending.part.c_str(), fileName, MOVEFILE_REPLACE_EXISTING)) ok = false;
  if (!ok) DeleteFileA(pending.part.c_str());
  return ok ? 1 : 0;
}
