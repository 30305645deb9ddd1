#include "reports/report_file_win.h"

#include <commdlg.h>

#include <string>
#include "catalogue/text_rules.h"
#include "catalogue/text_win.h"

ReportWriteFn ReportFile_WriteFn = WriteFile;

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

// The report being written, beside its target so that the move over it stays within one volume:
// "<target>.part<pid>", or "~<pid>.part" in the target's folder where the first would not fit in a
// path. A target too long for both is written in place, as reports were before they had a part.
std::string PartName(const char* fileName) {
  const std::string target = fileName;
  const std::string pid = std::to_string(GetCurrentProcessId());
  const std::string beside = target + ".part" + pid;
  if (FitsInAPath(beside)) return beside;
  const std::size_t slash = target.find_last_of("\\/");
  const std::string folder = target.substr(0, slash == std::string::npos ? 0 : slash + 1);
  const std::string inFolder = folder + "~" + pid + ".part";
  return FitsInAPath(inFolder) ? inFolder : target;
}

}  // namespace

HANDLE ReportFile_Create(const char* fileName) {
  return CreateFileA(PartName(fileName).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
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
  const std::string part = PartName(fileName);
  if (!CloseHandle(file)) ok = false;
  if (ok && part != fileName && !MoveFileExA(part.c_str(), fileName, MOVEFILE_REPLACE_EXISTING)) ok = false;
  if (!ok) DeleteFileA(part.c_str());
  return ok ? 1 : 0;
}
