/*
 * Gives the platform-free evidence code its Windows side: a TraceNow that asks the real file
 * system and registry, and the search that gathers every stored trace naming one uninstall entry.
 * TraceEvidence_ForEntry lists the stored traces and keeps those with a matching entry record. It
 * orders them newest first and reads each one again in full. It turns each trace into evidence
 * with the machine's answers and the installer's finish time in UTC, then merges the results so
 * that each item comes from the newest trace that names it.
 */
#include "workflows/trace_evidence_win.h"

#include <windows.h>

#include <algorithm>

#include "backup/leftover_fs_win.h"
#include "backup/trace_store_win.h"
#include "catalogue/case_fold.h"
#include "catalogue/registry_win.h"
#include "catalogue/uninstall_source_win.h"
#include "workflows/trace_walk_win.h"

namespace {

// Returns empty when the call fails (it returns 0) or when the buffer is too small (it then
// returns the size it needs, MAX_PATH or more).
std::string WindowsFolder() {
  wchar_t folder[MAX_PATH] = L"";
  const UINT length = GetWindowsDirectoryW(folder, MAX_PATH);
  return length > 0 && length < MAX_PATH ? TraceWalk_Utf8(std::wstring(folder, length)) : std::string();
}

// A trace's local "YYYY-MM-DD HH:MM:SS" as a FILETIME in UTC (one number); 0 when it cannot be.
std::uint64_t UtcTime(const std::string& text) {
  // The fixed offsets 0, 5, 8, 11, 14 and 17 depend on the layout that Trace_IsTimeText has just
  // checked.
  if (!Trace_IsTimeText(text)) return 0;
  SYSTEMTIME local = {};
  local.wYear = static_cast<WORD>(std::stoi(text.substr(0, 4)));
  local.wMonth = static_cast<WORD>(std::stoi(text.substr(5, 2)));
  local.wDay = static_cast<WORD>(std::stoi(text.substr(8, 2)));
  local.wHour = static_cast<WORD>(std::stoi(text.substr(11, 2)));
  local.wMinute = static_cast<WORD>(std::stoi(text.substr(14, 2)));
  local.wSecond = static_cast<WORD>(std::stoi(text.substr(17, 2)));
  SYSTEMTIME utc = {};
  FILETIME time = {};
  // nullptr applies the current time zone's rules for that date. Either conversion failing gives
  // 0, which TraceEvidence_Of takes as an unknown finish, so no file then counts as the first
  // run's.
  if (!TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc) || !SystemTimeToFileTime(&utc, &time)) return 0;
  // Joins the two halves into one count of 100-nanosecond intervals, the same form as the
  // last-write times that TraceNow.file returns.
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// UninstallSource_RegRoot maps the root number to a hive handle and registry view. A root with no
// handle fails without calling the registry.
bool OpenKey(int root, const std::string& path, RegKey* key) {
  const RegRoot place = UninstallSource_RegRoot(root);
  return place.key && registryApi.openKey(place.key, TraceWalk_Wide(path).c_str(), 0,
                                          KEY_QUERY_VALUE | place.view, key->receive()) == ERROR_SUCCESS;
}

}  // namespace

TraceNow TraceEvidence_MachineNow() {
  TraceNow now;
  now.file = [](const std::string& path, bool* folder, std::uint64_t* size, std::uint64_t* time) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExW(TraceWalk_WidePath(path).c_str(), GetFileExInfoStandard, &data)) return false;
    // A link standing where the install left a file or folder is something else: it is never entered,
    // and never counts as what the install made.
    if (LeftoverFs_IsLink(LeftoverFs_Seen(path, data.dwFileAttributes))) return false;
    *folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    *size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    *time = (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
            data.ftLastWriteTime.dwLowDateTime;
    return true;
  };
  // A key counts as there when it opens for querying values.
  now.key = [](int root, const std::string& path) {
    RegKey key;
    return OpenKey(root, path, &key);
  };
  now.value = [](int root, const std::string& path, const std::string& name, std::uint32_t* type,
                 std::string* data) {
    RegKey key;
    if (!OpenKey(root, path, &key)) return false;
    const std::wstring wide = TraceWalk_Wide(name);
    DWORD kind = 0, size = 0;
    // The first call passes no buffer, so it returns only the type and the size in bytes.
    LONG status = RegQueryValueExW(key, wide.c_str(), nullptr, &kind, nullptr, &size);
    // A value may grow between asking its size and reading it.
    while (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
      // Each pass sizes the buffer to the latest size reported. ERROR_MORE_DATA means the value
      // grew and loops again. A zero-size value is read with a null buffer.
      data->assign(size, '\0');
      status = RegQueryValueExW(key, wide.c_str(), nullptr, &kind,
                                size ? reinterpret_cast<BYTE*>(&(*data)[0]) : nullptr, &size);
      if (status == ERROR_SUCCESS) {
        // The size may have shrunk since it was asked, so the data is cut to the bytes actually
        // written.
        data->resize(size);
        break;
      }
    }
    *type = kind;
    // Any other status ends the loop and reports the value absent. This covers a missing value or
    // a refused read.
    return status == ERROR_SUCCESS;
  };
  return now;
}

// A trace is taken when any of its entry records has this root number and, compared without case,
// this key name; the first match is enough.
bool TraceEvidence_ForEntry(int source, const std::string& keyName, std::vector<TraceEvidence>* items) {
  std::vector<TraceSummary> traces;
  for (const TraceSummary& summary : TraceStore_List())
    for (const TraceRecord& entry : summary.entries)
      if (entry.root == source && CaseFold_Equal(entry.path, keyName)) {
        traces.push_back(summary);
        break;
      }
  // Sorts by the header's started field, descending, so the newest trace comes first, as
  // TraceEvidence_Merge requires; stable_sort keeps listing order among equal ones.
  std::stable_sort(traces.begin(), traces.end(), [](const TraceSummary& a, const TraceSummary& b) {
    return a.header.started > b.header.started;
  });
  // Fetched once and shared by every trace read below.
  const std::string windows = WindowsFolder();
  const TraceNow now = TraceEvidence_MachineNow();
  std::vector<std::vector<TraceEvidence>> each;
  for (const TraceSummary& trace : traces) {
    TraceHeader header;
    std::vector<TraceRecord> records;
    // Read again: the file may have changed since it was listed, and only a whole trace counts.
    if (!TraceStore_Read(
            trace.path, [&header](const TraceHeader& h) { header = h; },
            [&records](const TraceRecord& r) { records.push_back(r); }))
      continue;
    // A finished time that cannot be converted becomes 0, and then no file counts as written by
    // the first run.
    each.push_back(TraceEvidence_Of(records, trace.path, UtcTime(header.finished), windows, now));
  }
  // items is left untouched when no trace could be read whole.
  if (each.empty()) return false;
  *items = TraceEvidence_Merge(each);
  return true;
}
